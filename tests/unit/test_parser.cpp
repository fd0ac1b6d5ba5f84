// The event parser with the filter behind it: the bytes a track's events turn into, the
// interval's cuts, the message buffer and every failure of the event grammar.
#include <gtest/gtest.h>

#include "helpers.h"
#include "smf/event.h"

using namespace tracksnip;

// Feeds short hand-written track chunks to readtrack and checks the bytes left in the track
// buffer, the filter's clocks, the read position and the failures. A memory_input holds the chunk
// and is read through m.in, while a filter_bench carries the interval's bounds, the filter, the
// message buffer and the track buffer. Bounds and preset clocks have to be set before readtrack
// runs; the results are then taken from the same bench. Plain byte comparisons are rows of a table
// run through Parse, and checks on the reader or the clocks have tests of their own.
struct parse_case {
  const char* name;
  const char* events;   // the track chunk's data
  int32_t start, end;   // the interval
  const char* written;  // what readtrack leaves in the track buffer
};

// A bound of -1 is off. With start 480, 83 74 is 3 * 128 + 116 = 500, so that note-on stands 20
// ticks inside and is written with delta 14 (hex). The end is inclusive: with end 480 the event at
// 480 stays and the one at 481 goes. An unwritten event hands its delta on, so 20 and 30 (hex)
// become 50.
static const parse_case parse_cases[] = {
    {"running status", "00 90 3C 40 10 3E 40", -1, -1, "00 90 3C 40 10 90 3E 40"},
    {"one-byte kind under running status", "00 C5 07 00 08", -1, -1, "00 C5 07 00 C5 08"},
    {"empty meta", "00 FF 01 00", -1, -1, "00 FF 01 00"},
    {"escape event dropped, its delta kept", "00 F7 03 43 12 00 05 90 3C 40", -1, -1, "05 90 3C 40"},
    {"system exclusive", "00 F0 05 7E 7F 09 01 F7", -1, -1, "00 F0 05 7E 7F 09 01 F7"},
    {"empty system exclusive", "00 F0 00", -1, -1, "00 F0 00"},
    {"end cut after tick 480", "00 90 3C 40 83 60 80 3C 40 01 90 3E 40", -1, 480, "00 90 3C 40 83 60 80 3C 40"},
    {"no end cut at end 0", "00 90 3C 40 83 60 80 3C 40", -1, 0, "00 90 3C 40 83 60 80 3C 40"},
    {"set-up before the start stands at time 0", "00 C0 05 64 FF 51 03 07 A1 20 82 7C 90 3C 40 83 60 80 3C 40", 480, -1,
     "00 C0 05 00 FF 51 03 07 A1 20 00 90 3C 40 83 60 80 3C 40"},
    {"first event inside gets its distance from the start", "00 C0 05 00 FF 01 00 83 74 90 3C 40", 480, -1,
     "00 C0 05 00 FF 01 00 14 90 3C 40"},
    {"note-on before the start is dropped, its note-off kept", "64 90 3C 40 81 48 80 3C 40", 200, -1, "64 80 3C 40"},
    {"programs and pressure before the start kept, the rest dropped",
     "32 C0 05 00 D0 10 00 B0 07 64 00 A0 3C 10 00 E0 00 40", 200, -1, "00 C0 05 00 D0 10"},
    {"uncopied events' deltas add up", "10 FF 01 00 20 F7 00 30 90 3C 40", -1, -1, "10 FF 01 00 50 90 3C 40"},
    {"running status goes on after a meta event", "00 90 3C 40 00 FF 01 00 10 3E 40", -1, -1,
     "00 90 3C 40 00 FF 01 00 10 90 3E 40"},
    {"and after system exclusive and escape events", "00 C5 07 00 F0 01 F7 00 F7 00 00 08", -1, -1,
     "00 C5 07 00 F0 01 F7 00 C5 08"},
    {"pitch bend bytes in order", "00 E3 01 40", -1, -1, "00 E3 01 40"},
    {"velocity 0 note-on kept as such", "00 90 3C 00", -1, -1, "00 90 3C 00"},
    {"time signature", "00 FF 58 04 04 02 18 08", 960, -1, "00 FF 58 04 04 02 18 08"},
    {"key signature cut to two bytes", "00 FF 59 03 01 00 07", -1, -1, "00 FF 59 02 01 00"},
    {"sequence number", "00 FF 00 02 00 05", -1, -1, "00 FF 00 02 00 05"},
    {"short tempo padded with 00", "00 FF 51 01 07", -1, -1, "00 FF 51 03 07 00 00"},
    {"empty sequence number padded", "00 FF 00 00", -1, -1, "00 FF 00 02 00 00"},
    {"short SMPTE offset padded", "00 FF 54 02 01 02", -1, -1, "00 FF 54 05 01 02 00 00 00"},
    {"sequencer-specific", "00 FF 7F 02 41 42", -1, -1, "00 FF 7F 02 41 42"},
    {"the input's end-of-track is left to the copy loop", "00 90 3C 40 00 FF 2F 00", -1, -1, "00 90 3C 40"},
    {"tempo before the start at delta 0", "00 FF 51 03 07 A1 20", 960, -1, "00 FF 51 03 07 A1 20"},
};

class Parse : public testing::TestWithParam<parse_case> {};

TEST_P(Parse, WritesWhatTheFilterCopies) {
  const parse_case& c = GetParam();
  memory_input m(chunk("MTrk", from_hex(c.events)));
  filter_bench f;
  f.bounds = {c.start, c.end};
  // A result of -1 means there was no track to read, so the case stops here before the buffer is
  // compared.
  ASSERT_GE(f.filter.readtrack(m.in), 0);
  EXPECT_EQ(f.written(), c.written);
}

INSTANTIATE_TEST_SUITE_P(Events, Parse, testing::ValuesIn(parse_cases),
                         [](const testing::TestParamInfo<parse_case>& i) {
                           // GoogleTest takes only letters, digits and underscores in these names
                           // and needs them unique, so two rows must differ in more than
                           // punctuation. "empty meta" becomes empty_meta.
                           std::string n = i.param.name;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// An event has to be timed before it can be found too late: 83 61 is 481, one past the end. Both
// clocks therefore already stand at 481, while the status and two data bytes stay in the chunk.
TEST(Parser, EndCutLeavesTheCrossingEventUnread) {
  memory_input m(chunk("MTrk", from_hex("00 90 3C 40 83 61 80 3C 40")));
  filter_bench f;
  f.bounds.end_tick = 480;
  f.filter.readtrack(m.in);
  EXPECT_TRUE(f.filter.cut_ending());
  EXPECT_EQ(f.filter.Mf_currtime, 481);
  EXPECT_EQ(f.filter.max_currtime, 481);
  EXPECT_EQ(m.in.chunk_left(), 3);  // the event's three bytes after its delta
}

// The empty chunk has no event to move the clock, so the value seen is the one readtrack set at
// the beginning.
TEST(Parser, StartsTheOutputClockAtTheStart) {
  for (int32_t start : {480, 0, -1}) {
    memory_input m(chunk("MTrk", {}));
    filter_bench f;
    f.bounds.start_tick = start;
    f.filter.readtrack(m.in);
    EXPECT_EQ(f.filter.Mf_currcopytime, start > 0 ? start : 0);
  }
}

// An empty chunk still counts as a track and gives back max_currtime, preset to 7. An input with
// nothing left gives -1 and touches neither the clock nor the track buffer, so a caller can tell
// the two apart.
TEST(Parser, EmptyChunkAndMissingTrack) {
  {
    memory_input m(chunk("MTrk", {}));
    filter_bench f;
    f.filter.max_currtime = 7;
    EXPECT_EQ(f.filter.readtrack(m.in), 7);
    EXPECT_EQ(f.track.length(), 0u);
  }
  {
    memory_input m(bytes{});
    filter_bench f;
    f.filter.Mf_currtime = 5;
    EXPECT_EQ(f.filter.readtrack(m.in), -1);
    EXPECT_EQ(f.filter.Mf_currtime, 5);
    EXPECT_EQ(f.track.data(), nullptr);
  }
}

TEST(Parser, MetaRunningPastTheChunkIsGatheredInFull) {
  // The chunk claims 4 bytes, the meta event says 5 data bytes: they are read from behind it.
  memory_input m(chunk("MTrk", from_hex("00 FF 01 05 41 42 43 44 45"), 4));
  filter_bench f;
  f.filter.readtrack(m.in);
  EXPECT_EQ(f.written(), "00 FF 01 05 41 42 43 44 45");
  // Delta, FF, type and length use up the 4 claimed bytes, and the five data bytes take the count
  // from 0 to -5. A check for the chunk's end must therefore accept negative counts too.
  EXPECT_EQ(m.in.chunk_left(), -5);
}

// The 64-byte message comes first so that the buffer is already in use. The second one, 81 48 =
// 128 + 72 = 200 bytes, must replace it from byte 0 and not be appended to it.
TEST(Parser, LongMetaGrowsTheMessageBuffer) {
  bytes text(200, 'x');
  memory_input m(chunk("MTrk", from_hex("00 FF 01 40") + bytes(64, 'y') + from_hex("00 FF 01 81 48") + text));
  filter_bench f;
  f.filter.readtrack(m.in);
  EXPECT_EQ(f.msg.size(), 200u);
  EXPECT_EQ(bytes(f.msg.data(), f.msg.data() + 200), text);
}

// Delta times add up in 64 bits, past 2^31 ticks; a gap longer than the largest delta time
// (0x0FFFFFFF) is bridged by empty text events, each at most that far from the one before.
TEST(Parser, DeltaTimesAddUpPast32BitsAndLongGapsAreBridged) {
  std::string bridge = "FF FF FF 7F FF 01 00 ";
  std::string sixteen_bridges;
  for (int i = 0; i < 16; i++) sixteen_bridges += bridge;
  struct {
    const char* events;
    tick_count time;  // of the last event
    std::string written;
  } cases[] = {
      {"02 FF 01 00", 2, "02 FF 01 00"},
      {"FF FF FF 7F FF 01 00", 0x0FFFFFFF, "FF FF FF 7F FF 01 00"},
      {"81 80 80 80 00 FF 01 00", 0x10000000, bridge + "01 FF 01 00"},  // a five-byte delta
      // Two five-byte deltas of 2^31 - 1 on escape events (not written), and 2 ticks: 2^32.
      {"87 FF FF FF 7F F7 00 87 FF FF FF 7F F7 00 02 FF 01 00", 4294967296, sixteen_bridges + "10 FF 01 00"},
      // A five-byte delta keeps its low 32 bits, 2^32 - 2, as a count forward: the clock never
      // runs back.
      {"00 FF 01 00 8F FF FF FF 7E F7 00 02 FF 01 00", 4294967296, "00 FF 01 00 " + sixteen_bridges + "10 FF 01 00"},
  };
  for (const auto& c : cases) {
    memory_input m(chunk("MTrk", from_hex(c.events)));
    filter_bench f;
    f.filter.readtrack(m.in);
    EXPECT_EQ(f.filter.Mf_currtime, c.time) << c.events;
    EXPECT_EQ(f.written(), c.written) << c.events;
  }
}

struct failure_case {
  const char* events;
  ended error;
};

// Offsets count from the start of the input, so the chunk's data begin at 8. A stray data byte or
// a bad status is reported at its own place, and premature EOF at the input's end: 8 + 3 = 11 for
// "00 90 3C". Meta and system exclusive events set no running status.
TEST(Parser, Failures) {
  const failure_case cases[] = {
      {"3C 40", {"unexpected running status", 9}},
      {"00 FF 03 00 00 40", {"unexpected running status", 13}},  // no status before the meta
      {"00 F0 00 00 40", {"unexpected running status", 12}},
      {"00 F1 00", {"unexpected byte: 0xf1", 9}},
      {"00 FE", {"unexpected byte: 0xfe", 9}},
      {"00 90 3C", {"premature EOF", 11}},
      {"00 FF 01 05 41", {"premature EOF", 13}},
  };
  for (const failure_case& c : cases) {
    memory_input m(chunk("MTrk", from_hex(c.events)));
    filter_bench f;
    EXPECT_EQ(fatal_message([&] { f.filter.readtrack(m.in); }), c.error) << c.events;
  }
  memory_input m(bytes{'M', 'T', 'r', 'x'});
  filter_bench f;
  EXPECT_EQ(fatal_message([&] { f.filter.readtrack(m.in); }), (ended{"expecting MTrk", 3}));
}

TEST(Parser, ForgedLengthsCostNoMemory) {
  // A meta event claiming 0x7FFFFFFF data bytes in a tiny input ends with premature EOF
  // after gathering what is there.
  memory_input m(chunk("MTrk", from_hex("00 FF 01 87 FF FF FF 7F 41 42"), 0xFFFFFFF0));
  filter_bench f;
  EXPECT_EQ(fatal_message([&] { f.filter.readtrack(m.in); }), (ended{"premature EOF", 18}));
  // The buffer may grow only with bytes that really arrived, two here; reserving the claimed
  // length up front would take about 2 GiB.
  EXPECT_LE(f.msg.capacity(), 256u);
}
