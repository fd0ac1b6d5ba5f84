// Writing the output: the sink it goes to (a file or memory), big-endian words, chunk headers,
// the header chunk and whole track chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "smf/trackbuf.h"

namespace tracksnip {

// Where the output goes: a stream (whose write errors stay on it until it is closed) or a
// byte vector.
class byte_sink {
 public:
  explicit byte_sink(FILE* file) : stream(file) {}
  explicit byte_sink(std::vector<uint8_t>& buffer) : memory(&buffer) {}
  byte_sink(const byte_sink&) = delete;
  byte_sink& operator=(const byte_sink&) = delete;
  void put(const unsigned char* data, size_t n) {
    if (stream != nullptr)
      fwrite_unlocked(data, 1, n, stream);
    else
      append(data, n);
  }
  // The stream, or null for memory.
  FILE* file() { return stream; }

 private:
  void append(const unsigned char* data, size_t n) {
    size_t at = memory->size();
    memory->resize(at + n);
    std::memcpy(memory->data() + at, data, n);
  }
  FILE* stream = nullptr;
  std::vector<uint8_t>* memory = nullptr;
};

void write16bit(byte_sink& out, int value);
void write32bit(byte_sink& out, uint32_t value);
void mf_write_header_chunk(byte_sink& out, int format, int ntracks, int division);
// A chunk's tag and length; its data bytes follow.
void write_chunk_header(byte_sink& out, const char* tag, uint32_t length);
// Writes the track buffer as one track chunk.
void mf_write_track_chunk(byte_sink& out, const track_buffer& track);
// Flushes the stream and sends its pages from offset from on their way to the disk, without
// waiting for them, so that the rename that puts the file in place, which would start that for
// the whole file, finds it begun. Returns the stream's offset after them, or -1.
long start_writeout(FILE* stream, long from);
// The stand-in for a track the input lacks: a chunk holding only an end-of-track event.
void write_empty_track_chunk(byte_sink& out);

}  // namespace tracksnip
