// Meta-event and system-exclusive copy, and the writers that close a filtered track.
#pragma once

#include <cstddef>

void mf_write_tempo(int tempo);
void copy_metaseqnum(int number);
void copy_timesig(int nn, int dd, int cc, int bb);
void copy_keysig(int sf, int mi);
void copy_metaspecial(size_t length, const unsigned char* data);
void copy_metatext(int type, size_t length, const unsigned char* data);
void copy_metamisc(int type, size_t length, const unsigned char* data);
void copy_sysex(size_t length, const unsigned char* data);
// The end-of-track event, 10 ticks after the last event written.
void copy_metaeot();
// The filler note pair: a silent note on channel 16 that gives a track a channel message.
void writechanmsg_at_0();
// The filler pair's other name, after the player it is written for.
inline void winamp_compatibility_measure() { writechanmsg_at_0(); }
