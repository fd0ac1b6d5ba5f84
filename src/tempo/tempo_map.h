// The tempo map and the conversions between ticks and seconds.
#pragma once

#include <cstdint>

// A real number as a tick: truncated toward zero; NaN, infinities and values outside
// the 32-bit range give -2147483648.
int32_t to_tick(double x);

// The map's single initial segment: tick 0, current_tempo, 0.0 seconds.
void reset_tempo_map();
// Adds the segment of a tempo event at Mf_currtime; beyond 1999 segments only current_tempo changes.
void mf_get_tempo_event(int32_t tempo);
// Fatal when the division gives no time scale.
int32_t seconds_to_tick(float seconds);
double tick_to_seconds(int32_t tick);

// Bit 15 of the division word: frames per second and ticks per frame instead of ticks per beat.
bool smpte_division();
