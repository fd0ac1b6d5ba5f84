// Reading the input: bytes counted against the current chunk, big-endian words,
// variable-length quantities, chunk tags and block reads, from a file or from memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/failure.h"
#include "common/wrap.h"

namespace tracksnip {

// The input, read through a window: a buffer filled from a file descriptor, or a stretch of a
// span in memory (then nothing is copied). Mf_toberead counts down the current chunk's bytes.
class smf_input {
 public:
  smf_input() = default;
  smf_input(const smf_input&) = delete;
  smf_input& operator=(const smf_input&) = delete;
  ~smf_input();

  // Reads the file open on fd, size bytes long; the descriptor stays the caller's.
  void attach_file(int fd, int64_t size);
  // Serves data, which must outlive the reading.
  void attach_memory(const unsigned char* data, size_t size);
  // From now on the input ends at offset end, and reading goes on at begin; offsets stay those
  // of the whole input (a container's inner file).
  void narrow(int64_t begin, int64_t end);

  // Bytes of the current chunk not read yet; below 0 once an event has been read past its end.
  int64_t chunk_left() const { return Mf_toberead; }
  // The current chunk is entered with length bytes to read, or left with every byte accounted for.
  void enter_chunk(int64_t length) { Mf_toberead = length; }
  void leave_chunk() { Mf_toberead = 0; }

  // The next byte, 0..255, or -1 at the end of the input; not counted against the chunk.
  int getc() {
    if (ptr == end && !refill()) return -1;
    return *ptr++;
  }
  // The next byte, 0..255, counted against the chunk; the end of the input here is fatal.
  int egetc();
  int read16bit();
  uint32_t read32bit();
  int32_t readvarinum();
  // Reads a four-letter chunk tag; -1 when the input ends first, fatal when it differs.
  int read_chunk_tag(const char* tag);
  // Opens the next chunk: its tag, then its length into Mf_toberead. False when the input
  // ends before the tag.
  bool open_chunk(const char* tag);
  // Reads and drops what is left of the current chunk.
  void ignore_rest_of_track();
  // Reads up to n bytes in one block, counting them against the chunk; returns how many came.
  size_t read_block(unsigned char* dst, size_t n);

  // The bytes in the window from the read position on, refilling an empty window; none at the
  // end of the input. take(n) moves past n of them, counting them against the chunk.
  size_t available(const unsigned char*& p) {
    if (ptr == end && !refill()) return 0;
    p = ptr;
    return static_cast<size_t>(end - ptr);
  }
  size_t buffered() const { return static_cast<size_t>(end - ptr); }
  void take(size_t n) {
    ptr += n;
    Mf_toberead -= static_cast<int64_t>(n);
  }

  // The offset of the next byte, and a return to any offset that holds a byte (or the end).
  int64_t position() const { return base + (ptr - start); }
  // The offset of p, a point in the window.
  int64_t offset_in_window(const unsigned char* p) const { return base + (p - start); }
  bool seek(int64_t offset);
  // Bytes of the input not read yet.
  int64_t left() const {
    int64_t n = size - position();
    return n > 0 ? n : 0;
  }
  // The file descriptor, or -1 for input from memory.
  int file() const { return fd; }
  int64_t total_size() const { return size; }

  // Moves the window on; false at the end of the input.
  bool refill();

 private:
  friend class input_cursor;
  int64_t Mf_toberead = 0;  // the current chunk's bytes not yet read
  int fd = -1;
  const unsigned char* memory = nullptr;  // the whole input, when it is served from memory
  unsigned char* buf = nullptr;           // the read buffer of a file input
  const unsigned char* start = nullptr;   // the window: input offset base is start[0]
  const unsigned char* ptr = nullptr;     // the next byte
  const unsigned char* end = nullptr;
  int64_t base = 0;
  int64_t size = 0;
};

// The input ended inside a chunk: the error stands at the input's end.
[[noreturn]] void premature_eof(const smf_input& in);

// Runs body, the reading of track number (from 1) from in: an error about the input that ends it
// lies in that track, unless a reading inside it named another, and, when it names no byte, at
// the one where in stands. The event reader names the byte of each event's own error, so that
// byte is where the track's reading stopped, for an error raised as the track closes.
template <class Body>
decltype(auto) reading_track(const smf_input& in, int number, Body&& body) {
  try {
    return body();
  } catch (run_failure& failure) {
    if (failure.about_input && failure.track == 0) failure.track = number;
    if (failure.about_input && !failure.offset) failure.offset = in.position();
    throw;
  }
}

// A reading position that the event loops keep in registers: it reads straight from the input's
// window and charges what it read to Mf_toberead when it hands the position back (publish).
// Code between publish() and reload() reads through the input itself.
class input_cursor {
 public:
  explicit input_cursor(smf_input& input) : in(input) { reload(); }

  // The next byte, 0..255; the end of the input here is fatal.
  int next() {
    if (p == end) [[unlikely]] {
      publish();
      if (!in.refill()) premature_eof(in);
      reload();
    }
    return *p++;
  }
  void publish() {
    in.Mf_toberead = toberead();
    in.ptr = mark = p;
    left_at_mark = in.Mf_toberead;
  }
  void reload() {
    p = mark = in.ptr;
    end = in.end;
    left_at_mark = in.Mf_toberead;
  }
  // Bytes of the chunk not read yet, counting what this cursor has read.
  int64_t toberead() const { return left_at_mark - (p - mark); }
  // The bytes in the window from the cursor on, for a reader that checks their number once.
  size_t room() const { return static_cast<size_t>(end - p); }
  const unsigned char* peek() const { return p; }
  // The input's offset of the cursor.
  int64_t offset() const { return in.offset_in_window(p); }
  // Events that start before this point take the quick path: each has 8 bytes of the window
  // from its start on, and starts inside the chunk. The cursor itself when none does.
  const unsigned char* quick_end() const {
    if (end - p < 8) return p;
    int64_t left = toberead();
    return left < end - 7 - p ? p + (left > 0 ? left : 0) : end - 7;
  }
  // Goes on at q, a point in the window at or after the cursor.
  void move_to(const unsigned char* q) { p = q; }
  smf_input& input() { return in; }

  // Any number of bytes is accepted; from the fifth on the high bits fall off the 32-bit value.
  // One- and two-byte quantities, nearly every delta time, are read without a branch on their value.
  int32_t readvarinum() {
    if (end - p >= 2) [[likely]] {
      int b0 = p[0], b1 = p[1];
      if ((b0 & b1 & 0x80) == 0) {
        int two = b0 >> 7;  // 1 when the quantity has two bytes
        int mask = -two;
        p += 1 + two;
        return (b0 & 0x7f) << (7 & mask) | (b1 & mask);
      }
    }
    int c = next();
    int32_t value = c & 0x7f;
    while (c & 0x80) {
      c = next();
      value = wrap_add(wrap_shl7(value), c & 0x7f);
    }
    return value;
  }

 private:
  smf_input& in;
  const unsigned char* p = nullptr;
  const unsigned char* end = nullptr;
  const unsigned char* mark = nullptr;  // where the input stood at the last publish or reload
  int64_t left_at_mark = 0;             // Mf_toberead there
};

inline int smf_input::egetc() {
  input_cursor in(*this);
  int c = in.next();
  in.publish();
  return c;
}

inline int32_t smf_input::readvarinum() {
  input_cursor in(*this);
  int32_t value = in.readvarinum();
  in.publish();
  return value;
}

inline int to16bit(int c1, int c2) { return (c1 & 0xff) << 8 | (c2 & 0xff); }
inline uint32_t to32bit(int c1, int c2, int c3, int c4) {
  return static_cast<uint32_t>(c1 & 0xff) << 24 | static_cast<uint32_t>(c2 & 0xff) << 16 |
         static_cast<uint32_t>(c3 & 0xff) << 8 | static_cast<uint32_t>(c4 & 0xff);
}

}  // namespace tracksnip
