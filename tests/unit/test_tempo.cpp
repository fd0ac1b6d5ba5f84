// The tempo map, the conversions between ticks, seconds and beats, the prescan and the
// duration line.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cli/options.h"
#include "cut/run.h"
#include "cut/time_bounds.h"
#include "helpers.h"
#include "smf/event.h"
#include "smf/input.h"
#include "tempo/prescan.h"
#include "tempo/tempo_map.h"
#include "tracksnip/tracksnip.h"

using namespace tracksnip;

static const bytes eot = from_hex("00 FF 2F 00");

class TempoMap : public testing::Test {
 protected:
  void SetUp() override { use_division(480); }
  void use_division(int division) {
    map = tempo_map(division);
    map.reset_tempo_map();
  }
  const std::vector<tempo_segment>& segments() const { return map.segments(); }
  tempo_map map{480};
};

// A time given in nanoseconds, as a bound in seconds holds it.
static exact_seconds ns(int64_t n) { return {n, 1'000'000'000}; }
// A tick's time with nine decimals, exactly.
static std::string time_text(const tempo_map& map, tick_count tick) { return fixed_text(map.tick_to_seconds(tick), 9); }

TEST_F(TempoMap, DefaultTempo) {
  EXPECT_EQ(time_text(map, 960), "1.000000000");
  EXPECT_EQ(map.seconds_to_tick(ns(1'500'000'000)), 1440);
  EXPECT_EQ(time_text(map, -1), "0.000000000");
}

TEST_F(TempoMap, OneTempoChange) {
  map.mf_get_tempo_event(960, 1000000);
  ASSERT_EQ(segments().size(), 2u);
  EXPECT_EQ(segments()[1].tick, 960);
  EXPECT_EQ(segments()[1].tempo, 1000000);
  EXPECT_TRUE(segments()[1].units == 500000 * 960);
  EXPECT_EQ(time_text(map, 1920), "3.000000000");
  EXPECT_EQ(map.seconds_to_tick(ns(2'000'000'000)), 1440);  // extrapolated from the last segment
  EXPECT_EQ(map.seconds_to_tick(ns(500'000'000)), 480);     // within a segment
  EXPECT_EQ(map.seconds_to_tick(ns(1'000'000'000)), 960);   // a segment's own start
  EXPECT_EQ(map.seconds_to_tick(ns(999'999'999)), 959);     // just before it
}

TEST_F(TempoMap, TempoAtTickZeroRulesFromTickZero) {
  map.mf_get_tempo_event(0, 250000);
  EXPECT_EQ(segments().size(), 2u);
  EXPECT_EQ(time_text(map, 480), "0.250000000");
  EXPECT_EQ(map.seconds_to_tick(ns(500'000'000)), 960);
}

TEST_F(TempoMap, HoldsAtMost1999Segments) {
  for (int i = 1; i <= 2100; i++) map.mf_get_tempo_event(i * 480, i <= 1998 ? 500000 : 1000000);
  EXPECT_EQ(segments().size(), 1999u);
  EXPECT_EQ(segments()[1998].tick, 1998 * 480);
  // Past the last recorded segment time runs at its tempo: the later changes are lost.
  EXPECT_EQ(time_text(map, 2000 * 480), "1000.000000000");
}

TEST_F(TempoMap, RealToTickTruncatesAndChecksRange) {
  EXPECT_EQ(to_tick(671.99), 671);
  EXPECT_EQ(to_tick(-2.5), -2);
  EXPECT_EQ(to_tick(3e9), 3000000000);  // past 32 bits
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 5e18, -5e18})
    EXPECT_EQ(to_tick(bad), no_tick) << bad;
}

// Ticks go on past 32 bits; past 2^62 ticks, past 128 bits on the way, and at a tempo of 0 that
// never ends, the time is beyond every tick.
TEST_F(TempoMap, TimesBeyondEveryTick) {
  EXPECT_EQ(map.seconds_to_tick(ns(2'236'962'133'000'000)), INT32_MAX);  // tick 2^31 - 1 is at 2236962.1323 s
  EXPECT_EQ(map.seconds_to_tick(ns(2'236'962'134'000'000)), 2147483648);
  EXPECT_EQ(map.seconds_to_tick(ns(INT64_MAX)), 8854437155380);
  EXPECT_EQ(time_text(map, 8854437155380), "9223372036.854166667");
  EXPECT_EQ(map.seconds_to_tick({__int128{1} << 70, 1}), no_tick);
  EXPECT_EQ(map.seconds_to_tick({__int128{1} << 120, 1}), no_tick);
  map.mf_get_tempo_event(0, 0);
  EXPECT_EQ(map.seconds_to_tick(ns(1'000'000'000)), no_tick);
}

TEST_F(TempoMap, SmpteDivisionCountsFrames) {
  use_division(0xE728);  // 25 frames of 40 ticks
  EXPECT_EQ(map.seconds_to_tick(ns(1'500'000'000)), 1500);
  EXPECT_EQ(time_text(map, 2500), "2.500000000");
  EXPECT_EQ(time_text(map, -1), "0.000000000");
  use_division(0xE350);  // 29.97 drop-frame, 80 ticks per frame: 30000/1001 frames a second
  EXPECT_EQ(map.seconds_to_tick(ns(10'000'000'000)), 23976);  // 23976.02...
  EXPECT_EQ(map.seconds_to_tick(ns(1'001'000'000)), 2400);    // 30 frames exactly
  EXPECT_EQ(map.seconds_to_tick(ns(1'000'999'999)), 2399);
  EXPECT_EQ(time_text(map, 2400), "1.001000000");
}

TEST_F(TempoMap, NoTimeScale) {
  for (int d : {0, 0xE700}) {
    use_division(d);
    EXPECT_EQ(fatal_message([&] { map.seconds_to_tick(ns(0)); }), (ended{"the division gives no time scale", -1}));
    EXPECT_EQ(time_text(map, 1000), "0.000000000");
  }
  use_division(0);
  map.mf_get_tempo_event(960, 1000000);
  EXPECT_TRUE(segments()[1].units == 0);
}

// The map a prescan of data (from its offset at on) builds, at division 480.
static std::vector<tempo_segment> prescan(const bytes& data, int64_t at = 0, int64_t* left_at = nullptr) {
  memory_input m(data);
  m.in.seek(at);
  tempo_map map(480);
  map.reset_tempo_map();
  bar_map bars(480);
  prescan_first_track(m.in, m.msg, map, bars);
  if (left_at) *left_at = m.in.position();
  return map.segments();
}

TEST(Prescan, RecordsTheFirstTracksTempoEventsAndReturns) {
  bytes first = tempo_event(0, 400000) + tempo_event(960, 600000) + tempo_event(960, 800000) + eot;
  bytes file = smf(1, 480, {first, tempo_event(0, 100000) + eot});
  int64_t left_at = 0;
  std::vector<tempo_segment> s = prescan(file, 14, &left_at);
  ASSERT_EQ(s.size(), 4u);  // the second track's tempo never enters the map
  EXPECT_EQ(s[2].tick, 960);
  EXPECT_EQ(s[3].tick, 1920);
  EXPECT_EQ(left_at, 14);
}

TEST(Prescan, ChannelMessagesUnderRunningStatus) {
  for (const char* notes : {"00 90 3C 40 83 60 80 3C 40", "00 90 3C 40 83 60 3C 00"}) {
    std::vector<tempo_segment> s = prescan(chunk("MTrk", from_hex(notes) + tempo_event(0, 1000000)));
    ASSERT_EQ(s.size(), 2u) << notes;
    EXPECT_EQ(s[1].tick, 480);
    EXPECT_TRUE(s[1].units == 500000 * 480);
  }
  std::vector<tempo_segment> s =
      prescan(chunk("MTrk", from_hex("00 C0 05 10 06 00 F0 01 F7 00 F7 01 00") + tempo_event(0, 1000000)));
  EXPECT_EQ(s[1].tick, 16);
}

TEST(Prescan, ShortTempoEventReadsOnlyItsBytes) {
  EXPECT_EQ(prescan(chunk("MTrk", from_hex("00 FF 51 01 07")))[1].tempo, 0x070000);
}

TEST(Prescan, SharesTheParsersErrors) {
  EXPECT_EQ(fatal_message([] { prescan(chunk("MTrk", from_hex("00 F4"))); }), (ended{"unexpected byte: 0xf4", 9}));
}

TEST(Prescan, InputEndingAfterTheHeader) { EXPECT_EQ(prescan(bytes{}).size(), 1u); }

// The bounds as the run leaves them, and the duration line it prints.
struct bounds_case {
  std::vector<std::string> options;
  int division;
  int32_t start, end;
  const char* duration;
};

// The tick bounds as a run with these options leaves them; an unset end is the one the duration
// line measures to, the latest time any track reached.
static interval bounds_after_run(std::vector<std::string> options, const bytes& input) {
  options.insert(options.begin(), "tracksnip");
  options.push_back("in.mid");
  options.push_back("out.mid");
  std::vector<char*> argv;
  for (std::string& a : options) argv.push_back(a.data());
  parse_result p = parse_command_line(static_cast<int>(argv.size()), argv.data());
  run_context run(p.opts);
  run.in.attach_memory(input.data(), input.size());
  std::vector<uint8_t> out;
  byte_sink sink(out);
  run_sequence(run, sink);
  interval b = run.bounds;
  if (b.end_tick < 0) b.end_tick = run.filter.max_currtime;
  return b;
}

TEST(Bounds, FromOptionsToTicksAndTheDurationLine) {
  bytes first = from_hex("00 90 3C 40") + vlq(100000) + from_hex("80 3C 40") + eot;
  const bounds_case cases[] = {
      {{"-fromsec", "0.7"}, 480, 672, 100000, "103.466667\n"},
      {{"-frombeat", "1.3"}, 480, 623, 100000, "103.517708\n"},
      {{"-frombeat", "2.5", "-tobeat", "4"}, 480, 1200, 1920, "0.750000\n"},
      {{"-frombeat", "2", "-to", "5000"}, 480, 960, 5000, "4.208333\n"},  // each end in its unit
      {{"-fromsec", "0", "-tosec", "0"}, 480, 0, 0, "0.000000\n"},
      {{"-from", "100", "-tobeat", "4"}, 480, 100, 1920, "1.895833\n"},
      {{"-from", "10", "-from", "20"}, 480, 20, 100000, "104.145833\n"},
      {{"-from", "0", "-to", "1075000"}, 1075, 0, 1075000, "500.000000\n"},
      {{"-from", "0", "-to", "2500"}, 0xE728, 0, 2500, "2.500000\n"},
      {{"-from", "0", "-to", "2500"}, 0, 0, 2500, "0.000000\n"},
      {{}, 480, -1, 0, "0.000000\n"},
  };
  for (const bounds_case& c : cases) {
    bytes input = header(0, 1, c.division) + chunk("MTrk", first);
    run_result r = run_tracksnip(c.options, input);
    std::string name = testing::PrintToString(c.options) + " division " + std::to_string(c.division);
    EXPECT_EQ(r.status, 0) << name << r.err;
    EXPECT_EQ(r.out, c.duration) << name;
    interval b = bounds_after_run(c.options, input);
    EXPECT_EQ(b.start_tick, c.start) << name;
    EXPECT_EQ(b.end_tick, c.end) << name;
  }
}

// Seconds as written, each the exact time of its tick or just before it, where single precision
// put the bound a tick early: at constant tempos, under a first track of tempo changes (times of
// ticks 96, 1488 and 1728 within the changes, 3500 past the last one), and in SMPTE frames.
TEST(Bounds, SecondsAreExactTimesOfTicks) {
  bytes rubato = tempo_event(0, 612245) + tempo_event(480, 588235) + tempo_event(480, 571429) +
                 tempo_event(480, 535714) + tempo_event(480, 517241) + tempo_event(480, 555556) +
                 tempo_event(480, 600000);
  bytes note = from_hex("00 90 3C 40") + vlq(100000) + from_hex("80 3C 40") + eot;
  struct {
    int division;
    bytes tempos;
    std::vector<std::string> options;
    int32_t start, end;
    const char* duration;
  } cases[] = {
      {480, {}, {"-fromsec", "10", "-tosec", "20"}, 9600, 19200, "10.000000\n"},
      {480, tempo_event(0, 468750), {"-fromsec", "10", "-tosec", "20"}, 10240, 20480, "10.000000\n"},
      {96, tempo_event(0, 600000), {"-fromsec", "10", "-tosec", "20"}, 1600, 3200, "10.000000\n"},
      {384, tempo_event(0, 375000), {"-fromsec", "10", "-tosec", "20"}, 10240, 20480, "10.000000\n"},
      {960, tempo_event(0, 1000000), {"-fromsec", "10", "-tosec", "20"}, 9600, 19200, "10.000000\n"},
      {480, {}, {"-tosec", "24.5"}, -1, 23520, "24.500000\n"},
      {480, {}, {"-tosec", "0:24.5"}, -1, 23520, "24.500000\n"},
      {480, rubato, {"-tosec", "1.8254804"}, -1, 1488, "1.825480\n"},
      {480, rubato, {"-tosec", "1.8254803"}, -1, 1487, "1.824364\n"},
      {480, rubato, {"-fromsec", "0.122449", "-tosec", "2.0933374"}, 96, 1728, "1.970888\n"},
      {480, rubato, {"-tosec", "4.15542"}, -1, 3500, "4.155420\n"},
      {480, rubato, {"-tosec", "4.155419999"}, -1, 3499, "4.154170\n"},
      {0xE350, {}, {"-tosec", "0.015015"}, -1, 36, "0.015015\n"},  // 29.97 frames of 80 ticks
      {0xE350, {}, {"-fromsec", "1.001", "-tosec", "10.01"}, 2400, 24000, "9.009000\n"},
      {0xE728, {}, {"-tosec", "0.029"}, -1, 29, "0.029000\n"},    // 25 frames of 40 ticks
      {0xE864, {}, {"-tosec", "0.02375"}, -1, 57, "0.023750\n"},  // 24 frames of 100 ticks
  };
  for (const auto& c : cases) {
    bytes input = header(0, 1, c.division) + chunk("MTrk", c.tempos + note);
    std::string name = testing::PrintToString(c.options) + " division " + std::to_string(c.division);
    EXPECT_EQ(run_tracksnip(c.options, input).out, c.duration) << name;
    interval b = bounds_after_run(c.options, input);
    EXPECT_EQ(b.start_tick, c.start) << name;
    EXPECT_EQ(b.end_tick, c.end) << name;
  }
}

TEST(Bounds, AnIntervalThatEndsBeforeItStartsIsRefused) {
  bytes input = header(0, 1, 480) + chunk("MTrk", eot);
  for (std::vector<std::string> options : {std::vector<std::string>{"-from", "960", "-to", "480"},
                                           {"-fromsec", "2", "-to", "480"},  // after conversion
                                           {"-frombeat", "3", "-tobeat", "1"},
                                           {"-from", "5", "-to", "0"},
                                           {"-replace", "0,0,0", "-from", "2", "-to", "1"}}) {
    run_result r = run_tracksnip(options, input);
    EXPECT_EQ(r.status, 1) << testing::PrintToString(options);
    EXPECT_EQ(r.err, "Error: the interval ends before it starts\n");
    EXPECT_FALSE(r.wrote);
  }
}

TEST(Bounds, BeatsNeedTicksPerQuarterNote) {
  run_result r = run_tracksnip({"-frombeat", "1"}, header(0, 1, 0xE728) + chunk("MTrk", eot));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: beat positions need a division in ticks per quarter note\n");
  EXPECT_FALSE(r.wrote);
}

TEST(Bounds, SecondsNeedATimeScale) {
  run_result r = run_tracksnip({"-fromsec", "0"}, header(0, 1, 0) + chunk("MTrk", eot));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: the division gives no time scale\n");
}

TEST(Bounds, SecondsFollowTheFirstTracksTempo) {
  bytes first = tempo_event(960, 1000000) + eot;
  bytes input = smf(1, 480, {first, from_hex("00 90 3C 40") + vlq(3000) + from_hex("80 3C 40") + eot});
  run_result r = run_tracksnip({"-fromsec", "2", "-tosec", "3"}, input);
  interval b = bounds_after_run({"-fromsec", "2", "-tosec", "3"}, input);
  EXPECT_EQ(b.start_tick, 1440);
  EXPECT_EQ(b.end_tick, 1920);
  EXPECT_EQ(r.out, "1.000000\n");
}

TEST(Bounds, ReplaceModeUsesTheDefaultTempo) {
  bytes first = tempo_event(0, 1000000) + eot;
  run_result r = run_tracksnip({"-replace", "0,0,0", "-from", "0", "-to", "960"}, smf(0, 480, {first}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1.000000\n");
}
