// A split whose tracks are read on threads at once (parallel/track_threads.h): each track through
// a splitter of its thread's own, each piece getting its chunks in track order.
#pragma once

#include "cut/run.h"
#include "parallel/track_threads.h"
#include "split/piece_chunks.h"
#include "split/splitter.h"

namespace tracksnip {

// The run's tracks placed for threads: none (threads 0) where they are not worth threads, for
// pieces that cannot take their chunks at once (at_once false), or where the chunk headers do
// not place every track.
placed_tracks plan_track_threads(const run_context& run, bool at_once);

// Splits every track into files on the planned threads, with the warnings of one reading of the
// tracks. False when the readings do not count: the files then hold chunks that no reading of the
// split writes, and the split is to be read again in one reading into new files, which meets any
// error as one reading does.
bool split_tracks_on_threads(run_context& run, const piece_plan& plan, const placed_tracks& placed,
                             piece_chunks& files);

}  // namespace tracksnip
