// The replace mode: the first tracks copied verbatim, one byte of one of them changed.
#pragma once

#include "cut/run.h"

namespace tracksnip {

// Copies tracks 0..n-1 and stores val at offset loc of track trk's data. Fatal for a value that
// is no byte, a track not among them, and a location outside the track's data.
void replace_byte_in_file(run_context& run, int trk, int loc, int val, byte_sink& out, int n);

}  // namespace tracksnip
