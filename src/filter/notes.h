// The note table: which notes are sounding in the track being copied.
#pragma once

void init_notechan();
void open_note(int channel, int note);
void close_note(int channel, int note);
// Writes a note-off (velocity 0) for every sounding note, channel 0 note 0 first.
void turn_off_all_playing_notes();
