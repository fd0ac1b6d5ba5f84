// The interval's bounds in ticks from beats and seconds, and its length in seconds.
#pragma once

#include <cstdint>

#include "common/interval.h"
#include "smf/input.h"
#include "smf/msgbuf.h"
#include "tempo/bar_map.h"
#include "tempo/tempo_map.h"
#include "tracksnip/tracksnip.h"

namespace tracksnip {

// Beat positions need a division in ticks per quarter note: fatal for an SMPTE division.
void check_beat_division(int division);
// Beats are taken in single precision, as the command line reads them; a number beyond that
// range becomes an infinity.
float single_precision(double x);
// A time in seconds as a bound gives it, exactly.
exact_seconds exact_time(const bound::seconds& s);
// The ends that the options give in ticks; the others unset.
interval tick_bounds(const options& o);
// The ends that the options give in beats, in ticks through the division.
void convert_beat_bounds(interval& bounds, const options& o, int division);
// Start of the copy: resets the tempo map, prescans the first track into it and the bar map,
// and turns the ends that the options give in seconds into ticks.
void read_maps_and_seconds_bounds(smf_input& in, message_buffer& msg, tempo_map& map, bar_map& bars, interval& bounds,
                                  const options& o);
// Both bounds set and the end before the start: a mistake, which ends the run.
void check_interval(const interval& bounds);
// The interval's length in seconds, exactly; an unset end is the latest time any track reached.
exact_seconds interval_seconds(const tempo_map& map, interval bounds, tick_count max_currtime);

}  // namespace tracksnip
