// The track buffer: the output track is built here, then written as one chunk.
#pragma once

#include <cstdint>

#include "common/state.h"

// Replaces the track buffer by an empty one sized for the chunk whose length Mf_toberead holds.
void alloc_trackdata();
// Makes room for at least n more bytes.
void grow_trackdata(size_t n);
void free_trackdata();

// Room for n more bytes: where they go. commit_trackdata records the bytes written up to end.
inline unsigned char* reserve_trackdata(size_t n) {
  if (trackdata_size - trackdata_length < n) grow_trackdata(n);
  return trackdata + trackdata_length;
}
inline void commit_trackdata(unsigned char* end) {
  trackdata_length = static_cast<size_t>(end - trackdata);
}

// Writes a variable-length quantity at p (value 0..0x0FFFFFFF, one to four bytes); returns its end.
inline unsigned char* put_varlen(unsigned char* p, uint32_t value) {
  if (value < 0x80) {
    *p++ = static_cast<unsigned char>(value);
    return p;
  }
  int shift = value >= 1u << 21 ? 21 : value >= 1u << 14 ? 14 : 7;
  for (; shift > 0; shift -= 7) *p++ = static_cast<unsigned char>(0x80 | ((value >> shift) & 0x7f));
  *p++ = static_cast<unsigned char>(value & 0x7f);
  return p;
}

inline void append_to_string(int byte) {
  unsigned char* p = reserve_trackdata(1);
  *p = static_cast<unsigned char>(byte);
  commit_trackdata(p + 1);
}
inline void eputc(int byte) { append_to_string(byte); }
inline void WriteVarLen(uint32_t value) { commit_trackdata(put_varlen(reserve_trackdata(4), value)); }
// Appends n bytes in one copy.
void append_bytes(const unsigned char* data, size_t n);
