// The sizes and counts that decide when tracks are read on threads, all in one place: a process
// setting, the same for every run, which TRACKSNIP_THREADS_FROM can lower so that tests send
// small files the threaded way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tracksnip {

struct speed_limits {
  // Bytes of track chunks from which they are read on threads: starting a thread costs about as
  // much as reading a few hundred KiB, and the files people have are songs of 5 to 100 KiB.
  int64_t tracks_from = int64_t{1} << 20;
  // Bytes a track holds on average, at the least: many short tracks go quicker in one reading.
  int64_t track_average_from = int64_t{16} << 10;
  // Threads that read a survey's or a split's tracks, the run's own among them.
  int most_threads = 8;
  // Threads that read a listing's tracks: the rows they fill grow at once, and more of them held
  // more memory (a MiB more at 4 threads, on 16 tracks of 36,000 bars) for little time.
  int most_listing_threads = 3;
  // Threads that read a piano roll's tracks, whose notes' cells take about as long again as the
  // listing's facts: on 16 dense tracks (64 MiB) 8 threads draw the roll 1.6 times as fast as 3,
  // within 15% of the listing's time.
  int most_roll_threads = 8;
  // The chunks of a split that may wait on each thread for their turn at a piece: bytes (a single
  // larger chunk may wait alone) and chunks (for tracks of a few bytes each).
  size_t waiting_bytes = size_t{64} << 10;
  size_t waiting_chunks = 4096;
};

// The limits in force: the defaults, or with TRACKSNIP_THREADS_FROM=N in the environment
// (read once), tracks_from N and track_average_from N / 64.
const speed_limits& current_speed_limits();
// Replaces the limits in force, for the tests that send small files the threaded way; no run may
// be going on.
void set_speed_limits(const speed_limits& limits);

}  // namespace tracksnip
