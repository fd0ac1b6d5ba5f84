// Tempo segments and the time conversions over them.
#include "tempo/tempo_map.h"

#include <climits>
#include <cmath>
#include <numeric>

#include "common/errors.h"
#include "smf/header.h"

namespace tracksnip {

tick_count to_tick(double x) {
  double t = std::trunc(x);
  constexpr double limit = static_cast<double>(beyond_every_tick);
  if (!(t > -limit && t < limit)) return no_tick;
  return static_cast<tick_count>(t);
}

// A tick of an SMPTE division lasts 1/(frames per second × ticks per frame) of a second; at
// 29.97 frames, 1001/(30000 × ticks per frame).
int64_t tempo_map::units_per_second() const {
  if (!has_time_scale()) return 1;
  if (!smpte_division(division)) return int64_t{1000000} * division;
  int frames = smpte_frames_code(division);
  return int64_t{frames == 29 ? 30000 : frames} * smpte_ticks_per_frame(division);
}

int64_t tempo_map::smpte_units_per_tick() const { return smpte_frames_code(division) == 29 ? 1001 : 1; }

bool tempo_map::has_time_scale() const {
  return smpte_division(division) ? smpte_ticks_per_frame(division) != 0 : division != 0;
}

void tempo_map::reset_tempo_map() {
  tempo_array.clear();
  left_out = 0;
  tempo_array.push_back(tempo_segment{0, current_tempo, 0});
}

void tempo_map::mf_get_tempo_event(tick_count tick, int32_t tempo) {
  const tempo_segment& last = tempo_array.back();
  __int128 units = last.units;
  if (division != 0) units += __int128{current_tempo} * (tick - last.tick);
  tempo_segment next{tick, tempo, units};
  current_tempo = tempo;
  if (tempo_array.size() < max_tempo_segments)
    tempo_array.push_back(next);
  else
    left_out++;
}

// The time in units of the map, rounded down: a tick is at or before the time exactly when its
// units are at or before these. Past the 128-bit range, a time beyond every tick.
tick_count tempo_map::seconds_to_tick(const exact_seconds& time) const {
  if (!has_time_scale()) fatal("the division gives no time scale");
  int64_t per_second = units_per_second();
  int64_t common = std::gcd(per_second, time.per_second);
  __int128 scaled = 0;
  if (__builtin_mul_overflow(time.units, per_second / common, &scaled)) return no_tick;
  __int128 units = floor_div(scaled, time.per_second / common);
  __int128 tick = 0;
  if (smpte_division(division)) {
    tick = floor_div(units, smpte_units_per_tick());
  } else {
    size_t j = 1;
    while (j < tempo_array.size() && tempo_array[j].units <= units) j++;
    const tempo_segment& seg = tempo_array[j - 1];
    if (seg.tempo <= 0) return no_tick;
    tick = seg.tick + floor_div(units - seg.units, seg.tempo);
  }
  return tick > -beyond_every_tick && tick < beyond_every_tick ? static_cast<tick_count>(tick) : no_tick;
}

exact_seconds tempo_map::tick_to_seconds(tick_count tick) const {
  int64_t per_second = units_per_second();
  if (!has_time_scale() || tick < 0) return {0, per_second};
  if (smpte_division(division)) return {__int128{tick} * smpte_units_per_tick(), per_second};
  size_t k = tempo_array.size() - 1;
  for (size_t j = 0; j < tempo_array.size(); j++)
    if (tempo_array[j].tick > tick) {
      k = j - 1;
      break;
    }
  const tempo_segment& seg = tempo_array[k];
  return {seg.units + __int128{seg.tempo} * (tick - seg.tick), per_second};
}

}  // namespace tracksnip
