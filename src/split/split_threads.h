// A split whose tracks are read on threads at once: each run of consecutive tracks by one thread,
// from where the chunk headers put it, through a splitter of the thread's own; each piece gets
// its chunks in track order, a thread's chunks waiting for their turn while the track before is
// behind.
#pragma once

#include <cstdint>
#include <vector>

#include "split/piece_files.h"
#include "cut/run.h"
#include "split/splitter.h"

namespace tracksnip {

struct track_threads {
  std::vector<int64_t> starts;  // where each track's tag stands, as the chunk headers say
  std::vector<int> runs;        // the first track of each run a thread takes, then ntrks
  int threads = 0;              // the threads to read them on, the run's own among them; 0: none
};

// The threads worth reading the run's tracks on, from the input's position: none where the
// tracks are not worth threads (tracks_worth_threads), for more pieces than may stay open, or
// where the chunk headers do not place every track.
track_threads plan_track_threads(const run_context& run, const piece_plan& plan);

// Splits every track into files, opened by_tracks, on the planned threads, with the warnings of
// one reading of the tracks. False when a track's reading did not begin where the reading of the
// track before it ended, as it does unless an event runs past the end of its chunk, or when a
// track's reading failed: the files then hold chunks that no reading of the split writes, and the
// split is to be read again in one reading into new files, which meets any error as one
// reading does.
bool split_tracks_on_threads(run_context& run, const piece_plan& plan, const track_threads& placed,
                             piece_files& files);

}  // namespace tracksnip
