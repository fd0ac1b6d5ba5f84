// Bounds in beats and seconds turned into ticks, the check of the interval and its length.
#include "cut/time_bounds.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "common/errors.h"
#include "smf/header.h"
#include "tempo/prescan.h"

namespace tracksnip {

static int32_t beats_to_tick(float beats, int division) {
  return beats < 0 ? -1 : to_tick(static_cast<double>(beats) * division);
}

void check_beat_division(int division) {
  if (smpte_division(division)) fatal("beat positions need a division in ticks per quarter note");
}

void convert_beat_bounds(interval& bounds, float start_beats, float end_beats, int division) {
  check_beat_division(division);
  bounds.start_tick = beats_to_tick(start_beats, division);
  bounds.end_tick = beats_to_tick(end_beats, division);
}

void setup_time_window(smf_input& in, message_buffer& msg, tempo_map& map, bar_map& bars,
                       interval& bounds, float start_seconds, float end_seconds) {
  map.reset_tempo_map();
  prescan_first_track(in, msg, map, bars);
  if (start_seconds >= 0) bounds.start_tick = map.seconds_to_tick(start_seconds);
  if (end_seconds >= 0) bounds.end_tick = map.seconds_to_tick(end_seconds);
}

void check_interval(const interval& bounds) {
  if (bounds.start_tick >= 0 && bounds.end_tick >= 0 && bounds.end_tick < bounds.start_tick)
    fatal("the interval ends before it starts");
}

// The start is stored in single precision before the difference is taken.
double interval_seconds(const tempo_map& map, interval bounds, int32_t max_currtime) {
  if (bounds.end_tick < 0) bounds.end_tick = max_currtime;
  float start_seconds = static_cast<float>(map.tick_to_seconds(bounds.start_tick));
  return map.tick_to_seconds(bounds.end_tick) - static_cast<double>(start_seconds);
}

}  // namespace tracksnip
