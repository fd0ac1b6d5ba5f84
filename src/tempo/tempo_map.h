// The tempo map and the conversions between ticks and seconds.
#pragma once

#include <cstdint>
#include <vector>

#include "common/tick_count.h"
#include "tempo/exact_seconds.h"

namespace tracksnip {

// A real number as a tick: truncated toward zero; NaN, infinities and values beyond every
// tick give no_tick.
inline constexpr tick_count no_tick = INT64_MIN;
tick_count to_tick(double x);

struct tempo_segment {
  tick_count tick;
  int32_t tempo;   // microseconds per quarter note from tick on
  __int128 units;  // time at tick: microseconds per quarter note times ticks, in units of the map
};
inline constexpr int max_tempo_segments = 1999;

// Segments from the first track's tempo events, in the order they came (ticks never fall).
// Times are exact: with a division in ticks per quarter note a unit of time is 1/(10^6 × division)
// of a second, so that a segment's time is the sum of tempo × ticks before it. A division in
// SMPTE frames ignores the map: its ticks are a fixed fraction of a second, 1/(frames per second
// × ticks per frame), the 29.97 of drop-frame code being 30000/1001.
class tempo_map {
 public:
  explicit tempo_map(int header_division) : division(header_division) {}

  // The single initial segment: tick 0, current_tempo, 0 seconds.
  void reset_tempo_map();
  // Adds the segment of a tempo event at tick; beyond 1999 segments only current_tempo changes.
  void mf_get_tempo_event(tick_count tick, int32_t tempo);
  // Tempo events that came when the map was full.
  int64_t tempo_events_left_out() const { return left_out; }
  // The last tick whose time is at or before time; no_tick when that tick lies beyond every tick
  // (or, at a tempo of 0, no tick ends it). Fatal when the division gives no time scale.
  tick_count seconds_to_tick(const exact_seconds& time) const;
  // The time of tick, in the map's unit; 0 before tick 0 and without a time scale.
  exact_seconds tick_to_seconds(tick_count tick) const;

  const std::vector<tempo_segment>& segments() const { return tempo_array; }
  // The division gives ticks a length in seconds (it is neither 0 nor 0 ticks per frame).
  bool has_time_scale() const;

 private:
  // Units of time in a second, and in a tick of an SMPTE division.
  int64_t units_per_second() const;
  int64_t smpte_units_per_tick() const;

  int division;
  std::vector<tempo_segment> tempo_array;  // its size is temposize
  int32_t current_tempo = 500000;
  int64_t left_out = 0;
};

}  // namespace tracksnip
