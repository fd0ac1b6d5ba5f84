// The pieces of a split: their file names, their bounds in each unit, how many reach an end,
// the file's length that the last piece runs to.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "cut/survey.h"
#include "helpers.h"
#include "io/files.h"
#include "split/piece_grid.h"
#include "split/piece_names.h"

using namespace tracksnip;

TEST(PieceNames, TheNumberTakesThePlaceholder) {
  struct {
    const char* pattern;
    int64_t number;
    const char* name;
  } cases[] = {
      {"p-%d.mid", 7, "p-7.mid"},
      {"p-%03d.mid", 7, "p-007.mid"},
      {"p-%03d.mid", 1234, "p-1234.mid"},
      {"%01d", 12, "12"},
      {"dir/%09d.mid", 5, "dir/000000005.mid"},
      {"a%db", 2147483648LL, "a2147483648b"},
      {"50%%/p-%02d%%.mid", 3, "50%/p-03%.mid"},
      {"%%%d", 1, "%1"},
  };
  for (const auto& c : cases) EXPECT_EQ(piece_names(c.pattern).name(c.number), c.name) << c.pattern;
}

TEST(PieceNames, ANameWithoutExactlyOnePlaceholderIsRefused) {
  for (const char* pattern : {"p.mid", "p-%d-%d.mid", "p-%s.mid", "p-%%d.mid", "p-%3d.mid", "p-%00d.mid", "p-%010d.mid",
                              "p-%0d.mid", "p-%d%", "%", "p-%x.mid", "%n%d", "p-%%.mid", "%%%d%d"})
    EXPECT_EQ(fatal_message([&] { piece_names{pattern}; }),
              (ended{"the output name needs one %d (or %03d) for the piece number", -1}))
        << pattern;
  EXPECT_EQ(fatal_message([] { piece_names{"-"}; }),
            (ended{"-every writes one file per piece, so its output cannot be - (standard output)", -1}));
}

class Grid : public testing::Test {
 protected:
  void SetUp() override { map.reset_tempo_map(); }
  // Pieces of amount units (seconds too) from start, whose time is start_ns nanoseconds.
  piece_grid grid_of(piece_unit unit, double amount, tick_count start, int64_t start_ns = 0) const {
    return grid_on(map, bars, 480, unit, amount, start, start_ns);
  }
  static piece_grid grid_on(const tempo_map& tempo, const bar_map& bar_lines, int division, piece_unit unit,
                            double amount, tick_count start, int64_t start_ns = 0) {
    int64_t ns = unit == piece_unit::seconds ? std::llround(amount * 1e9) : 0;
    return piece_grid(unit, amount, ns, start, exact_seconds{start_ns, 1'000'000'000}, tempo, bar_lines, division);
  }
  tempo_map map{480};
  bar_map bars{480};
};

TEST_F(Grid, BoundariesInEachUnit) {
  map.mf_get_tempo_event(960, 1000000);  // 120 bpm for a second, then 60 bpm
  struct {
    piece_unit unit;
    double amount;
    tick_count start;
    int64_t start_ns;
    std::vector<tick_count> boundaries;  // from boundary(0) on
  } cases[] = {
      {piece_unit::ticks, 1920, 0, 0, {0, 1920, 3840, 5760}},
      {piece_unit::ticks, 1920, 100, 0, {100, 2020, 3940}},
      {piece_unit::beats, 4, 0, 0, {0, 1920, 3840}},
      {piece_unit::beats, 1.5, 10, 0, {10, 730, 1450, 2170}},       // 720 ticks each
      {piece_unit::seconds, 0.5, 0, 0, {0, 480, 960, 1200, 1440}},  // the tempo halves at tick 960
      {piece_unit::seconds, 1, 240, 250'000'000, {240, 1080, 1560}},
      {piece_unit::seconds, 0.1, 0, 0, {0, 96, 192, 288, 384, 480, 576, 672, 768, 864, 960, 1008}},
  };
  for (const auto& c : cases) {
    piece_grid grid = grid_of(c.unit, c.amount, c.start, c.start_ns);
    for (size_t k = 0; k < c.boundaries.size(); k++)
      EXPECT_EQ(grid.boundary(static_cast<int64_t>(k)), c.boundaries[k]) << static_cast<int>(c.unit) << " k " << k;
  }
  // Past 32 bits, and past the last tick a track can reach.
  EXPECT_EQ(grid_of(piece_unit::ticks, 1 << 30, 0).boundary(3), 3221225472);
  EXPECT_EQ(grid_of(piece_unit::seconds, 1e9, 0).boundary(1), 480000000480);
  EXPECT_EQ(grid_of(piece_unit::ticks, 0x1p61, 0).boundary(2), beyond_every_tick);
}

TEST_F(Grid, PiecesThatReachAnEnd) {
  piece_grid grid = grid_of(piece_unit::ticks, 1000, 500);
  struct {
    int32_t end;
    int64_t count;
  } cases[] = {{500, 1}, {0, 1}, {501, 1}, {1500, 1}, {1501, 2}, {2500, 2}, {10500, 10}, {INT32_MAX, 2147484}};
  for (const auto& c : cases) EXPECT_EQ(grid.count_to(c.end), c.count) << c.end;
}

// The count, found by halving, is the pieces a walk over the boundaries meets before the end.
TEST_F(Grid, TheCountIsThatOfAWalkOverTheBoundaries) {
  map.mf_get_tempo_event(960, 1000000);  // the tempo halves at tick 960
  std::vector<piece_grid> grids = {
      grid_of(piece_unit::ticks, 7, 3),     grid_of(piece_unit::beats, 0.75, 0),
      grid_of(piece_unit::seconds, 0.3, 0), grid_of(piece_unit::seconds, 1, 240, 250'000'000),
      grid_of(piece_unit::bars, 1, 100),    piece_grid({5, 6, 900, 4000}, map, bars)};
  for (size_t g = 0; g < grids.size(); g++)
    for (int32_t end : {0, 3, 4, 10, 959, 960, 961, 3999, 4000, 4001, 20000}) {
      int64_t walked = 1;
      while (grids[g].boundary(walked) < end) walked++;
      EXPECT_EQ(grids[g].count_to(end), walked) << "grid " << g << " end " << end;
    }
  EXPECT_EQ(grid_of(piece_unit::ticks, 1, 0).count_to(INT32_MAX), INT32_MAX);
}

TEST_F(Grid, UnitsTheFileGivesNoMeasureOf) {
  auto checked = [](const piece_grid& grid) { grid.check_lengths(grid.count_to(100)); };
  EXPECT_EQ(fatal_message([&] { checked(grid_of(piece_unit::seconds, 0.001, 0)); }),
            (ended{"-every makes a piece shorter than one tick, at tick 0", -1}));
  EXPECT_EQ(fatal_message([&] { checked(grid_on(map, bars, 0, piece_unit::beats, 4, 0)); }),
            (ended{"-every makes a piece shorter than one tick, at tick 0", -1}));
  EXPECT_EQ(fatal_message([&] { grid_on(map, bars, 0xE728, piece_unit::beats, 4, 0); }),
            (ended{"beat positions need a division in ticks per quarter note", -1}));
  tempo_map no_scale(0);
  no_scale.reset_tempo_map();
  EXPECT_EQ(fatal_message([&] { grid_on(no_scale, bars, 0, piece_unit::seconds, 1, 0).count_to(100); }),
            (ended{"the division gives no time scale", -1}));
  bar_map frames(0xE728);
  EXPECT_EQ(fatal_message([&] { grid_on(map, frames, 0xE728, piece_unit::bars, 8, 0); }),
            (ended{"bar positions need a division in ticks per quarter note", -1}));
}

// Bars follow the meter: two bars of 4/4, then 3/4; a start inside a bar keeps its place in it.
TEST_F(Grid, BarsAcrossAMeterChange) {
  bars.add_time_signature(3840, 3, 2);
  struct {
    double amount;
    tick_count start;
    std::vector<tick_count> boundaries;
  } cases[] = {
      {1, 0, {0, 1920, 3840, 5280, 6720}},
      {2, 0, {0, 3840, 6720, 9600}},
      {1, 480, {480, 2400, 4320, 5760}},  // the second beat of each bar
  };
  for (const auto& c : cases) {
    piece_grid grid = grid_of(piece_unit::bars, c.amount, c.start);
    for (size_t k = 0; k < c.boundaries.size(); k++)
      EXPECT_EQ(grid.boundary(static_cast<int64_t>(k)), c.boundaries[k])
          << c.amount << " from " << c.start << " k " << k;
  }
  EXPECT_EQ(grid_of(piece_unit::bars, 1e12, 0).boundary(1), 1440000000000960);  // 3840 + (10^12 - 2) × 1440
  EXPECT_EQ(grid_of(piece_unit::bars, 1e19, 0).boundary(1), beyond_every_tick);
}

TEST(Survey, TheFilesLengthIsTheLatestTimeAnyTrackReaches) {
  bytes eot = from_hex("00 FF 2F 00");
  struct {
    std::vector<bytes> tracks;
    int declared;
    int32_t length;
  } cases[] = {
      {{eot, from_hex("00 90 3C 40 83 60 80 3C 00") + eot, from_hex("81 70 FF 2F 00")}, 3, 480},
      {{bytes{}, eot}, 2, 0},
      {{from_hex("87 40 FF 2F 00")}, 4, 960},  // tracks the input lacks count for nothing
  };
  for (const auto& c : cases) {
    bytes file = header(1, c.declared, 480);
    for (const bytes& t : c.tracks) file = file + chunk("MTrk", t);
    memory_input m(file);
    m.in.seek(14);
    EXPECT_EQ(survey_tracks(m.in, m.msg, c.declared).length, c.length);
    EXPECT_EQ(m.in.position(), 14);  // back where it was
  }
}

namespace {

// What a survey found or the error it ended with, with where it said the error lies.
struct survey_outcome {
  int32_t length = 0;
  std::vector<std::string> markers;  // "tick track text"
  std::string error;
  int track = 0;
  int64_t offset = 0;
  bool operator==(const survey_outcome&) const = default;
};

survey_outcome survey_of(smf_input& in, message_buffer& msg, int ntrks) {
  survey_outcome o;
  in.seek(14);
  try {
    file_survey s = survey_tracks(in, msg, ntrks);
    o.length = s.length;
    for (const marker& m : s.markers)
      o.markers.push_back(std::to_string(m.tick) + " " + std::to_string(m.track) + " " + m.text);
  } catch (const run_failure& e) {
    o.error = e.message;
    o.track = e.track;
    o.offset = e.offset.value_or(-1);
  }
  return o;
}

// A track of about n bytes: notes every 10 ticks, with a marker at tick 100 named after it.
bytes long_track(size_t n, const char* name) {
  bytes marker =
      from_hex("64 FF 06") + vlq(static_cast<uint32_t>(std::strlen(name))) + bytes(name, name + std::strlen(name));
  bytes t = marker;
  bytes notes = from_hex("0A 90 3C 40 0A 80 3C 00");
  t.reserve(n + 8);
  while (t.size() < n) t.insert(t.end(), notes.begin(), notes.end());
  return t + from_hex("00 FF 2F 00");
}

}  // namespace

// A file of several MiB, and with the limits lowered a small one, is surveyed with its tracks on
// threads; read from a file it must find what the one reading from memory finds, errors included,
// wherever the chunk headers put the tracks.
TEST(Survey, AFileReadOnThreadsFindsWhatOneReadingFinds) {
  for (size_t size : {size_t{1} << 20, size_t{3000}}) {
    std::optional<limits_in_force> forced;
    if (size < (size_t{1} << 20)) forced.emplace(no_thresholds());
    bytes big = long_track(size, "a"), other = long_track(size + 77, "b"), small = long_track(40, "c");
    bytes bad = long_track(size, "d");
    bad[6 + 8 * (size / 16)] = 0xF4;  // a status byte no event begins with
    // A text event whose data hold what looks like the next chunk's header: the headers put a
    // chunk where the reading finds none, and the chunks after it at their place, one track later.
    bytes fake = from_hex("00 FF 01 0C") + chunk("MTrk", from_hex("00 FF 2F 00"));
    bytes swallowing = chunk("MTrk", from_hex("00 FF 06 01 65") + bytes(fake.begin(), fake.begin() + 4), 9);
    swallowing.insert(swallowing.end(), fake.begin() + 4, fake.end());
    struct {
      const char* name;
      bytes tracks;
      int ntrks;
    } cases[] = {
        {"whole",
         chunk("MTrk", big) + chunk("MTrk", small) + chunk("MTrk", other) + chunk("MTrk", big) + chunk("MTrk", other),
         5},
        {"fewer counted", chunk("MTrk", big) + chunk("MTrk", other) + chunk("MTrk", big) + chunk("MTrk", other), 3},
        {"ends early", chunk("MTrk", big) + chunk("MTrk", other) + chunk("MTrk", big), 6},
        {"error late", chunk("MTrk", big) + chunk("MTrk", other) + chunk("MTrk", big) + chunk("MTrk", bad), 4},
        {"error early", chunk("MTrk", bad) + chunk("MTrk", other) + chunk("MTrk", big) + chunk("MTrk", bad), 4},
        {"cut short", chunk("MTrk", big) + chunk("MTrk", other) + chunk("MTrk", big, 2 * static_cast<uint32_t>(size)),
         3},
        {"not a track", chunk("MTrk", big) + chunk("MTrk", other) + chunk("MTrx", big) + chunk("MTrk", big), 4},
        {"swallowed header",
         chunk("MTrk", big) + swallowing + chunk("MTrk", other) + chunk("MTrk", big) + chunk("MTrk", small), 5},
    };
    for (const auto& c : cases) {
      bytes file = header(1, c.ntrks, 480) + c.tracks;
      memory_input m(file);
      temp_file t(file);
      input_file input(t.path);
      smf_input in;
      in.attach_file(input.fd(), input.size());
      message_buffer msg;
      survey_outcome expected = survey_of(m.in, m.msg, c.ntrks), got = survey_of(in, msg, c.ntrks);
      EXPECT_EQ(got, expected) << c.name << " " << size << ": " << got.error << " at " << got.offset << " against "
                               << expected.error << " at " << expected.offset;
      if (expected.error.empty()) {
        EXPECT_EQ(in.position(), 14) << c.name << " " << size;
      }
    }
  }
}
