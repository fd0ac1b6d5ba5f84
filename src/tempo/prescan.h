// The tempo prescan: the first track's tempo events, read ahead of the copy.
#pragma once

// Reads the first track chunk with the event grammar, adds a tempo segment for each tempo
// event, and returns the input to where it was.
void get_tempo_info_from_track_1();
