// The bar map: bar and beat of a tick and back under time signatures, at bar lines and inside
// bars, the cursor over rising ticks, and the prescan that fills it with the tempo map.
#include <gtest/gtest.h>

#include "helpers.h"
#include "tempo/bar_map.h"
#include "tempo/prescan.h"

using namespace tracksnip;

// The denominator is given as a power of two, so {0, 6, 3} is 6/8 from tick 0 and {0, 3, 2} is
// 3/4.
struct signature {
  int32_t tick;
  int numerator, denominator_power;
};
// Bar and beat both count from 1, and the beat is in units of the current denominator: in 6/8 at
// 480 ticks a quarter an eighth is 240 ticks, so tick 2040, 600 past bar 2's start at 1440, is
// beat 3.5.
struct place {
  int32_t tick;
  int64_t bar;
  double beat;
};

// Signatures go in just as listed, since order matters: a later one at the same tick replaces the
// earlier, and one at a lower tick than its predecessor is set aside.
static bar_map map_of(int division, const std::vector<signature>& signatures) {
  bar_map bars(division);
  for (const signature& s : signatures) bars.add_time_signature(s.tick, s.numerator, s.denominator_power);
  return bars;
}

TEST(BarMap, BarsAndBeatsBothWays) {
  struct {
    const char* name;
    int division;
    std::vector<signature> signatures;
    // Listed in rising ticks, because one cursor walks through them all. In the case that changes
    // inside bar 2, 3/4 bars last 1440 ticks, so bar 2 would run to 2880; the signature at 1920
    // cuts it short and opens bar 3, and bar 4 follows 1920 ticks later at 3840.
    std::vector<place> places;
  } cases[] = {
      {"no time signature: 4/4",
       480,
       {},
       {{0, 1, 1}, {480, 1, 2}, {1920, 2, 1}, {2160, 2, 1.5}, {7679, 4, 1 + 1919 / 480.0}}},
      {"3/4", 480, {{0, 3, 2}}, {{960, 1, 3}, {1440, 2, 1}, {3840, 3, 3}}},
      {"6/8 counts eighths", 480, {{0, 6, 3}}, {{240, 1, 2}, {1440, 2, 1}, {2040, 2, 3.5}}},
      {"2/2 counts halves", 96, {{0, 2, 1}}, {{192, 1, 2}, {384, 2, 1}, {480, 2, 1.5}}},
      {"3/4 to 4/4 inside bar 2",
       480,
       {{0, 3, 2}, {1920, 4, 2}},
       {{1440, 2, 1}, {1919, 2, 1 + 479 / 480.0}, {1920, 3, 1}, {3840, 4, 1}, {4320, 4, 2}}},
      {"3/4 to 4/4 on the bar line", 480, {{0, 3, 2}, {2880, 4, 2}}, {{2880, 3, 1}, {4800, 4, 1}}},
      {"4/4 ended early by 3/4 in bar 1", 480, {{100, 3, 2}}, {{0, 1, 1}, {100, 2, 1}, {1540, 3, 1}}},
      {"a later signature at the same tick replaces it", 480, {{0, 3, 2}, {0, 6, 3}}, {{1440, 2, 1}, {1680, 2, 2}}},
      {"a beat between ticks", 1, {{0, 6, 3}}, {{1, 1, 3}, {3, 2, 1}}},
  };
  for (const auto& c : cases) {
    bar_map bars = map_of(c.division, c.signatures);
    bar_cursor cursor(bars);
    for (const place& p : c.places) {
      bar_position at = bars.at(p.tick);
      EXPECT_EQ(at.bar, p.bar) << c.name << ", tick " << p.tick;
      EXPECT_DOUBLE_EQ(at.beat, p.beat) << c.name << ", tick " << p.tick;
      EXPECT_DOUBLE_EQ(bars.tick_of(p.bar, p.beat), p.tick) << c.name << ", bar " << p.bar;
      EXPECT_EQ(cursor.bar(p.tick), p.bar) << c.name << ", tick " << p.tick;
    }
    EXPECT_EQ(cursor.bar(0), 1) << c.name;  // back to the start
  }
}

TEST(BarMap, MetersRecordWhereTheirBarsStart) {
  bar_map bars = map_of(480, {{0, 3, 2}, {1920, 4, 2}, {5760, 6, 3}});
  const std::vector<meter>& m = bars.meters();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[1].bar, 3);  // bar 2 ended early at 1920
  // From 1920 to 5760 are 3840 ticks, two 4/4 bars of 1920, so bars 3 and 4 fill them and 6/8
  // opens bar 5.
  EXPECT_EQ(m[2].bar, 5);
  EXPECT_EQ(m[2].denominator, 8);
  EXPECT_TRUE(m[0].stated);
  EXPECT_FALSE(bar_map(480).meters()[0].stated);  // the 4/4 of a file without signature
}

TEST(BarMap, SignaturesThatSetNoMeterAreSetAside) {
  bar_map bars = map_of(480, {{960, 0, 2}, {960, 4, 9}, {1920, 3, 2}, {100, 2, 2}});
  // The two meters are the default 4/4 at tick 0 and the 3/4 at 1920; the other three signatures
  // land in ignored() in the order they were added.
  ASSERT_EQ(bars.meters().size(), 2u);
  EXPECT_EQ(bars.meters()[1].tick, 1920);
  ASSERT_EQ(bars.ignored().size(), 3u);
  EXPECT_EQ(bars.ignored()[1].denominator_power, 9);
  EXPECT_EQ(bars.ignored()[2].tick, 100);  // before the previous one
}

TEST(BarMap, TicksBeforeZeroCountBack) {
  bar_map bars(480);
  EXPECT_EQ(bars.at(-1).bar, 0);
  // Bar 0 is the ordinary 4/4 bar before bar 1, so it starts 4 * 480 ticks before zero.
  EXPECT_DOUBLE_EQ(bars.tick_of(0), -1920);
}

TEST(BarMap, SmpteAndZeroDivisionsHaveNoBars) {
  for (int division : {0xE728, 0}) {
    bar_map bars = map_of(division, {{0, 3, 2}});
    EXPECT_FALSE(bars.has_bars());
    // Bar 0 here means that there are no bars, while in a map with bars it is the one before tick
    // 0; has_bars() tells the two apart.
    EXPECT_EQ(bars.at(1000).bar, 0);
    EXPECT_EQ(bar_cursor(bars).bar(1000), 0);
    EXPECT_EQ(bars.meters().size(), 1u);  // the signature is kept, without a bar
  }
}

TEST(BarMap, OnePrescanFillsTheTempoAndBarMaps) {
  // The delta 8B 20 is 11 * 128 + 32 = 1440 ticks, one 3/4 bar, so the second signature and tempo
  // fall on the line of bar 2.
  bytes first = from_hex(
      "00 FF 58 04 03 02 18 08 00 FF 51 03 07 A1 20 8B 20 FF 58 04 04 02 18 08"
      "00 FF 51 03 0F 42 40 00 FF 2F 00");
  memory_input m(smf(1, 480, {first, from_hex("00 FF 58 04 06 03 18 08 00 FF 2F 00")}));
  m.in.seek(14);
  tempo_map tempo(480);
  tempo.reset_tempo_map();
  bar_map bars(480);
  prescan_first_track(m.in, m.msg, tempo, bars);
  // The prescan must leave the input where it found it, at the first track chunk after the 14
  // header bytes, so that the track can be read again.
  EXPECT_EQ(m.in.position(), 14);
  ASSERT_EQ(tempo.segments().size(), 3u);
  EXPECT_EQ(tempo.segments()[2].tick, 1440);
  ASSERT_EQ(bars.meters().size(), 2u);  // the second track's 6/8 does not count
  EXPECT_EQ(bars.meters()[1].tick, 1440);
  EXPECT_EQ(bars.meters()[1].numerator, 4);
  EXPECT_EQ(bars.at(1440).bar, 2);
}
