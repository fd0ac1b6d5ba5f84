// Bounds and the duration line.
#include "tempo/window.h"

#include <cstdio>

#include "common/state.h"
#include "smf/errors.h"
#include "tempo/prescan.h"
#include "tempo/tempo_map.h"

// Turns the interval's bounds, kept in shared variables, from beats or seconds into ticks, and
// later prints the interval's length from those ticks. A negative bound means unset.
static int32_t beats_to_tick(float beats) {
  return beats < 0 ? -1 : to_tick(static_cast<double>(beats) * division);
}

void convert_beat_bounds() {
  if (smpte_division()) mferror("beat positions need a division in ticks per quarter note");
  start_tick = beats_to_tick(start_beats);
  end_tick = beats_to_tick(end_beats);
}

void setup_time_window() {
  // The order matters: the reset empties the map, the first track fills it, and only then can
  // seconds become ticks.
  reset_tempo_map();
  get_tempo_info_from_track_1();
  if (start_seconds >= 0) start_tick = seconds_to_tick(start_seconds);
  if (end_seconds >= 0) end_tick = seconds_to_tick(end_seconds);
}

void report_duration() {
  if (end_tick < 0) end_tick = max_currtime;
  start_seconds = static_cast<float>(tick_to_seconds(start_tick));
  double end = tick_to_seconds(end_tick);
  std::fprintf(msg_out, "%f\n", end - static_cast<double>(start_seconds));
}
