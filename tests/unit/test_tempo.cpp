// The tempo map, the conversions between ticks, seconds and beats, the prescan and the
// duration line.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/state.h"
#include "helpers.h"
#include "smf/event.h"
#include "smf/input.h"
#include "tempo/prescan.h"
#include "tempo/tempo_map.h"
#include "tempo/window.h"

static bytes tempo_event(uint32_t delta, uint32_t usec) {
  return vlq(delta) + bytes{0xFF, 0x51, 0x03, static_cast<unsigned char>(usec >> 16),
                            static_cast<unsigned char>(usec >> 8), static_cast<unsigned char>(usec)};
}

static const bytes end_of_track = from_hex("00 FF 2F 00");

class TempoMap : public testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    division = 480;
    reset_tempo_map();
  }
  void TearDown() override { reset_run_state(); }
};

TEST_F(TempoMap, DefaultTempo) {
  EXPECT_DOUBLE_EQ(tick_to_seconds(960), 1.0);
  EXPECT_EQ(seconds_to_tick(1.5f), 1440);
  EXPECT_DOUBLE_EQ(tick_to_seconds(-1), 0.0);
}

TEST_F(TempoMap, OneTempoChange) {
  Mf_currtime = 960;
  mf_get_tempo_event(1000000);
  ASSERT_EQ(temposize, 2);
  EXPECT_EQ(tempo_array[1].tick, 960);
  EXPECT_EQ(tempo_array[1].tempo, 1000000);
  EXPECT_FLOAT_EQ(tempo_array[1].seconds, 1.0f);
  EXPECT_DOUBLE_EQ(tick_to_seconds(1920), 3.0);
  EXPECT_EQ(seconds_to_tick(2.0f), 1440);  // extrapolated from the last segment
  EXPECT_EQ(seconds_to_tick(0.5f), 480);   // interpolated between the segment starts
  EXPECT_EQ(seconds_to_tick(1.0f), 960);   // a segment's own start
}

TEST_F(TempoMap, TempoAtTickZeroRulesFromTickZero) {
  Mf_currtime = 0;
  mf_get_tempo_event(250000);
  EXPECT_EQ(temposize, 2);
  EXPECT_DOUBLE_EQ(tick_to_seconds(480), 0.25);
  EXPECT_EQ(seconds_to_tick(0.5f), 960);
}

TEST_F(TempoMap, HoldsAtMost1999Segments) {
  for (int i = 1; i <= 2100; i++) {
    Mf_currtime = i * 480;
    mf_get_tempo_event(i <= 1998 ? 500000 : 1000000);
  }
  EXPECT_EQ(temposize, 1999);
  EXPECT_EQ(tempo_array[1998].tick, 1998 * 480);
  EXPECT_EQ(current_tempo, 1000000);
  // Past the last recorded segment time runs at its tempo: the later changes are lost.
  EXPECT_DOUBLE_EQ(tick_to_seconds(2000 * 480), 1000.0);
}

TEST_F(TempoMap, RealToTickTruncatesAndChecksRange) {
  EXPECT_EQ(to_tick(671.99), 671);
  EXPECT_EQ(to_tick(-2.5), -2);
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 3e9, -3e9})
    EXPECT_EQ(to_tick(bad), INT32_MIN) << bad;
  EXPECT_EQ(seconds_to_tick(1e30f), INT32_MIN);
  Mf_currtime = 0;
  mf_get_tempo_event(0);  // tempo 0: the extrapolation is infinite
  EXPECT_EQ(seconds_to_tick(1.0f), INT32_MIN);
}

TEST_F(TempoMap, SmpteDivisionCountsFrames) {
  division = 0xE728;  // 25 frames of 40 ticks
  EXPECT_EQ(seconds_to_tick(1.5f), 1500);
  EXPECT_DOUBLE_EQ(tick_to_seconds(2500), 2.5);
  EXPECT_DOUBLE_EQ(tick_to_seconds(-1), 0.0);
  division = 0xE350;  // 29.97 drop-frame, 80 ticks per frame
  EXPECT_EQ(seconds_to_tick(10.0f), static_cast<int32_t>(10.0 * 30000.0 / 1001.0 * 80));
}

TEST_F(TempoMap, NoTimeScale) {
  for (int d : {0, 0xE700}) {
    division = d;
    EXPECT_EQ(fatal_message([] { seconds_to_tick(0.0f); }),
              "Error: the division gives no time scale\n");
    EXPECT_DOUBLE_EQ(tick_to_seconds(1000), 0.0);
  }
  division = 0;
  Mf_currtime = 960;
  mf_get_tempo_event(1000000);
  EXPECT_FLOAT_EQ(tempo_array[1].seconds, 0.0f);
}

TEST(Prescan, RecordsTheFirstTracksTempoEventsAndReturns) {
  bytes first = tempo_event(0, 400000) + tempo_event(960, 600000) + tempo_event(960, 800000) +
                end_of_track;
  bytes file = smf(1, 480, {first, tempo_event(0, 100000) + end_of_track});
  memory_input in(file);
  division = 480;
  input_seek(14);
  reset_tempo_map();
  get_tempo_info_from_track_1();
  ASSERT_EQ(temposize, 4);  // the second track's tempo never enters the map
  EXPECT_EQ(tempo_array[2].tick, 960);
  EXPECT_EQ(tempo_array[3].tick, 1920);
  EXPECT_EQ(input_position(), 14);
}

TEST(Prescan, ChannelMessagesUnderRunningStatus) {
  for (const char* notes : {"00 90 3C 40 83 60 80 3C 40", "00 90 3C 40 83 60 3C 00"}) {
    memory_input in(chunk("MTrk", from_hex(notes) + tempo_event(0, 1000000)));
    division = 480;
    reset_tempo_map();
    get_tempo_info_from_track_1();
    ASSERT_EQ(temposize, 2) << notes;
    EXPECT_EQ(tempo_array[1].tick, 480);
    EXPECT_FLOAT_EQ(tempo_array[1].seconds, 0.5f);
  }
  memory_input in(chunk("MTrk", from_hex("00 C0 05 10 06 00 F0 01 F7 00 F7 01 00") +
                                    tempo_event(0, 1000000)));
  division = 480;
  reset_tempo_map();
  get_tempo_info_from_track_1();
  EXPECT_EQ(tempo_array[1].tick, 16);
}

TEST(Prescan, ShortTempoEventReadsOnlyItsBytes) {
  memory_input in(chunk("MTrk", from_hex("00 FF 51 01 07")));
  division = 480;
  reset_tempo_map();
  get_tempo_info_from_track_1();
  EXPECT_EQ(tempo_array[1].tempo, 0x070000);
}

TEST(Prescan, SharesTheParsersErrors) {
  memory_input in(chunk("MTrk", from_hex("00 F4")));
  reset_tempo_map();
  EXPECT_EQ(fatal_message([] { get_tempo_info_from_track_1(); }), "Error: unexpected byte: 0xf4\n");
}

TEST(Prescan, InputEndingAfterTheHeader) {
  memory_input in(bytes{});
  reset_tempo_map();
  get_tempo_info_from_track_1();
  EXPECT_EQ(temposize, 1);
}

// The bounds as the run leaves them, and the duration line it prints.
struct bounds_case {
  std::vector<std::string> options;
  int division;
  int32_t start, end;
  const char* duration;
};

TEST(Bounds, FromOptionsToTicksAndTheDurationLine) {
  bytes first = from_hex("00 90 3C 40") + vlq(100000) + from_hex("80 3C 40") + end_of_track;
  const bounds_case cases[] = {
      {{"-fromsec", "0.7"}, 480, 671, 100000, "103.467708\n"},
      {{"-frombeat", "1.3"}, 480, 623, 100000, "103.517708\n"},
      {{"-frombeat", "2.5", "-tobeat", "4"}, 480, 1200, 1920, "0.750000\n"},
      {{"-frombeat", "-2", "-to", "500"}, 480, -1, 0, "0.000000\n"},
      {{"-fromsec", "0", "-tosec", "0"}, 480, 0, 0, "0.000000\n"},
      {{"-from", "100", "-tobeat", "4"}, 480, -1, 1920, "2.000000\n"},
      {{"-from", "100", "-fromsec", "1"}, 480, 960, 100000, "103.166667\n"},
      {{"-from", "10", "-from", "20"}, 480, 20, 100000, "104.145833\n"},
      {{"-from", "960", "-to", "480"}, 480, 960, 480, "-0.500000\n"},
      {{"-from", "0", "-to", "1075000"}, 1075, 0, 1075000, "499.999970\n"},
      {{"-from", "0", "-to", "2500"}, 0xE728, 0, 2500, "2.500000\n"},
      {{"-from", "0", "-to", "2500"}, 0, 0, 2500, "0.000000\n"},
      {{}, 480, -1, 0, "0.000000\n"},
  };
  for (const bounds_case& c : cases) {
    run_result r = run_tracksnip(c.options, header(0, 1, c.division) + chunk("MTrk", first));
    std::string name = testing::PrintToString(c.options) + " division " + std::to_string(c.division);
    EXPECT_EQ(r.status, 0) << name << r.err;
    EXPECT_EQ(start_tick, c.start) << name;
    EXPECT_EQ(end_tick, c.end) << name;
    EXPECT_EQ(r.out, c.duration) << name;
  }
}

TEST(Bounds, BeatsNeedTicksPerQuarterNote) {
  run_result r = run_tracksnip({"-frombeat", "1"}, header(0, 1, 0xE728) + chunk("MTrk", end_of_track));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: beat positions need a division in ticks per quarter note\n");
  EXPECT_FALSE(r.wrote);
}

TEST(Bounds, SecondsNeedATimeScale) {
  run_result r = run_tracksnip({"-fromsec", "0"}, header(0, 1, 0) + chunk("MTrk", end_of_track));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: the division gives no time scale\n");
}

TEST(Bounds, SecondsFollowTheFirstTracksTempo) {
  bytes first = tempo_event(960, 1000000) + end_of_track;
  run_result r = run_tracksnip({"-fromsec", "2", "-tosec", "3"},
                               smf(1, 480, {first, from_hex("00 90 3C 40") + vlq(3000) +
                                                       from_hex("80 3C 40") + end_of_track}));
  EXPECT_EQ(start_tick, 1440);
  EXPECT_EQ(end_tick, 1920);
  EXPECT_EQ(r.out, "1.000000\n");
}

TEST(Bounds, ReplaceModeUsesTheDefaultTempo) {
  bytes first = tempo_event(0, 1000000) + end_of_track;
  run_result r = run_tracksnip({"-replace", "0,0,0", "-from", "0", "-to", "960"},
                               smf(0, 480, {first}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1.000000\n");
}
