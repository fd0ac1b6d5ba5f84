// The header chunk: format, track count and division.
#pragma once

#include <cstdint>

#include "smf/input.h"

namespace tracksnip {

struct smf_header {
  int format = 0;
  int ntrks = 0;
  int division = 0;  // ticks per quarter note, or SMPTE frames and ticks per frame (bit 15)
};

// Reads the header chunk; an input that ends before it is no MIDI file.
smf_header readheader(smf_input& in);

// Bit 15 of the division word: frames per second and ticks per frame instead of ticks per beat.
inline bool smpte_division(int division) { return (division & 0x8000) != 0; }
// The frames code of an SMPTE division, its high byte negated: 24, 25, 29 (for 29.97) or 30.
inline int smpte_frames_code(int division) { return -static_cast<int8_t>(static_cast<uint8_t>(division >> 8)); }
// The frames per second of an SMPTE division; 29 stands for 29.97, exactly 30000/1001.
inline double smpte_frame_rate(int division) {
  int fps = smpte_frames_code(division);
  return fps == 29 ? 30000.0 / 1001.0 : fps;
}
inline int smpte_ticks_per_frame(int division) { return division & 0xFF; }

}  // namespace tracksnip
