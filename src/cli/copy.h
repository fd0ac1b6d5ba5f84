// The copy: every input track in order, each verbatim or filtered, the selected ones written.
#pragma once

#include <cstdio>

void mfwrite(int ntrks, FILE* out);
// Reads the next track chunk into a fresh track buffer, unparsed; false when the input has ended.
bool copytrack_verbatim();
// Reads the rest of the current chunk onto the track buffer in one block.
void append_rest_of_track();
// Track i (from 0) is written: by -trks for the first 32, and every track without a list.
bool track_selected(int i);
// A track the header declares but the input lacks: a warning, and an empty track where it is written.
void write_missing_track(int i, bool selected, FILE* out);
