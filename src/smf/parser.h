// The event parser of the filtered copy.
#pragma once

// Reads the next track chunk event by event into the handlers, from a fresh track buffer,
// stopping at the first event after end_tick. Returns max_currtime after raising it to the
// time reached, or -1 when the input ended before the chunk's tag (nothing is touched then).
int readtrack();
