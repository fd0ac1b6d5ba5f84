// The tempo map and the conversions between ticks and seconds.
#pragma once

#include <cstdint>
#include <vector>

namespace tracksnip {

// A real number as a tick: truncated toward zero; NaN, infinities and values outside
// the 32-bit range give -2147483648.
int32_t to_tick(double x);

struct tempo_segment {
  int32_t tick;
  int32_t tempo;  // microseconds per quarter note from tick on
  float seconds;  // time at tick
};
inline constexpr int max_tempo_segments = 1999;

// Segments from the first track's tempo events, in the order they came (ticks never fall).
// Seconds are stored in single precision and computed in double. A division in SMPTE frames
// ignores the map: its ticks are a fixed fraction of a second.
class tempo_map {
 public:
  explicit tempo_map(int header_division) : division(header_division) {}

  // The single initial segment: tick 0, current_tempo, 0.0 seconds.
  void reset_tempo_map();
  // Adds the segment of a tempo event at tick; beyond 1999 segments only current_tempo changes.
  void mf_get_tempo_event(int32_t tick, int32_t tempo);
  // Tempo events that came when the map was full.
  int64_t tempo_events_left_out() const { return left_out; }
  // Fatal when the division gives no time scale.
  int32_t seconds_to_tick(float seconds) const;
  double tick_to_seconds(int32_t tick) const;

  const std::vector<tempo_segment>& segments() const { return tempo_array; }
  // The division gives ticks a length in seconds (it is neither 0 nor 0 ticks per frame).
  bool has_time_scale() const;

 private:
  double smpte_ticks_per_second() const;

  int division;
  std::vector<tempo_segment> tempo_array;  // its size is temposize
  int32_t current_tempo = 500000;
  int64_t left_out = 0;
};

}  // namespace tracksnip
