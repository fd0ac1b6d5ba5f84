// Tempo segments from the first track, and the time conversions over them. Seconds are
// stored in single precision and computed in double. A division in SMPTE frames ignores
// the tempo map: its ticks are a fixed fraction of a second.
#include "tempo/tempo_map.h"

#include <cmath>

#include "common/state.h"
#include "common/wrap.h"
#include "smf/errors.h"

int32_t to_tick(double x) {
  double t = std::trunc(x);
  if (!(t >= -2147483648.0 && t <= 2147483647.0)) return INT32_MIN;
  return static_cast<int32_t>(t);
}

bool smpte_division() { return (division & 0x8000) != 0; }

// Ticks per second of an SMPTE division: frames per second (29 meaning 29.97) times ticks per frame.
static double smpte_ticks_per_second() {
  int fps = -static_cast<int8_t>(static_cast<uint8_t>(division >> 8));
  double frames = fps == 29 ? 30000.0 / 1001.0 : fps;
  return frames * (division & 0xff);
}

static bool has_time_scale() { return smpte_division() ? (division & 0xff) != 0 : division != 0; }

void reset_tempo_map() {
  tempo_array[0] = tempo_segment{0, current_tempo, 0.0f};
  temposize = 1;
}

void mf_get_tempo_event(int32_t tempo) {
  const tempo_segment& last = tempo_array[temposize - 1];
  double seconds = last.seconds;
  if (division != 0)
    seconds += (static_cast<double>(current_tempo) * wrap_sub(Mf_currtime, last.tick)) /
               (1000000.0 * division);
  tempo_segment next{Mf_currtime, tempo, static_cast<float>(seconds)};
  current_tempo = tempo;
  if (temposize < max_tempo_segments) tempo_array[temposize++] = next;
}

int32_t seconds_to_tick(float seconds) {
  if (!has_time_scale()) mferror("the division gives no time scale");
  double s = seconds;
  if (smpte_division()) return to_tick(s * smpte_ticks_per_second());
  for (int j = 1; j < temposize; j++) {
    const tempo_segment& a = tempo_array[j - 1];
    const tempo_segment& b = tempo_array[j];
    if (b.seconds > s) {
      double fraction = (s - a.seconds) / (static_cast<double>(b.seconds) - a.seconds);
      return to_tick(a.tick + static_cast<double>(wrap_sub(b.tick, a.tick)) * fraction);
    }
  }
  const tempo_segment& k = tempo_array[temposize - 1];
  return to_tick(k.tick + ((s - k.seconds) * division * 1000000.0) / k.tempo);
}

double tick_to_seconds(int32_t tick) {
  if (!has_time_scale() || tick < 0) return 0.0;
  if (smpte_division()) return tick / smpte_ticks_per_second();
  int k = temposize - 1;
  for (int j = 0; j < temposize; j++)
    if (tempo_array[j].tick > tick) {
      k = j - 1;
      break;
    }
  const tempo_segment& seg = tempo_array[k];
  double d = static_cast<float>(1000000.0 * division);
  return seg.seconds + (static_cast<double>(seg.tempo) * (static_cast<double>(tick) - seg.tick)) / d;
}
