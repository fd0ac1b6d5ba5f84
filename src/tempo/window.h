// The interval's bounds in ticks from beats and seconds, and the duration line.
#pragma once

// Beat bounds replace both tick bounds (a negative beat bound leaves its tick bound unset).
void convert_beat_bounds();
// Start of the copy: resets the tempo map, prescans the first track, converts seconds bounds.
void setup_time_window();
// Prints the interval's length in seconds; an unset end is the latest time any track reached.
void report_duration();
