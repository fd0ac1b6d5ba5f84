// The track buffer: the output track is built here, then written as one chunk.
#pragma once

#include <cstdint>

#include "common/state.h"

// Replaces the track buffer by an empty one sized for the chunk whose length Mf_toberead holds.
void alloc_trackdata();
void grow_trackdata();
void free_trackdata();

inline void append_to_string(int byte) {
  if (trackdata_length == trackdata_size) grow_trackdata();
  trackdata[trackdata_length++] = static_cast<unsigned char>(byte);
}
inline void eputc(int byte) { append_to_string(byte); }

// Appends a variable-length quantity; value must lie in 0..0x0FFFFFFF.
void WriteVarLen(uint32_t value);
