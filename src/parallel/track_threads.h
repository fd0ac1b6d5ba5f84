// Whole track chunks read on threads from where the chunk headers put them, with the end of each
// reading handed back in track order, and the one rule for when such readings count: each must
// begin where the reading of the track before it ended, as one reading's does unless an event runs
// past the end of its chunk, and read its track to its end. From the first reading that does not
// count on, the caller reads in one reading, as it does where the tracks are not worth threads.
#pragma once

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <vector>

#include "parallel/threads.h"
#include "smf/input.h"
#include "smf/msgbuf.h"

namespace tracksnip {

// Where the track chunk whose header stands at offset at of the file fd ends, read with pread
// (the descriptor's offset stays); -1 when no whole MTrk chunk lies there before input_end.
int64_t track_chunk_end(int fd, int64_t at, int64_t input_end);

// The tracks from an input's position on, as their chunk headers place them, and the threads
// that read them.
struct placed_tracks {
  std::vector<int64_t> places;  // where each track's tag stands, then where the last whole chunk ends
  std::vector<int> runs;        // the first track of each run one thread reads on, then the tracks placed
  int threads = 0;              // the threads, the run's own among them; 0: one reading

  int count() const { return static_cast<int>(places.size()) - 1; }
};

// The ntrks tracks from the input's position placed for up to most threads, when they are worth
// threads: a file input holding current_speed_limits().tracks_from bytes or more of them, and
// track_average_from a track on average, two whole chunks or more placed, and a second core. Runs
// of about a quarter of a thread's share of the bytes, or single tracks larger than that, so that
// tracks of a few bytes are not handed from thread to thread one by one.
placed_tracks place_tracks(const smf_input& in, int ntrks, int most);

// How many of the placed tracks, from the first on, have readings that count, given where each
// reading ended (-1: it failed).
int readings_that_count(const placed_tracks& placed, const std::vector<int64_t>& ends);

// Reads the placed tracks on placed.threads threads: each takes the next run of tracks not taken,
// with a reader of its own, make(thread, input, msg), over an input of its own onto in's file.
// reader.read(i) reads track i from the input standing at its place and returns where the reading
// ended; once a track's reading throws, no thread begins a track after it, the thread that read it
// calls reader.failed(i), and each thread calls reader.finish() when it has no more to read.
// Returns where each reading ended, in track order: -1 where it failed or did not begin.
template <class Make>
std::vector<int64_t> read_placed_tracks(const smf_input& in, const placed_tracks& placed, Make make) {
  std::vector<int64_t> ends(static_cast<size_t>(std::max(placed.count(), 0)), -1);
  std::atomic<size_t> next_run{0};
  std::atomic<int> first_failure{INT_MAX};
  auto fail = [&](int i) {
    int first = first_failure.load();
    while (i < first && !first_failure.compare_exchange_weak(first, i)) {
    }
  };
  run_on_threads(placed.threads, [&](int thread) {
    smf_input own;
    message_buffer msg;
    try {
      own.attach_file(in.file(), in.total_size());
      auto reader = make(thread, own, msg);
      for (size_t r = next_run++; r + 1 < placed.runs.size(); r = next_run++) {
        for (int i = placed.runs[r]; i < placed.runs[r + 1]; i++) {
          if (first_failure.load() < i) break;
          try {
            own.seek(placed.places[static_cast<size_t>(i)]);
            ends[static_cast<size_t>(i)] = reader.read(i);
          } catch (...) {
            fail(i);
            reader.failed(i);
            break;
          }
        }
      }
      reader.finish();
    } catch (...) {
      fail(-1);  // no reader: none of the readings counts
    }
  });
  if (first_failure.load() < 0) std::fill(ends.begin(), ends.end(), -1);
  return ends;
}

}  // namespace tracksnip
