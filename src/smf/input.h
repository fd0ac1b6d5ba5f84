// Reading the input: bytes counted against the current chunk, big-endian words,
// variable-length quantities, chunk tags, the header chunk and block reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/state.h"
#include "common/wrap.h"

// Reads the input from fd (size bytes long) through a fresh buffer; detach releases the buffer.
void attach_input(int fd, int64_t size);
void detach_input();
// Reads the next part of the input into the buffer; false at its end.
bool refill();
[[noreturn]] void premature_eof();

// The next byte of the input, 0..255, or -1 at its end; not counted against the chunk.
inline int in_getc() {
  if (in_ptr == in_end && !refill()) return -1;
  return *in_ptr++;
}

// A reading position that the event loops keep in registers: it reads straight from the input
// buffer and charges what it read to Mf_toberead when it hands the position back (publish).
// Code between publish() and reload() reads through the global position.
struct input_cursor {
  const unsigned char* p = in_ptr;
  const unsigned char* end = in_end;
  const unsigned char* mark = in_ptr;

  // The next byte, 0..255; the end of the input here is fatal.
  int next() {
    if (p == end) [[unlikely]] {
      publish();
      if (!refill()) premature_eof();
      reload();
    }
    return *p++;
  }
  void publish() {
    Mf_toberead -= p - mark;
    in_ptr = mark = p;
  }
  void reload() {
    p = mark = in_ptr;
    end = in_end;
  }
  // Bytes of the chunk not read yet, counting what this cursor has read.
  int64_t toberead() const { return Mf_toberead - (p - mark); }
};

// The next byte of the input, 0..255, counted against Mf_toberead.
inline int egetc() {
  input_cursor in;
  int c = in.next();
  in.publish();
  return c;
}

inline int to16bit(int c1, int c2) { return (c1 & 0xff) << 8 | (c2 & 0xff); }
inline uint32_t to32bit(int c1, int c2, int c3, int c4) {
  return static_cast<uint32_t>(c1 & 0xff) << 24 | static_cast<uint32_t>(c2 & 0xff) << 16 |
         static_cast<uint32_t>(c3 & 0xff) << 8 | static_cast<uint32_t>(c4 & 0xff);
}

int read16bit();
uint32_t read32bit();

// Any number of bytes is accepted; from the fifth on the high bits fall off the 32-bit value.
// One- and two-byte quantities, nearly every delta time, are read without a branch on their value.
inline int32_t readvarinum(input_cursor& in) {
  if (in.end - in.p >= 2) [[likely]] {
    int b0 = in.p[0], b1 = in.p[1];
    if ((b0 & b1 & 0x80) == 0) {
      int two = b0 >> 7;  // 1 when the quantity has two bytes
      int mask = -two;
      in.p += 1 + two;
      return (b0 & 0x7f) << (7 & mask) | (b1 & mask);
    }
  }
  int c = in.next();
  int32_t value = c & 0x7f;
  while (c & 0x80) {
    c = in.next();
    value = wrap_add(wrap_shl7(value), c & 0x7f);
  }
  return value;
}

inline int32_t readvarinum() {
  input_cursor in;
  int32_t value = readvarinum(in);
  in.publish();
  return value;
}

// Reads a four-letter chunk tag; -1 when the input ends first, fatal when it differs.
int readmt(const char* tag);
void readheader();
// Reads and drops what is left of the current chunk.
void ignore_rest_of_track();
// Reads up to n bytes in one block, counting them against Mf_toberead; returns how many came.
size_t read_block(unsigned char* dst, size_t n);

// The input offset of the next byte, and a return to an earlier one.
inline int64_t input_position() { return in_base + (in_ptr - in_buf); }
bool input_seek(int64_t position);
// Bytes of the input not read yet.
inline int64_t input_left() {
  int64_t left = in_size - input_position();
  return left > 0 ? left : 0;
}
