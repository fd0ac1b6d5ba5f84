// Bounds in beats and seconds turned into ticks, the check of the interval and its length.
#include "cut/time_bounds.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

#include "common/errors.h"
#include "cut/plan.h"
#include "smf/header.h"
#include "tempo/prescan.h"

namespace tracksnip {

float single_precision(double x) {
  // Converting a double beyond float's range is undefined in C++, so this test has to come before
  // the cast; a NaN fails it and stays a NaN.
  if (std::fabs(x) > static_cast<double>(FLT_MAX)) return x > 0 ? HUGE_VALF : -HUGE_VALF;
  return static_cast<float>(x);
}

exact_seconds exact_time(const bound::seconds& s) { return {s.nanoseconds, 1'000'000'000}; }

// A bound in beats or seconds stands where a bound in ticks can: one that lands beyond the
// ticks an option takes is INT32_MIN, as a time no cut reaches.
static tick_count option_tick(tick_count tick) { return tick >= INT32_MIN && tick <= INT32_MAX ? tick : INT32_MIN; }

static tick_count beats_to_tick(const bound::beats& b, int division) {
  return option_tick(to_tick(static_cast<double>(single_precision(b.quarters)) * division));
}

// Runs before the header is read, so ends in beats or seconds stay unset until the division or
// tempo map is known.
interval tick_bounds(const options& o) {
  interval ticks;
  if (const bound::ticks* t = bound_as<bound::ticks>(o.start)) ticks.start_tick = t->tick;
  if (const bound::ticks* t = bound_as<bound::ticks>(o.end)) ticks.end_tick = t->tick;
  return ticks;
}

void check_beat_division(int division) {
  if (smpte_division(division)) fatal("beat positions need a division in ticks per quarter note");
}

void convert_beat_bounds(interval& bounds, const options& o, int division) {
  // Comes first, even when neither end is in beats, so callers ask for this conversion only when
  // one is.
  check_beat_division(division);
  if (const bound::beats* b = bound_as<bound::beats>(o.start)) bounds.start_tick = beats_to_tick(*b, division);
  if (const bound::beats* b = bound_as<bound::beats>(o.end)) bounds.end_tick = beats_to_tick(*b, division);
}

void read_maps_and_seconds_bounds(smf_input& in, message_buffer& msg, tempo_map& map, bar_map& bars, interval& bounds,
                                  const options& o) {
  map.reset_tempo_map();
  prescan_first_track(in, msg, map, bars);
  if (const bound::seconds* s = bound_as<bound::seconds>(o.start))
    bounds.start_tick = option_tick(map.seconds_to_tick(exact_time(*s)));
  if (const bound::seconds* s = bound_as<bound::seconds>(o.end))
    bounds.end_tick = option_tick(map.seconds_to_tick(exact_time(*s)));
}

void check_interval(const interval& bounds) {
  // Equal bounds pass, and a negative one counts as unset: 960 to -1 is accepted, 960 to 480 is
  // fatal.
  if (bounds.start_tick >= 0 && bounds.end_tick >= 0 && bounds.end_tick < bounds.start_tick)
    fatal("the interval ends before it starts");
}

exact_seconds interval_seconds(const tempo_map& map, interval bounds, tick_count max_currtime) {
  if (bounds.end_tick < 0) bounds.end_tick = max_currtime;
  return map.tick_to_seconds(bounds.end_tick) - map.tick_to_seconds(bounds.start_tick);
}

}  // namespace tracksnip
