// Tempo segments and the time conversions over them.
#include "tempo/tempo_map.h"

#include <cmath>

#include "common/wrap.h"
#include "common/errors.h"
#include "smf/header.h"

namespace tracksnip {

int32_t to_tick(double x) {
  double t = std::trunc(x);
  if (!(t >= -2147483648.0 && t <= 2147483647.0)) return INT32_MIN;
  return static_cast<int32_t>(t);
}

// Ticks per second of an SMPTE division: frames per second times ticks per frame.
double tempo_map::smpte_ticks_per_second() const {
  return smpte_frame_rate(division) * smpte_ticks_per_frame(division);
}

bool tempo_map::has_time_scale() const {
  return smpte_division(division) ? smpte_ticks_per_frame(division) != 0 : division != 0;
}

void tempo_map::reset_tempo_map() {
  tempo_array.clear();
  left_out = 0;
  tempo_array.push_back(tempo_segment{0, current_tempo, 0.0f});
}

void tempo_map::mf_get_tempo_event(int32_t tick, int32_t tempo) {
  const tempo_segment& last = tempo_array.back();
  double seconds = last.seconds;
  if (division != 0)
    seconds += (static_cast<double>(current_tempo) * wrap_sub(tick, last.tick)) / (1000000.0 * division);
  tempo_segment next{tick, tempo, static_cast<float>(seconds)};
  current_tempo = tempo;
  if (tempo_array.size() < max_tempo_segments)
    tempo_array.push_back(next);
  else
    left_out++;
}

int32_t tempo_map::seconds_to_tick(float seconds) const {
  if (!has_time_scale()) fatal("the division gives no time scale");
  double s = seconds;
  if (smpte_division(division)) return to_tick(s * smpte_ticks_per_second());
  for (size_t j = 1; j < tempo_array.size(); j++) {
    const tempo_segment& a = tempo_array[j - 1];
    const tempo_segment& b = tempo_array[j];
    if (b.seconds > s) {
      double fraction = (s - a.seconds) / (static_cast<double>(b.seconds) - a.seconds);
      return to_tick(a.tick + static_cast<double>(wrap_sub(b.tick, a.tick)) * fraction);
    }
  }
  const tempo_segment& k = tempo_array.back();
  return to_tick(k.tick + ((s - k.seconds) * division * 1000000.0) / k.tempo);
}

double tempo_map::tick_to_seconds(int32_t tick) const {
  if (!has_time_scale() || tick < 0) return 0.0;
  if (smpte_division(division)) return tick / smpte_ticks_per_second();
  size_t k = tempo_array.size() - 1;
  for (size_t j = 0; j < tempo_array.size(); j++)
    if (tempo_array[j].tick > tick) {
      k = j - 1;
      break;
    }
  const tempo_segment& seg = tempo_array[k];
  double d = static_cast<float>(1000000.0 * division);
  return seg.seconds + (static_cast<double>(seg.tempo) * (static_cast<double>(tick) - seg.tick)) / d;
}

}  // namespace tracksnip
