// The bar map: bars and beats from the first track's time signatures, as the tempo map gives
// seconds from its tempos. Bar 1 starts at tick 0 in 4/4 until a time signature says otherwise.
#pragma once

#include <cstdint>
#include <vector>

#include "common/tick_count.h"

namespace tracksnip {

// A meter in force from tick on, where bar begins: numerator beats of 4 / denominator quarter
// notes each. stated is false for the 4/4 that rules until the file sets a meter.
struct meter {
  tick_count tick;
  int64_t bar;
  int numerator;
  int denominator;
  double beat_ticks;  // a beat's length in ticks (a fraction where the division is too coarse)
  bool stated;
  double bar_ticks() const { return numerator * beat_ticks; }
};

// A position in bars and beats, both counted from 1; beat has a fraction between beats.
struct bar_position {
  int64_t bar;
  double beat;
};

// The bar that holds a tick: its number and its ticks [start, end); a time signature can end
// it before its meter's length.
struct bar_extent {
  int64_t bar;
  double start, end;
};

// A time signature event that the map leaves out: one that sets no meter (a numerator of 0 or
// a denominator above 2^8), or one at a tick before the previous signature's (a clock that wrapped).
struct ignored_signature {
  tick_count tick;
  int numerator;
  int denominator_power;
  bool sets_meter;
};

class bar_map {
 public:
  // division is the header's; bars need ticks per quarter note (not SMPTE frames, not 0).
  explicit bar_map(int division);

  bool has_bars() const { return quarter_ticks > 0; }
  // Adds a time signature event (meta 0x58: numerator, and the denominator as a power of 2).
  // One that falls inside a bar ends that bar there and starts the next bar at its tick; one
  // at the tick of the previous meter replaces it.
  void add_time_signature(tick_count tick, int numerator, int denominator_power);

  // The bar and beat of a tick (ticks before 0 count back from bar 1). Without bars: bar 0.
  bar_position at(tick_count tick) const;
  // The bar of a tick with its extent; without bars, bar 0 over every tick.
  bar_extent extent(tick_count tick) const;
  // The tick where the beat (from 1; a fraction between beats) of the bar starts; beats past
  // the end of a bar run on in its meter. Bars before 1 count back from tick 0.
  double tick_of(int64_t bar, double beat = 1.0) const;

  // The meters in tick order; the first starts at tick 0.
  const std::vector<meter>& meters() const { return segments; }
  const std::vector<ignored_signature>& ignored() const { return rejected; }

 private:
  using meter_iterator = std::vector<meter>::const_iterator;
  // The first meter that starts after tick; the one before it rules the tick.
  meter_iterator following(tick_count tick) const;
  bar_extent extent_before(meter_iterator next, tick_count tick) const;

  int quarter_ticks;
  std::vector<meter> segments;
  std::vector<ignored_signature> rejected;
};

// Bars of rising ticks: the bar of each tick, found in constant time while the ticks stay in or
// move just past the bar of the one before.
class bar_cursor {
 public:
  explicit bar_cursor(const bar_map& map) : bars(map) {}
  int64_t bar(tick_count tick) {
    if (tick < start || tick >= end) move_to(tick);
    return current;
  }

 private:
  void move_to(tick_count tick) {
    bar_extent e = bars.extent(tick);
    current = e.bar;
    start = e.start;
    end = e.end;
  }
  const bar_map& bars;
  int64_t current = 0;
  double start = 0.0, end = 0.0;  // the ticks of the current bar
};

}  // namespace tracksnip
