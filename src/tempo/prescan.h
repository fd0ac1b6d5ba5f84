// The prescans: the first track's tempo events and the file's length, read ahead of the copy.
#pragma once

#include "smf/input.h"
#include "smf/msgbuf.h"
#include "tempo/tempo_map.h"

namespace tracksnip {

// Reads the first track chunk with the event reader, adds a tempo segment for each tempo
// event, and returns the input to where it was.
void get_tempo_info_from_track_1(smf_input& in, message_buffer& msg, tempo_map& map);

// The latest time that any of the next ntrks track chunks reaches (the time of its last event,
// as a copy without an end bound reads it; 0 without events), read with the event reader
// alone; the input returns to where it was. track is set to each track (from 1) as it is read,
// so that an error says where; the input may end before the last track.
int32_t get_file_length(smf_input& in, message_buffer& msg, int ntrks, int& track);

}  // namespace tracksnip
