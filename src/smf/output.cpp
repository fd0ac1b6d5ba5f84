// Output of the header chunk and track chunks. Write errors are sticky on the stream
// and are checked once, when the output is closed.
#include "smf/output.h"

#include "common/state.h"

void write16bit(int value) {
  putc_unlocked((value >> 8) & 0xff, fp);
  putc_unlocked(value & 0xff, fp);
}

void write32bit(uint32_t value) {
  putc_unlocked(static_cast<int>(value >> 24), fp);
  putc_unlocked(static_cast<int>((value >> 16) & 0xff), fp);
  putc_unlocked(static_cast<int>((value >> 8) & 0xff), fp);
  putc_unlocked(static_cast<int>(value & 0xff), fp);
}

static constexpr uint32_t tag_MThd = 0x4D546864;
static constexpr uint32_t tag_MTrk = 0x4D54726B;

void mf_write_header_chunk(int format, int ntracks, int division) {
  write32bit(tag_MThd);
  write32bit(6);
  write16bit(format);
  write16bit(ntracks);
  write16bit(division);
}

void write_track_header(uint32_t length) {
  write32bit(tag_MTrk);
  write32bit(length);
}

static void write_track_chunk(FILE* out, const unsigned char* data, size_t length) {
  write_track_header(static_cast<uint32_t>(length));
  if (length > 0) fwrite_unlocked(data, 1, length, out);
}

void mf_write_track_chunk(FILE* out) { write_track_chunk(out, trackdata, trackdata_length); }

void write_empty_track_chunk(FILE* out) {
  static const unsigned char end_of_track[] = {0x00, 0xFF, 0x2F, 0x00};
  write_track_chunk(out, end_of_track, sizeof end_of_track);
}
