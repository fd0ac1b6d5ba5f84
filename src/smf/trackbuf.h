// The track buffer: the output track is built here, then written as one chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace tracksnip {

// The largest value a variable-length quantity of four bytes holds: the longest delta time.
inline constexpr uint32_t max_varlen = 0x0FFFFFFF;

// Writes a variable-length quantity at p (value 0..max_varlen, one to four bytes); returns its end.
[[gnu::always_inline]] inline unsigned char* put_varlen(unsigned char* p, uint32_t value) {
  if (value < 0x80) {
    *p++ = static_cast<unsigned char>(value);
    return p;
  }
  if (value < 0x4000) {  // nearly every other delta time
    p[0] = static_cast<unsigned char>(0x80 | value >> 7);
    p[1] = static_cast<unsigned char>(value & 0x7f);
    return p + 2;
  }
  int shift = value >= 1u << 21 ? 21 : 14;
  for (; shift > 0; shift -= 7) *p++ = static_cast<unsigned char>(0x80 | ((value >> shift) & 0x7f));
  *p++ = static_cast<unsigned char>(value & 0x7f);
  return p;
}

// The end-of-track event after its delta time: FF 2F 00.
inline constexpr unsigned char end_of_track[3] = {0xFF, 0x2F, 0x00};

class track_buffer {
 public:
  track_buffer() = default;
  track_buffer(const track_buffer&) = delete;
  track_buffer& operator=(const track_buffer&) = delete;
  ~track_buffer();

  // Empties the buffer and makes room for a chunk of length bytes (one and a half times, but
  // never more than input_left bytes of input could fill, so a forged length costs no memory).
  void alloc_trackdata(int64_t length, int64_t input_left);
  // Room for n more bytes: where they go. commit records the bytes written up to end.
  unsigned char* reserve(size_t n) {
    if (static_cast<size_t>(capacity_end - write_end) < n) grow(n);
    return write_end;
  }
  void commit(unsigned char* end) { write_end = end; }

  void put_byte(int byte) {
    unsigned char* p = reserve(1);
    *p = static_cast<unsigned char>(byte);
    commit(p + 1);
  }
  void WriteVarLen(uint32_t value) { commit(put_varlen(reserve(4), value)); }
  // Appends n bytes in one copy.
  void append_bytes(const unsigned char* data, size_t n);
  // The contents become a copy of other's.
  void assign(const track_buffer& other) {
    if (&other == this) return;
    write_end = trackdata;
    append_bytes(other.data(), other.length());
  }

  unsigned char* data() { return trackdata; }
  const unsigned char* data() const { return trackdata; }
  size_t length() const { return static_cast<size_t>(write_end - trackdata); }
  // Empties the buffer; its block stays.
  void clear() { write_end = trackdata; }
  // Trades blocks and contents with other.
  void swap(track_buffer& other) {
    std::swap(trackdata, other.trackdata);
    std::swap(write_end, other.write_end);
    std::swap(capacity_end, other.capacity_end);
  }
  // Bytes that fit without growing.
  size_t room() const { return static_cast<size_t>(capacity_end - write_end); }
  // Makes room for at least n more bytes.
  void grow(size_t n);

 private:
  unsigned char* trackdata = nullptr;
  unsigned char* write_end = nullptr;     // the end of the bytes written
  unsigned char* capacity_end = nullptr;  // the end of the block
};

}  // namespace tracksnip
