// The first track read once: the copy of a run whose interval the tempo and bar maps do not
// move gathers those maps in the same pass that takes the track through the filter.
#pragma once

#include "cut/run.h"

namespace tracksnip {

// True when the copy may read the first track once: its bounds are in ticks (or beats), with no
// end, so that the filter reads the whole chunk, as the prescan does; the interval needs no
// trim, and the track goes through the filter.
bool reads_first_track_once(const run_context& run);
// Opens the first track chunk and reads it through the filter and the prescan's consumer at
// once; false, as readtrack, when the input ends before the chunk. The result, the maps and the
// texts are those of the prescan followed by readtrack: the filter's warnings are given once the
// whole chunk has been read, or before the filter's own error; an error ends the reading at the
// event it stands at, the first one that the prescan or the filter meets.
bool read_first_track_once(run_context& run);

}  // namespace tracksnip
