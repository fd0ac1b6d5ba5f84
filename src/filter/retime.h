// Re-timing onto the output clock and the two general event writers.
#pragma once

#include <cstddef>
#include <cstdint>

// Checks a delta time: one with no four-byte form ends the run.
uint32_t checked_delta(int32_t d);
// The delta step: the delta from the last written event (0 for events before the interval);
// the output clock then follows events inside the interval.
uint32_t delta_step();
// 1 when the current event lies before the interval.
int cut_beginning();

void mf_write_midi_event(unsigned type, int channel, const unsigned char* data, int size);
void mf_write_meta_event(int type, const unsigned char* data, size_t size);
