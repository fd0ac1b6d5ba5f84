// The container primitives: variable-length quantities, big-endian words, tags, the header,
// the track buffer and the header writer.
#include <gtest/gtest.h>

#include "common/state.h"
#include "helpers.h"
#include "smf/input.h"
#include "smf/output.h"
#include "smf/trackbuf.h"

struct vlq_case {
  const char* hex;
  int32_t value;
};

TEST(Container, ReadsVariableLengthQuantities) {
  const vlq_case cases[] = {{"00", 0},           {"7F", 127},
                            {"81 00", 128},      {"81 48", 200},
                            {"81 80 00", 16384}, {"FF FF FF 7F", 0x0FFFFFFF},
                            {"81 80 80 80 00", 0x10000000},
                            // five bytes whose value needs bit 31: wraps, no undefined behaviour
                            {"8F FF FF FF 7F", -1}};
  for (const vlq_case& c : cases) {
    memory_input in(from_hex(c.hex));
    Mf_toberead = 100;
    EXPECT_EQ(readvarinum(), c.value) << c.hex;
    EXPECT_EQ(Mf_toberead, 100 - static_cast<int64_t>(from_hex(c.hex).size())) << c.hex;
  }
}

TEST(Container, WritesVariableLengthQuantities) {
  const vlq_case cases[] = {{"00", 0},           {"7F", 127},          {"81 00", 128},
                            {"81 48", 200},      {"81 80 00", 16384}, {"FF FF FF 7F", 0x0FFFFFFF}};
  for (const vlq_case& c : cases) {
    reset_run_state();
    WriteVarLen(static_cast<uint32_t>(c.value));
    EXPECT_EQ(to_hex(trackdata_bytes()), c.hex);
  }
  reset_run_state();
}

TEST(Container, ReadsBigEndianWordsUnsigned) {
  memory_input in(from_hex("E7 28 80 00 00 00"));
  EXPECT_EQ(read16bit(), 0xE728);
  EXPECT_EQ(read32bit(), 0x80000000u);  // a length with bit 31 set is large, not negative
}

TEST(Container, PrematureEndInsideAChunkIsFatal) {
  memory_input in(from_hex("00"));
  EXPECT_EQ(fatal_message([] { read16bit(); }), "Error: premature EOF\n");
}

TEST(Container, ChunkTags) {
  {
    memory_input in(bytes{'M', 'T', 'r', 'k'});
    EXPECT_EQ(readmt("MTrk"), 'k');
  }
  {
    memory_input in(bytes{'M', 'T', 'h'});  // ends inside the tag: a normal end
    EXPECT_EQ(readmt("MThd"), -1);
  }
  for (const char* wrong : {"MTRk", "mTrk", "XTrk", "MTrj"}) {
    memory_input in(bytes(wrong, wrong + 4));
    EXPECT_EQ(fatal_message([] { readmt("MTrk"); }), "Error: expecting MTrk\n") << wrong;
  }
}

TEST(Container, HeaderOfAnyLength) {
  {
    memory_input in(header(1, 3, 480) + bytes{'M'});
    readheader();
    EXPECT_EQ(format, 1);
    EXPECT_EQ(ntrks, 3);
    EXPECT_EQ(division, 480);
    EXPECT_EQ(in_getc(), 'M');
  }
  {
    memory_input in(chunk("MThd", from_hex("00 00 00 01 01 E0 AA BB CC DD")) + bytes{'M'});
    readheader();
    EXPECT_EQ(ntrks, 1);
    EXPECT_EQ(in_getc(), 'M');  // the four extra bytes were skipped
  }
  {
    memory_input in(bytes{});
    readheader();
    EXPECT_EQ(format + ntrks + division, 0);
  }
  {
    memory_input in(chunk("MThd", from_hex("00 00 00")));
    EXPECT_EQ(fatal_message([] { readheader(); }), "Error: premature EOF\n");
  }
}

TEST(Container, HeaderChunkBytes) {
  reset_run_state();
  char* buffer = nullptr;
  size_t size = 0;
  fp = open_memstream(&buffer, &size);
  mf_write_header_chunk(1, 3, 480);
  mf_write_header_chunk(0, 1, 0xE728);  // an SMPTE division word passes unchanged
  std::fclose(fp);
  EXPECT_EQ(to_hex(bytes(buffer, buffer + size)),
            "4D 54 68 64 00 00 00 06 00 01 00 03 01 E0 4D 54 68 64 00 00 00 06 00 00 00 01 E7 28");
  std::free(buffer);
  reset_run_state();
}

TEST(Container, TrackBufferGrowsAndIsBoundedByTheInput) {
  // A chunk claiming 0xFFFFFFF0 bytes in a small input gets a buffer the input can fill.
  memory_input in(bytes(100, 0));
  Mf_toberead = 0xFFFFFFF0;
  alloc_trackdata();
  EXPECT_LE(trackdata_size, 150u);
  for (int i = 0; i < 10000; i++) eputc(i);
  ASSERT_EQ(trackdata_length, 10000u);
  EXPECT_EQ(trackdata[9999], 9999 & 0xff);
}
