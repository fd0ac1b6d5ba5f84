// The output sink: a large chunk written behind the run lands in order with what follows it.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "helpers.h"
#include "smf/output.h"

using namespace tracksnip;

namespace {

bytes filled(size_t n, unsigned char seed) {
  bytes b(n);
  for (size_t i = 0; i < n; i++) b[i] = static_cast<unsigned char>(seed + i * 7);
  return b;
}

// Writes a header chunk, two chunks large enough to go behind (to a file) with a small one
// between them, and an empty track; checks what each put_track_chunk hands back.
void write_sequence(byte_sink& out, bool to_file, const bytes& big, const bytes& small, const bytes& second) {
  track_buffer track;
  mf_write_header_chunk(out, 1, 4, 480);
  for (const bytes* b : {&big, &small, &second}) {
    track.alloc_trackdata(static_cast<int64_t>(b->size()), static_cast<int64_t>(b->size()));
    track.append_bytes(b->data(), b->size());
    out.put_track_chunk(track);
    bool behind = to_file && b != &small;
    EXPECT_EQ(track.length(), behind ? 0u : b->size());  // a chunk written behind leaves an empty buffer
  }
  write_empty_track_chunk(out);
}

}  // namespace

TEST(Output, ChunksWrittenBehindLandInOrder) {
  bytes big = filled(3 << 20, 1), small = filled(100, 2), second = filled((1 << 20) + 5, 3);
  bytes expected = header(1, 4, 480) + chunk("MTrk", big) + chunk("MTrk", small) + chunk("MTrk", second) +
                   chunk("MTrk", from_hex("00 FF 2F 00"));
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  {
    byte_sink out(f);
    write_sequence(out, true, big, small, second);
  }
  std::rewind(f);
  bytes written;
  for (int c; (c = std::fgetc(f)) != EOF;) written.push_back(static_cast<unsigned char>(c));
  std::fclose(f);
  EXPECT_TRUE(written == expected);

  std::vector<uint8_t> memory;
  {
    byte_sink out(memory);  // written as it comes
    write_sequence(out, false, big, small, second);
  }
  EXPECT_TRUE(bytes(memory.begin(), memory.end()) == expected);
}
