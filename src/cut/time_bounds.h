// The interval's bounds in ticks from beats and seconds, and its length in seconds.
#pragma once

#include <cstdint>

#include "common/interval.h"
#include "smf/input.h"
#include "smf/msgbuf.h"
#include "tempo/bar_map.h"
#include "tempo/tempo_map.h"

namespace tracksnip {

// Beat positions need a division in ticks per quarter note: fatal for an SMPTE division.
void check_beat_division(int division);
// Beat bounds replace both tick bounds (a negative beat bound leaves its tick bound unset).
void convert_beat_bounds(interval& bounds, float start_beats, float end_beats, int division);
// Start of the copy: resets the tempo map, prescans the first track into it and the bar map,
// and converts the seconds bounds (those of 0 or more) into tick bounds.
void setup_time_window(smf_input& in, message_buffer& msg, tempo_map& map, bar_map& bars,
                       interval& bounds, float start_seconds, float end_seconds);
// Both bounds set and the end before the start: a mistake, which ends the run.
void check_interval(const interval& bounds);
// The interval's length in seconds; an unset end is the latest time any track reached.
double interval_seconds(const tempo_map& map, interval bounds, int32_t max_currtime);

}  // namespace tracksnip
