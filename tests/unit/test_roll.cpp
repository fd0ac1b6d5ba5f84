// The piano roll: a track's notes in its time cells as they widen, the texts of the SVG, and the
// roll read on threads being the roll of one reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers.h"
#include "roll/note_cells.h"
#include "roll/svg_text.h"
#include "tracksnip/tracksnip.h"

using namespace tracksnip;

namespace {

// A channel message at a tick, as the listing's reader hands it on.
struct message {
  int32_t tick;
  int status, c1, c2;
};

// A key's cells as a text, a digit (the channel from 1, in hex) or "." for each cell.
std::string cells_text(const note_cells& cells, lane l, int key) {
  std::string text;
  for (uint8_t c : cells.row(l, key)) text += c == 0 ? '.' : "0123456789ABCDEFG"[c];
  return text;
}

}  // namespace

TEST(Roll, NotesFillTheCellsTheyLastThrough) {
  struct {
    const char* what;
    std::vector<message> messages;
    int32_t end;  // the track's end, where the notes still sounding stop
    lane l;
    int key;
    const char* cells;
    int64_t cell_ticks;
  } cases[] = {
      {"a note from its on to its off", {{2, 0x90, 60, 64}, {5, 0x80, 60, 0}}, 8, lane::pitched, 60, "..111...", 1},
      {"a velocity of 0 is an off", {{1, 0x92, 60, 64}, {3, 0x92, 60, 0}}, 8, lane::pitched, 60, ".33.....", 1},
      {"an off on another channel ends nothing",
       {{1, 0x90, 60, 64}, {3, 0x81, 60, 0}},
       5,
       lane::pitched,
       60,
       ".1111...",
       1},
      {"struck again, the first ends at the second, whose off ends it",
       {{0, 0x90, 60, 64}, {4, 0x90, 60, 64}, {5, 0x80, 60, 0}, {7, 0x80, 60, 0}},
       8,
       lane::pitched,
       60,
       "11111...",
       1},
      {"of overlapping notes, the one that ends later is drawn",
       {{0, 0x90, 60, 64}, {2, 0x91, 60, 64}, {4, 0x80, 60, 0}, {6, 0x81, 60, 0}},
       8,
       lane::pitched,
       60,
       "112222..",
       1},
      {"and again",
       {{0, 0x90, 60, 64}, {2, 0x91, 60, 64}, {3, 0x81, 60, 0}, {5, 0x80, 60, 0}},
       8,
       lane::pitched,
       60,
       "11111...",
       1},
      {"a note of no length takes its tick's cell",
       {{3, 0x90, 61, 64}, {3, 0x80, 61, 0}},
       8,
       lane::pitched,
       61,
       "...1....",
       1},
      {"still sounding at the end", {{5, 0x90, 62, 64}}, 8, lane::pitched, 62, ".....111", 1},
      {"drums take the cell they are struck in",
       {{1, 0x99, 36, 100}, {6, 0x89, 36, 0}},
       8,
       lane::drums,
       36,
       ".A......",
       1},
      {"drums are not in the pitched lane", {{1, 0x99, 36, 100}}, 8, lane::pitched, 36, "", 1},
      {"a key no note struck has no cells", {{1, 0x90, 60, 64}}, 8, lane::pitched, 59, "", 1},
      // Past the eighth cell, pairs merge into cells twice as wide, the later's channel kept.
      {"the cells widen to hold the time",
       {{0, 0x90, 60, 64}, {1, 0x80, 60, 0}, {9, 0x91, 60, 64}, {11, 0x81, 60, 0}},
       16,
       lane::pitched,
       60,
       "1...22..",
       2},
      {"twice",
       {{1, 0x90, 60, 64}, {2, 0x80, 60, 0}, {2, 0x92, 60, 64}, {4, 0x82, 60, 0}, {30, 0x90, 60, 64}},
       30,
       lane::pitched,
       60,
       "3......1",
       4},
      {"the later note wins a merged cell",
       {{0, 0x90, 60, 64}, {1, 0x80, 60, 0}, {1, 0x91, 60, 64}, {2, 0x81, 60, 0}, {8, 0x99, 40, 1}},
       8,
       lane::pitched,
       60,
       "2.......",
       2},
  };
  for (const auto& c : cases) {
    note_cells cells(8);
    for (const message& m : c.messages) cells.chanmessage(m.tick, m.status, m.c1, m.c2);
    cells.close(c.end);
    EXPECT_EQ(cells_text(cells, c.l, c.key), c.cells) << c.what;
    EXPECT_EQ(cells.cell_ticks(), c.cell_ticks) << c.what;
  }
}

TEST(Roll, AFreshReadingForgetsTheNotesBefore) {
  note_cells cells(8);
  cells.chanmessage(0, 0x90, 60, 64);
  cells.chanmessage(20, 0x99, 36, 64);
  cells.clear();
  cells.chanmessage(1, 0x90, 61, 64);
  cells.chanmessage(2, 0x80, 61, 64);
  cells.close(30);  // the note of the reading before is not still sounding
  EXPECT_EQ(cells_text(cells, lane::pitched, 60), "");
  EXPECT_EQ(cells_text(cells, lane::drums, 36), "");
  EXPECT_EQ(cells_text(cells, lane::pitched, 61), ".1......");
  EXPECT_EQ(cells.cell_ticks(), 1);
}

// A data byte with its high bit set, which the reader passes on with a warning, names no key.
TEST(Roll, NoKeyAbove127) {
  note_cells cells(8);
  for (const message& m : std::vector<message>{{0, 0x90, 0xC8, 64}, {1, 0x99, 0x80, 64}, {2, 0x80, 0xC8, 0}})
    cells.chanmessage(m.tick, m.status, m.c1, m.c2);
  cells.close(8);
  for (int key = 0; key < key_count; key++) {
    EXPECT_EQ(cells_text(cells, lane::pitched, key), "") << key;
    EXPECT_EQ(cells_text(cells, lane::drums, key), "") << key;
  }
}

TEST(Roll, SvgTexts) {
  EXPECT_EQ(svg_text("a<b>&\"c\"", 20), "a&lt;b&gt;&amp;&quot;c&quot;");
  EXPECT_EQ(svg_text("\x01tab\tend", 20), "?tab?end");  // no control character reaches the file
  EXPECT_EQ(svg_text("caf\xE9", 20), "caf\xC3\xA9");    // Latin-1 as UTF-8
  EXPECT_EQ(svg_text("abcdefghij", 5), "abcd~");
  struct {
    int64_t tenths;
    const char* text;
  } lengths[] = {{0, "0"}, {5, "0.5"}, {120, "12"}, {125, "12.5"}, {-5, "-0.5"}, {-125, "-12.5"}};
  for (const auto& l : lengths) EXPECT_EQ(tenths(l.tenths), l.text) << l.tenths;
}

// A file of more than a MiB, its tracks read on threads, is drawn as a reading from memory draws
// it, in one reading: whole, with a track that cannot be read to its end (whose reading on a
// thread does not count, so that the tracks from it on are read again), and cut short.
TEST(Roll, ARollReadOnThreadsIsTheRollOfOneReading) {
  static const bytes eot = from_hex("00 FF 2F 00");
  auto notes = [](int channel, int count, int spread) {
    bytes b;
    for (int i = 0; i < count; i++) {
      auto key = static_cast<unsigned char>(30 + (i * 7) % spread);
      b.insert(b.end(), {0x00, static_cast<unsigned char>(0x90 | channel), key, 0x40, 0x60,
                         static_cast<unsigned char>(0x80 | channel), key, 0x00});
    }
    return b;
  };
  bytes tempo = from_hex("00 FF 51 03 07 A1 20 00 FF 58 04 03 02 18 08") + eot;
  bytes broken = notes(1, 60000, 40);
  broken.insert(broken.begin() + 8 * 30000, {0x00, 0xF4});
  std::vector<bytes> tracks = {tempo, notes(0, 60000, 50), broken + eot, notes(9, 40000, 12) + eot,
                               notes(2, 50000, 60) + eot};
  bytes whole = smf(1, 480, tracks);
  bytes cut_short = whole;
  cut_short.resize(cut_short.size() - 1000);
  options cut;  // track 2 and channels 1 and 10 from tick 9600: its interval shaded, the rest greyed
  cut.tracks = {2};
  cut.channels = {1, 10};
  cut.start = bound{bound::ticks{9600}};
  for (const auto& [name, input] : {std::pair{"whole", whole}, {"cut short", cut_short}}) {
    ASSERT_GT(input.size(), size_t{1} << 20);
    temp_file file(input);
    for (const options& o : {options{}, cut}) {
      result from_file = roll_file(o, file.path, 1600);
      result in_memory = roll(o, input, 1600);
      EXPECT_EQ(from_file.out_text, in_memory.out_text) << name;
      EXPECT_EQ(from_file.warnings, in_memory.warnings) << name;
      EXPECT_EQ(from_file.status, 1) << name;
      EXPECT_NE(in_memory.out_text.find("<path class=\"notes\""), std::string::npos) << name;
    }
  }
}

TEST(Roll, AWidthOutOfRangeIsAnError) {
  bytes file = smf(0, 96, {from_hex("00 90 3C 40 60 80 3C 00 00 FF 2F 00")});
  for (int width : {399, 10001, -1}) {
    result r = roll(options{}, file, width);
    ASSERT_TRUE(r.error) << width;
    EXPECT_EQ(r.error->message, "a piano roll is 400 to 10000 pixels wide, not " + std::to_string(width));
    EXPECT_EQ(r.out_text, "");
  }
  EXPECT_EQ(roll(options{}, file, 400).status, 0);
  EXPECT_EQ(roll(options{}, file, 10000).status, 0);
}
