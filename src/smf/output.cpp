// Output of words, chunk headers, the header chunk and track chunks.
#include "smf/output.h"

#include <fcntl.h>

namespace tracksnip {

// Writes chunks to a byte_sink, high byte first whatever the machine's order: 480 goes out as 01
// E0. A chunk's length precedes its data, so it must be known before the first byte is put.
// start_writeout works on a stdio stream instead.
void write16bit(byte_sink& out, int value) {
  const unsigned char b[2] = {static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
  out.put(b, 2);
}

void write32bit(byte_sink& out, uint32_t value) {
  const unsigned char b[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                              static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
  out.put(b, 4);
}

void write_chunk_header(byte_sink& out, const char* tag, uint32_t length) {
  out.put(reinterpret_cast<const unsigned char*>(tag), 4);
  write32bit(out, length);
}

void mf_write_header_chunk(byte_sink& out, int format, int ntracks, int division) {
  // Three 16-bit words follow, hence 6.
  write_chunk_header(out, "MThd", 6);
  write16bit(out, format);
  write16bit(out, ntracks);
  write16bit(out, division);
}

static void write_track_chunk(byte_sink& out, const unsigned char* data, size_t length) {
  write_chunk_header(out, "MTrk", static_cast<uint32_t>(length));
  if (length > 0) out.put(data, length);
}

void mf_write_track_chunk(byte_sink& out, const track_buffer& track) {
  write_track_chunk(out, track.data(), track.length());
}

long start_writeout(FILE* stream, long from) {
  if (std::fflush(stream) != 0) return -1;
  // Only bytes flushed to the kernel can be written out, so fflush comes first. Length 0 means
  // through the end of the file, and this flag starts the writing without waiting for it.
  sync_file_range(fileno(stream), from, 0, SYNC_FILE_RANGE_WRITE);
  return std::ftell(stream);
}

void write_empty_track_chunk(byte_sink& out) {
  // The length 4 covers the zero delta time and the three end_of_track bytes.
  const unsigned char chunk[12] = {
      'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, end_of_track[0], end_of_track[1], end_of_track[2]};
  out.put(chunk, sizeof chunk);
}

}  // namespace tracksnip
