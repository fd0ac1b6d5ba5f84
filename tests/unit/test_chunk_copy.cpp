// The copy ahead of a verbatim copy: which chunks it holds in place, and where.
#include <gtest/gtest.h>

#include <cstdio>

#include "io/files.h"
#include "helpers.h"
#include "smf/chunkcopy.h"

using namespace tracksnip;

namespace {

// The input file attached as the copy reads it, standing where the first track chunk begins.
struct attached_input {
  explicit attached_input(const bytes& data) : file(data), input(file.path) {
    in.attach_file(input.fd(), input.size());
    in.seek(14);
  }
  // The order of these members matters: input opens file.path and in reads through input's
  // descriptor, so each must be built after the one it uses and destroyed before it.
  temp_file file;
  input_file input;
  smf_input in;
};

bytes contents(FILE* f) {
  std::fflush(f);
  std::rewind(f);
  bytes out;
  // c is an int so that a data byte FF, which starts each meta event here, is not taken for EOF.
  for (int c; (c = std::fgetc(f)) != EOF;) out.push_back(static_cast<unsigned char>(c));
  return out;
}

}  // namespace

TEST(ChunkCopyAhead, HoldsTheWholeChunksItCopiedWhereTheOutputPutsThem) {
  bytes first = chunk("MTrk", from_hex("00 FF 2F 00")), second = chunk("MTrk", from_hex("00 90 3C 40 00 FF 2F 00"));
  // Its length field claims 100 bytes but only four follow, so the chunk runs past the end of the
  // input.
  bytes cut_short = chunk("MTrk", from_hex("00 FF 2F 00"), 100);
  attached_input a(header(1, 3, 480) + first + second + cut_short);
  FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  std::fwrite("0123456789ABCD", 1, 14, out);  // the output's header, still in the stream's buffer
  // The copying is done by the constructor; holds() then only answers whether a chunk at an input
  // offset, of a given length, already stands at an output offset.
  chunk_copy_ahead ahead(a.in, out, 3);
  int64_t second_at = 14 + static_cast<int64_t>(first.size());
  EXPECT_TRUE(ahead.holds(14, static_cast<int64_t>(first.size()), 14));
  EXPECT_TRUE(ahead.holds(second_at, static_cast<int64_t>(second.size()), second_at));
  EXPECT_FALSE(ahead.holds(second_at, static_cast<int64_t>(second.size()), second_at + 1));  // another place
  // The first two chunks take 12 and 16 bytes, so the cut-short one would begin at 42; 108 is its
  // claimed length with the eight bytes of tag and length.
  EXPECT_FALSE(ahead.holds(second_at + static_cast<int64_t>(second.size()), 108, second_at + static_cast<int64_t>(second.size())));
  // Reading to the end of the output also shows that no part of the cut-short chunk was written.
  EXPECT_EQ(contents(out), from_hex("30 31 32 33 34 35 36 37 38 39 41 42 43 44") + first + second);
  std::fclose(out);
}

TEST(ChunkCopyAhead, StopsAtTheCountAndAtAChunkOfAnotherKind) {
  bytes track = chunk("MTrk", from_hex("00 FF 2F 00")), other = chunk("XFIH", from_hex("00 00 00 00"));
  // Both kinds of chunk are 12 bytes long, so the second and third stand at 14 + n and 14 + 2 * n
  // in each case.
  int64_t n = static_cast<int64_t>(track.size());
  struct {
    const char* name;
    bytes chunks;
    int count;
    // With another kind second, the third is false although it is an MTrk chunk: the copy stops
    // there and does not skip ahead.
    bool second, third;  // held in place
  } cases[] = {
      {"three tracks, three counted", track + track + track, 3, true, true},
      {"three tracks, two counted", track + track + track, 2, true, false},
      {"another kind second", track + other + track, 3, false, false},
  };
  for (const auto& c : cases) {
    attached_input a(header(1, 3, 480) + c.chunks);
    FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    std::fwrite("0123456789ABCD", 1, 14, out);
    chunk_copy_ahead ahead(a.in, out, c.count);
    EXPECT_TRUE(ahead.holds(14, n, 14)) << c.name;
    EXPECT_EQ(ahead.holds(14 + n, n, 14 + n), c.second) << c.name;
    EXPECT_EQ(ahead.holds(14 + 2 * n, n, 14 + 2 * n), c.third) << c.name;
    std::fclose(out);
  }
}

TEST(ChunkCopyAhead, CopiesNothingToAStreamThatIsNoFile) {
  attached_input a(smf(1, 480, {from_hex("00 FF 2F 00")}));
  chunk_copy_ahead ahead(a.in, nullptr, 1);
  // 12 is the true length of the chunk at 14, so the answer is false for want of an output stream,
  // not for a wrong range.
  EXPECT_FALSE(ahead.holds(14, 12, 14));
}
