// The listing's reader and its text: names of programs, notes and keys, and the text listing of
// small files, whose every line fits an 80-column terminal.
#include <gtest/gtest.h>

#include "common/columns.h"
#include "common/text.h"
#include "helpers.h"
#include "listing/names.h"
#include "listing/reader.h"
#include "listing/text_format.h"
#include "listing/text_listing.h"

using namespace tracksnip;

// The delta is 0, so the track ends at the tick of its last event and the end adds nothing to the
// length a listing shows.
static const bytes eot = from_hex("00 FF 2F 00");

// Builds one meta event with its delta and its data length both as variable-length numbers. The
// type needs the cast because braces refuse to narrow an int to unsigned char.
static bytes meta(uint32_t delta, int type, const std::string& data) {
  return vlq(delta) + bytes{0xFF, static_cast<unsigned char>(type)} + vlq(static_cast<uint32_t>(data.size())) +
         bytes(data.begin(), data.end());
}

static std::string text_of(const bytes& file) {
  memory_input m(file);
  messages texts;
  text_listing(read_listing(m.in, m.msg), texts);
  return texts.out_text;
}

TEST(Names, ProgramsNotesAndKeys) {
  EXPECT_EQ(note_name(60), "C4");
  EXPECT_EQ(note_name(61), "C#4");
  EXPECT_EQ(note_name(0), "C-1");
  EXPECT_EQ(note_name(127), "G9");
  EXPECT_EQ(program_name(0, 0), "Acoustic Grand Piano");
  EXPECT_EQ(program_name(15, 127), "Gunshot");
  // Channels count from 0 here, so 9 is the one users call channel 10, where the program number
  // does not choose an instrument name.
  EXPECT_EQ(program_name(9, 25), "drums");
  EXPECT_EQ(program_name(0, 128), std::nullopt);
  // The first argument counts sharps when positive and flats when negative, within 7 either way;
  // the flag picks the minor key. So 3 is A major or, as here with true, F# minor.
  EXPECT_EQ(key_name(-3, false), "Eb major");
  EXPECT_EQ(key_name(3, true), "F# minor");
  EXPECT_EQ(key_name(-7, true), "Ab minor");
  EXPECT_EQ(key_name(8, false), std::nullopt);
}

TEST(TextListing, ASmallFile) {
  // Tempo 0x07A120 is 500000 microseconds, or 120 BPM, and a 3/4 bar at 480 ticks is 1440 ticks.
  // Verse therefore falls at bar 2, and the end at 2880 ticks makes 2 bars and 3 seconds.
  bytes first = meta(0, 0x03, "Tempo\x01 Map") + from_hex("00 FF 58 04 03 02 18 08 00 FF 51 03 07 A1 20") +
                meta(0, 0x06, "Intro") + from_hex("00 FF 59 02 02 00") + meta(1440, 0x06, "Verse") + vlq(1440) +
                from_hex("FF 2F 00");
  // The deltas 85 50, 81 70 and 83 60 are 720, 240 and 480, so the notes start at 0, 720, 960 and
  // 1440: three in bar 1, which makes it the busiest and gives the @, and one in bar 2, shown as a
  // dash.
  bytes second = meta(0, 0x03, "Caf\xe9") + from_hex("00 C0 28 00 C1 00 00 90 3C 5A 85 50 91 3D 5A 81 70 92 30 5A") +
                 from_hex("83 60 99 24 5A 00 80 3C 00 8B 20 FF 2F 00");
  // The delta 0A puts the bad byte at tick 10. The note read before it still counts in the track's
  // row, and the error appears both there and under the warnings.
  bytes damaged = from_hex("00 90 40 5A 0A F4");
  EXPECT_EQ(text_of(smf(1, 480, {first, second, damaged})),
            "File     (from memory)\n"
            "Format   1, 3 tracks, 480 ticks per quarter note\n"
            "Length   0:03.000, 2880 ticks, 2 bars\n"
            "Tempo    120 BPM\n"
            "Meter    3/4 from bar 1\n"
            "Key      D major at 1:1\n"
            "Markers  1:1       0:00.000  Intro\n"
            "         2:1       0:01.500  Verse\n"
            "Lyrics   none\n"
            "\n"
            " Trk Name                Channels     Notes Low  High First      Last\n"
            "   1 Tempo? Map          -                0 -    -    -          -\n"
            "   2 Caf\xc3\xa9                1-3,10           4 C2   C#4  1:1        2:1\n"
            "      ch 1: Violin; ch 2: Acoustic Grand Piano\n"
            "   3 -                   1                1 E4   E4   1:1        1:1\n"
            "      error: unexpected byte: 0xf4 at tick 10\n"
            "\n"
            "Activity, one character per bar (busiest: 3 notes)\n"
            "      1\n"
            "   1 |  |\n"
            "   2 |@-|\n"
            "   3 |- |\n"
            "      (space: no note; . : - = + * # % @: more notes, @ the busiest)\n"
            "\n"
            "Warnings\n"
            "  track 3: unexpected byte: 0xf4 at tick 10\n");
}

TEST(TextListing, PositionsAndTimesAsTheDivisionGivesThem) {
  bytes notes = from_hex("00 90 3C 40 83 60 90 3E 40 81 70 90 40 40") + eot;  // ticks 0, 480, 720
  // Tick 720 is 1.5 quarter notes in, so it reads as beat 2.5 of bar 1, and as 0.75 seconds at the
  // assumed 120 BPM. In SMPTE time 25 * 40 = 1000 ticks make a second, hence 0.720. A division of
  // 0 gives neither, and the ticks stand alone.
  struct {
    int division;
    const char *length, *row;
  } cases[] = {
      {480, "Length   0:00.750, 720 ticks, 1 bar\n",
       "   1 -                   1                3 C4   E4   1:1        1:2.5\n"},
      {0xE728, "Length   0:00.720, 720 ticks (SMPTE time: no bars)\n",  // 25 frames of 40 ticks
       "   1 -                   1                3 C4   E4   0:00.000   0:00.720\n"},
      {0, "Length   720 ticks\n", "   1 -                   1                3 C4   E4   tick 0     tick 720\n"},
  };
  for (const auto& c : cases) {
    std::string text = text_of(smf(0, c.division, {notes}));
    EXPECT_NE(text.find(c.length), std::string::npos) << text;
    EXPECT_NE(text.find(c.row), std::string::npos) << text;
  }
}

// The denominator is given as a power of two, so 6 and 2 mean 6/4.
static bytes time_signature(uint32_t delta, int numerator, int power) {
  return vlq(delta) +
         bytes{0xFF, 0x58, 0x04, static_cast<unsigned char>(numerator), static_cast<unsigned char>(power), 0x18, 0x08};
}

// The line of a listing that starts with label.
static std::string line_of(const std::string& text, const std::string& label) {
  // The newline in front ties the label to the start of a line, which also means the first line of
  // a listing can't be found this way.
  size_t at = text.find("\n" + label);
  if (at == std::string::npos) return "";
  // The length runs from at + 1 through the closing newline, so the expected strings must end in
  // one too.
  return text.substr(at + 1, text.find('\n', at + 1) - at);
}

TEST(TextListing, OneItemPerChangeOfMeterOrTempo) {
  struct {
    const char* name;
    int division;
    // The deltas add up along the track. In the second case the signatures fall at 0, 100, 2980
    // and 4420: the one at 100 is no change of meter, yet it starts a new bar, so bar 2 runs from
    // 100 for 2880 ticks and 3/4 begins at bar 3.
    bytes first;
    // A tempo in BPM is 60000000 divided by the event's value: 600000 gives 100, 500000 gives 120
    // and 1000000 gives 60. Events that repeat the tempo in force are not counted, so five events
    // can make one change.
    const char *label, *line;
  } cases[] = {
      {"a meter stated again at a bar", 480, time_signature(0, 6, 2) + time_signature(2880, 6, 2) + eot, "Meter",
       "Meter    6/4 from bar 1\n"},
      {"a meter stated again inside a bar, then a new one", 480,
       time_signature(0, 6, 2) + time_signature(100, 6, 2) + time_signature(2880, 3, 2) + time_signature(1440, 3, 2) +
           eot,
       "Meter", "Meter    6/4 from bar 1, 3/4 from bar 3\n"},
      {"4/4 stated where it was only assumed", 480, time_signature(1920, 4, 2) + eot, "Meter",
       "Meter    4/4 from bar 1 (no time signature), 4/4 from bar 2\n"},
      {"a meter stated again without bars", 0xE728, time_signature(0, 3, 2) + time_signature(500, 3, 2) + eot, "Meter",
       "Meter    3/4 at 0:00.000\n"},
      {"equal tempos", 480, tempo_event(0, 500000) + tempo_event(480, 500000) + tempo_event(480, 500000) + eot, "Tempo",
       "Tempo    120 BPM\n"},
      {"one real change among equal tempos", 480,
       tempo_event(0, 600000) + tempo_event(480, 600000) + tempo_event(480, 500000) + tempo_event(480, 500000) +
           tempo_event(0, 500000) + eot,
       "Tempo", "Tempo    100 BPM, then 1 change, 100 to 120 BPM\n"},
      {"a tempo set back", 480, tempo_event(0, 500000) + tempo_event(480, 1000000) + tempo_event(480, 500000) + eot,
       "Tempo", "Tempo    120 BPM, then 2 changes, 60 to 120 BPM\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(line_of(text_of(smf(1, c.division, {c.first})), c.label), c.line) << c.name;
}

TEST(TextListing, LyricsAndKaraokeTexts) {
  // The texts starting with @ make this a karaoke track but are not counted themselves, which
  // leaves 3 words. With the one beside the header in the case's first track that makes 4.
  bytes karaoke_words = meta(0, 0x01, "@LENGL") + meta(0, 0x01, "@TA Song") + meta(10, 0x01, "\\Ma") +
                        meta(10, 0x01, "ry ") + meta(10, 0x01, "/had");
  struct {
    const char* name;
    std::vector<bytes> tracks;
    const char* line;
  } cases[] = {
      {"no words", {eot}, "Lyrics   none\n"},
      {"text events outside a karaoke track",
       {meta(0, 0x01, "a comment") + meta(0, 0x01, "another") + eot},
       "Lyrics   none\n"},
      {"lyric events of two tracks",
       {meta(0, 0x05, "La") + meta(10, 0x05, "la") + eot, meta(0, 0x03, "Voice") + meta(5, 0x05, "Oh") + eot},
       "Lyrics   3 lyric events, 0 karaoke texts\n"},
      {"a karaoke track, and a text in another track",
       {meta(0, 0x01, "@KMIDI KARAOKE FILE") + meta(0, 0x01, "Words") + eot, karaoke_words + eot,
        meta(0, 0x01, "a comment") + eot},
       "Lyrics   0 lyric events, 4 karaoke texts\n"},
      {"one of each, the word before the header line",
       {meta(0, 0x01, "Hey") + meta(0, 0x01, "@T Title") + meta(0, 0x05, "you") + eot},
       "Lyrics   1 lyric event, 1 karaoke text\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(line_of(text_of(smf(1, 480, c.tracks)), "Lyrics"), c.line) << c.name;
}

TEST(TerminalColumns, CombiningMarksNoneWideCharactersTwo) {
  struct {
    char32_t c;
    int columns;
  } cases[] = {
      {U'a', 1},          {U'\u00e9', 1},  // é, precomposed
      {U'\u0301', 0},     {U'\u0308', 0},  // combining acute and diaeresis
      {U'\u05b8', 0},     {U'\u0e31', 0},  // a Hebrew point, a Thai vowel sign
      {U'\u200b', 0},     {U'\u1160', 0},  // zero-width space, a Hangul vowel that joins
      {U'\u4e00', 2},     {U'\u3042', 2},  // a CJK ideograph, hiragana
      {U'\uac00', 2},     {U'\uff21', 2},  // a Hangul syllable, fullwidth A
      {U'\u3099', 0},     {U'\u303f', 1},  // a kana voicing mark, the half-width space among the wide
      {U'\U0001F600', 2}, {U'\U00020000', 2}, {U'\u00ff', 1}, {U'\u2603', 1},
  };
  for (const auto& c : cases) EXPECT_EQ(terminal_columns(c.c), c.columns) << std::hex << static_cast<unsigned>(c.c);
}

// The name column is 19 columns wide on a terminal, whatever the bytes of the name: a name that
// is wider is cut to 18 columns and "~".
TEST(TextListing, NamesArePaddedByTheirColumns) {
  struct {
    const char* name;  // the track name's bytes
    const char* shown;
    size_t columns;
  } cases[] = {
      {"Piano", "Piano", 5},
      {"Café crème", "Café crème", 10},                          // precomposed accents
      {"Cafe\u0301 cre\u0300me", "Cafe\u0301 cre\u0300me", 10},  // combining accents
      {"Caf\xe9", "Café", 4},                                    // not UTF-8: a Latin-1 byte
      {"日本の歌", "日本の歌", 8},
      {"한국 Ａ", "한국 Ａ", 7},                            // Hangul, fullwidth A
      {"日本語の歌の日本語の", "日本語の歌の日本語~", 19},  // 20 columns: cut
      {"a\u0308o\u0308u\u0308 aaaaaaaaaaaaaaa", "a\u0308o\u0308u\u0308 aaaaaaaaaaaaaaa",
       19},                                                 // combining diaereses, fitting
      {"aaaaaaaaaaaaaaaaaa日", "aaaaaaaaaaaaaaaaaa~", 19},  // a wide character past the 18th column
  };
  for (const auto& c : cases) {
    std::string row = line_of(text_of(smf(1, 480, {meta(0, 0x03, c.name) + eot})), "   1 ");
    EXPECT_EQ(row, std::string("   1 ") + c.shown + std::string(19 - c.columns, ' ') +
                       " -                0 -    -    -          -\n")
        << c.name;
  }
}

TEST(TextListing, EveryLineFitsEightyColumns) {
  std::string long_text(120, 'x');
  for (size_t i = 10; i < long_text.size(); i += 11) long_text[i] = ' ';
  std::string wide_text;  // 日本 a hundred times
  for (int i = 0; i < 100; i++) wide_text += "\xe6\x97\xa5\xe6\x9c\xac";
  bytes track = meta(0, 0x03, long_text) + meta(0, 0x06, long_text) + meta(0, 0x06, "\xe2\x99\xab" + long_text) +
                meta(0, 0x06, wide_text) + meta(0, 0x06, "x" + wide_text);
  for (int c = 0; c < 16; c += 2) {
    track = track + bytes{0x00, static_cast<unsigned char>(0xC0 | c), static_cast<unsigned char>(c)};
    track = track + bytes{0x00, static_cast<unsigned char>(0x90 | c), 60, 64};
  }
  for (int i = 0; i < 30; i++) track = track + vlq(5000) + from_hex("FF 58 04 03 02 18 08 00 FF 59 02 FD 01");
  std::string text = text_of(smf(1, 96, {track + eot, track + vlq(200000) + from_hex("90 3C 40") + eot}));
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    EXPECT_LE(columns(line), 80u) << line;
    at = end + 1;
  }
}
