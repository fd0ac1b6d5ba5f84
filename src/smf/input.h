// Reading the input: bytes counted against the current chunk, big-endian words,
// variable-length quantities, chunk tags, the header chunk and block reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/state.h"

[[noreturn]] void premature_eof();

// The next byte of the input, 0..255; counts it against Mf_toberead.
inline int egetc() {
  int c = getc_unlocked(F_in);
  if (c == EOF) premature_eof();
  --Mf_toberead;
  return c;
}

inline int to16bit(int c1, int c2) { return (c1 & 0xff) << 8 | (c2 & 0xff); }
inline uint32_t to32bit(int c1, int c2, int c3, int c4) {
  return static_cast<uint32_t>(c1 & 0xff) << 24 | static_cast<uint32_t>(c2 & 0xff) << 16 |
         static_cast<uint32_t>(c3 & 0xff) << 8 | static_cast<uint32_t>(c4 & 0xff);
}

int read16bit();
uint32_t read32bit();
int32_t readvarinum();
// Reads a four-letter chunk tag; -1 when the input ends first, fatal when it differs.
int readmt(const char* tag);
void readheader();
// Reads and drops what is left of the current chunk.
void ignore_rest_of_track();
// Reads up to n bytes in one block, counting them against Mf_toberead; returns how many came.
size_t read_block(unsigned char* dst, size_t n);
// Bytes of the input not read yet.
int64_t input_left();
