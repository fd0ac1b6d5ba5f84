// The container primitives: variable-length quantities, big-endian words, tags, the header,
// the track buffer and the header writer.
#include <gtest/gtest.h>

#include "helpers.h"
#include "smf/header.h"
#include "smf/input.h"
#include "smf/output.h"
#include "smf/trackbuf.h"

using namespace tracksnip;

struct vlq_case {
  const char* hex;
  int32_t value;
};

TEST(Container, ReadsVariableLengthQuantities) {
  const vlq_case cases[] = {{"00", 0},
                            {"7F", 127},
                            {"81 00", 128},
                            {"81 48", 200},
                            {"81 80 00", 16384},
                            {"FF FF FF 7F", 0x0FFFFFFF},
                            {"81 80 80 80 00", 0x10000000},
                            // five bytes whose value needs bit 31: wraps, no undefined behaviour
                            {"8F FF FF FF 7F", -1}};
  for (const vlq_case& c : cases) {
    memory_input m(from_hex(c.hex));
    m.in.enter_chunk(100);
    EXPECT_EQ(m.in.readvarinum(), c.value) << c.hex;
    EXPECT_EQ(m.in.chunk_left(), 100 - static_cast<int64_t>(from_hex(c.hex).size())) << c.hex;
  }
}

TEST(Container, WritesVariableLengthQuantities) {
  const vlq_case cases[] = {{"00", 0},      {"7F", 127},         {"81 00", 128},
                            {"81 48", 200}, {"81 80 00", 16384}, {"FF FF FF 7F", 0x0FFFFFFF}};
  for (const vlq_case& c : cases) {
    track_buffer t;
    t.WriteVarLen(static_cast<uint32_t>(c.value));
    EXPECT_EQ(to_hex(bytes(t.data(), t.data() + t.length())), c.hex);
  }
}

TEST(Container, ReadsBigEndianWordsUnsigned) {
  memory_input m(from_hex("E7 28 80 00 00 00"));
  EXPECT_EQ(m.in.read16bit(), 0xE728);
  EXPECT_EQ(m.in.read32bit(), 0x80000000u);  // a length with bit 31 set is large, not negative
}

TEST(Container, PrematureEndInsideAChunkIsFatal) {
  memory_input m(from_hex("00"));
  EXPECT_EQ(fatal_message([&] { m.in.read16bit(); }), (ended{"premature EOF", 1}));  // at the input's end
}

TEST(Container, ChunkTags) {
  {
    memory_input m(bytes{'M', 'T', 'r', 'k'});
    EXPECT_EQ(m.in.read_chunk_tag("MTrk"), 'k');
  }
  {
    memory_input m(bytes{'M', 'T', 'h'});  // ends inside the tag: a normal end
    EXPECT_EQ(m.in.read_chunk_tag("MThd"), -1);
  }
  // The error stands at the first byte that differs.
  for (auto [wrong, at] : {std::pair{"MTRk", 2}, {"mTrk", 0}, {"XTrk", 0}, {"MTrj", 3}}) {
    memory_input m(bytes(wrong, wrong + 4));
    EXPECT_EQ(fatal_message([&] { m.in.read_chunk_tag("MTrk"); }), (ended{"expecting MTrk", at})) << wrong;
  }
}

TEST(Container, HeaderOfAnyLength) {
  {
    memory_input m(header(1, 3, 480) + bytes{'M'});
    smf_header h = readheader(m.in);
    EXPECT_EQ(h.format, 1);
    EXPECT_EQ(h.ntrks, 3);
    EXPECT_EQ(h.division, 480);
    EXPECT_EQ(m.in.getc(), 'M');
  }
  {
    memory_input m(chunk("MThd", from_hex("00 00 00 01 01 E0 AA BB CC DD")) + bytes{'M'});
    EXPECT_EQ(readheader(m.in).ntrks, 1);
    EXPECT_EQ(m.in.getc(), 'M');  // the four extra bytes were skipped
  }
  for (bytes nothing : {bytes{}, bytes{'M', 'T', 'h'}}) {  // no MIDI file at all, the error at its end
    memory_input m(nothing);
    EXPECT_EQ(fatal_message([&] { readheader(m.in); }),
              (ended{"expecting MThd", static_cast<int64_t>(nothing.size())}));
  }
  {
    memory_input m(chunk("MThd", from_hex("00 00 00")));
    EXPECT_EQ(fatal_message([&] { readheader(m.in); }), (ended{"premature EOF", 11}));
  }
}

TEST(Container, HeaderChunkBytes) {
  std::vector<uint8_t> written;
  byte_sink out(written);
  mf_write_header_chunk(out, 1, 3, 480);
  mf_write_header_chunk(out, 0, 1, 0xE728);  // an SMPTE division word passes unchanged
  EXPECT_EQ(to_hex(bytes(written.begin(), written.end())),
            "4D 54 68 64 00 00 00 06 00 01 00 03 01 E0 4D 54 68 64 00 00 00 06 00 00 00 01 E7 28");
}

TEST(Container, TrackBufferGrowsAndIsBoundedByTheInput) {
  // A chunk claiming 0xFFFFFFF0 bytes in a small input gets a buffer the input can fill.
  track_buffer t;
  t.alloc_trackdata(0xFFFFFFF0, 100);
  EXPECT_LE(t.room(), 150u);
  for (int i = 0; i < 10000; i++) t.put_byte(i);
  ASSERT_EQ(t.length(), 10000u);
  EXPECT_EQ(t.data()[9999], 9999 & 0xff);
}

TEST(Container, MemoryInputIsServedInWindowsAndSeeks) {
  bytes data(200000);
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<unsigned char>(i * 7);
  memory_input m(data);
  std::vector<unsigned char> got(data.size());
  EXPECT_EQ(m.in.read_block(got.data(), got.size()), data.size());
  EXPECT_EQ(bytes(got.begin(), got.end()), data);
  EXPECT_EQ(m.in.getc(), -1);
  ASSERT_TRUE(m.in.seek(70000));
  EXPECT_EQ(m.in.getc(), data[70000]);
  EXPECT_EQ(m.in.position(), 70001);
  EXPECT_FALSE(m.in.seek(200001));
}
