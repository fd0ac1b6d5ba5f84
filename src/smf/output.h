// Writing the output: the sink it goes to (a file or memory), big-endian words, chunk headers,
// the header chunk and whole track chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "smf/trackbuf.h"

namespace tracksnip {

// Where the output goes: a stream (whose write errors stay on it until it is closed) or a
// byte vector. A large track chunk bound for a stream is written on a thread of its own while the
// run reads the next track; every other use of the sink first waits for it.
class byte_sink {
 public:
  explicit byte_sink(FILE* file) : stream(file) {}
  explicit byte_sink(std::vector<uint8_t>& buffer) : memory(&buffer) {}
  byte_sink(const byte_sink&) = delete;
  byte_sink& operator=(const byte_sink&) = delete;
  ~byte_sink() { settle(); }

  void put(const unsigned char* data, size_t n) {
    settle();
    if (stream != nullptr)
      fwrite_unlocked(data, 1, n, stream);
    else
      append(data, n);
  }
  // Writes the track buffer as one track chunk. When the chunk goes behind, on the writer
  // thread, track gets the buffer of the chunk written behind before, emptied.
  void put_track_chunk(track_buffer& track);
  // The stream, or null for memory.
  FILE* file() {
    settle();
    return stream;
  }
  // Waits for the chunk being written behind.
  void settle() {
    if (writer.joinable()) writer.join();
  }

 private:
  void append(const unsigned char* data, size_t n) {
    size_t at = memory->size();
    memory->resize(at + n);
    std::memcpy(memory->data() + at, data, n);
  }
  FILE* stream = nullptr;
  std::vector<uint8_t>* memory = nullptr;
  track_buffer behind;  // the chunk the writer thread writes
  std::thread writer;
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
