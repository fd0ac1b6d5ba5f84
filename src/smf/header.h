// The header chunk: format, track count and division.
#pragma once

#include "smf/input.h"

namespace tracksnip {

struct smf_header {
  int format = 0;
  int ntrks = 0;
  int division = 0;  // ticks per quarter note, or SMPTE frames and ticks per frame (bit 15)
  bool present = false;  // the input holds a header chunk
};

// Reads the header chunk; an input that ends before its tag leaves every word 0.
smf_header readheader(smf_input& in);

// Bit 15 of the division word: frames per second and ticks per frame instead of ticks per beat.
inline bool smpte_division(int division) { return (division & 0x8000) != 0; }

}  // namespace tracksnip
