// The seam of the tracks read on threads: which inputs are worth threads under the default limits
// (none under a MiB of tracks), where the chunk headers place the tracks, and which readings count.
#include <gtest/gtest.h>

#include <thread>

#include "helpers.h"
#include "io/files.h"
#include "parallel/track_threads.h"

using namespace tracksnip;

namespace {

// A track chunk of exactly n bytes, header included (n >= 16): a text event, then the end.
bytes track_of(size_t n) {
  size_t data = n - 8;
  for (size_t k = 1;; k++) {  // the bytes of the text's length
    size_t text = data - 3 - k - 4;
    bytes length = vlq(static_cast<uint32_t>(text));
    if (length.size() == k)
      return chunk("MTrk", from_hex("00 FF 01") + length + bytes(text, 'x') + from_hex("00 FF 2F 00"));
  }
}

// The tracks placed in a file of the given chunks with the default limits.
placed_tracks placed_in(const bytes& chunks, int ntrks) {
  temp_file t(header(1, ntrks, 480) + chunks);
  input_file input(t.path);
  smf_input in;
  in.attach_file(input.fd(), input.size());
  in.seek(14);
  return place_tracks(in, ntrks, 8);
}

}  // namespace

TEST(TrackThreads, OnlyAMebibyteOfTracksOfSomeSizeIsWorthThreads) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: nothing is worth threads";
  limits_in_force defaults{speed_limits{}};
  const size_t mib = size_t{1} << 20;
  bytes half = track_of(mib / 2), short_of_half = track_of(mib / 2 - 1);
  bytes small;
  for (int i = 0; i < 128; i++) small = small + track_of(mib / 128 - 8);  // 8 KiB a track on average
  struct {
    const char* name;
    bytes chunks;
    int ntrks;
    int placed;  // tracks placed, -1: none
  } cases[] = {
      {"a MiB in two tracks", half + half, 2, 2},
      {"a byte short of a MiB", half + short_of_half, 2, -1},
      {"a MiB in one track", track_of(mib), 1, -1},
      {"a MiB of tracks too short", small + track_of(16 << 10), 129, -1},
      {"the headers stop after the first", half + chunk("MTrx", bytes(mib / 2, 0)), 2, -1},
      {"the headers stop after the second", half + half + chunk("MTrx", bytes(1000, 0)), 3, 2},
  };
  for (const auto& c : cases) {
    placed_tracks placed = placed_in(c.chunks, c.ntrks);
    EXPECT_EQ(placed.threads > 0, c.placed > 0) << c.name;
    if (c.placed > 0) {
      EXPECT_EQ(placed.count(), c.placed) << c.name;
      EXPECT_EQ(placed.places.front(), 14) << c.name;
      EXPECT_EQ(placed.places[1], 14 + static_cast<int64_t>(half.size())) << c.name;
      EXPECT_EQ(placed.runs.front(), 0) << c.name;
      EXPECT_EQ(placed.runs.back(), c.placed) << c.name;
    }
  }
  // From memory, never.
  memory_input m(header(1, 2, 480) + half + half);
  m.in.seek(14);
  EXPECT_EQ(place_tracks(m.in, 2, 8).threads, 0);
  // With the limits lowered, a song of a few hundred bytes.
  limits_in_force lowered{no_thresholds()};
  EXPECT_GT(placed_in(track_of(100) + track_of(200) + track_of(300), 3).threads, 0);
}

TEST(TrackThreads, ReadingsCountUpToTheFirstThatDoesNotBeginWhereTheLastEnded) {
  placed_tracks placed;
  placed.places = {14, 100, 200, 300};
  struct {
    const char* name;
    std::vector<int64_t> ends;
    int count;
  } cases[] = {
      {"each ends at the next place", {100, 200, 300}, 3},
      {"the second failed", {100, -1, 300}, 1},
      {"the first ran past its chunk", {104, 200, 300}, 1},
      {"the second ran past its chunk", {100, 204, 300}, 2},
      {"none read", {-1, -1, -1}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(readings_that_count(placed, c.ends), c.count) << c.name;
}
