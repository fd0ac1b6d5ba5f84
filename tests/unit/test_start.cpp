// The state at the interval's start: the meta events carried to it, what -chase carries of the
// controllers, bends and key pressures before it, the held notes -restrike strikes again. One
// track, division 480, cut from tick 480, unless a test says otherwise.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "helpers.h"

static const bytes eot = from_hex("00 FF 2F 00");

// The only track of the cut of a format 0 file holding events and an end-of-track.
static std::string cut_track(const std::vector<std::string>& options, const std::string& events) {
  run_result r = run_tracksnip(options, smf(0, 480, {from_hex(events) + eot}));
  EXPECT_EQ(r.status, 0) << r.err;
  return r.status == 0 ? to_hex(tracks_of(r.output)[0]) : "";
}

// The meta events before the start that set the song up are carried to it; lyrics, markers,
// cue points and texts after tick 0 tell of a time the cut does not hold and are left out. Each
// case's events reach tick 240; at the start a lyric and a marker, inside, are kept.
TEST(SetUp, TimedTextIsNotCarriedToTheStart) {
  const std::string at_start = "81 70 FF 05 01 5A 00 FF 06 01 5B 00 90 3C 40 83 60 80 3C 00";
  const std::string at_start_out = "00 FF 05 01 5A 00 FF 06 01 5B 00 90 3C 40 83 60 80 3C 00";
  struct {
    const char* rule;
    std::string before, kept;
  } cases[] = {
      {"a text at tick 0, not one after it", "00 FF 01 01 41 81 70 FF 01 01 42", "00 FF 01 01 41"},
      {"no lyric, marker or cue point, at tick 0 or after it",
       "00 FF 05 01 41 00 FF 06 01 42 00 FF 07 01 43 81 70 FF 05 01 44 00 FF 06 01 45 00 FF 07 01 46", ""},
      {"names, copyright, prefixes, port and sequencer-specific events at any tick",
       "00 FF 03 01 41 81 70 FF 03 01 42 00 FF 04 01 43 00 FF 02 01 44 00 FF 20 01 01 00 FF 21 01 02 00 FF 7F 02 00 41",
       "00 FF 03 01 41 00 FF 03 01 42 00 FF 04 01 43 00 FF 02 01 44 00 FF 20 01 01 00 FF 21 01 02 00 FF 7F 02 00 41"},
      {"tempo, meter, key and SMPTE offset at any tick",
       "00 FF 01 01 41 81 70 FF 51 03 07 A1 20 00 FF 58 04 03 02 18 08 00 FF 59 02 01 00 00 FF 54 05 60 00 00 00 00",
       "00 FF 01 01 41 00 FF 51 03 07 A1 20 00 FF 58 04 03 02 18 08 00 FF 59 02 01 00 00 FF 54 05 60 00 00 00 00"},
      {"in their order among the other set-up events",
       "00 FF 05 01 41 00 C0 05 81 70 FF 06 01 42 00 F0 01 F7 00 FF 01 01 43 00 FF 03 01 44",
       "00 C0 05 00 F0 01 F7 00 FF 03 01 44"},
  };
  for (const auto& c : cases) {
    // The track ends where the input's end stood (tick 960), or at the end bound.
    std::string want = (c.kept.empty() ? "" : c.kept + " ") + at_start_out + " 00 FF 2F 00";
    EXPECT_EQ(cut_track({"-from", "480"}, c.before + " " + at_start), want) << c.rule;
    EXPECT_EQ(cut_track({"-chase", "-restrike", "-from", "480"}, c.before + " " + at_start), want) << c.rule;
    // Without a start every event stays at its time.
    EXPECT_EQ(cut_track({"-to", "2000"}, c.before + " " + at_start), c.before + " " + at_start + " 88 10 FF 2F 00")
        << c.rule;
  }
}

// The first track that a track list keeps for its tempo map follows the rule too, and so does
// each piece of a split, which is the cut with its bounds: a marker and a lyric every 480 ticks.
TEST(SetUp, TimedTextOfTheTempoTrackAndOfEachPiece) {
  bytes conductor = from_hex("00 FF 51 03 07 A1 20");
  for (int i = 0; i < 4; i++)
    conductor = conductor + from_hex(i == 0 ? "00" : "83 60") + from_hex("FF 06 01") +
                bytes{static_cast<unsigned char>('A' + i)} + from_hex("00 FF 05 01") +
                bytes{static_cast<unsigned char>('a' + i)};
  bytes song = smf(1, 480, {conductor + eot, from_hex("00 90 3C 40 8E 00 80 3C 00") + eot});
  const std::string from_960 =
      "00 FF 51 03 07 A1 20 00 FF 06 01 43 00 FF 05 01 63 83 60 FF 06 01 44 00 FF 05 01 64 00 FF 2F 00";
  run_result r = run_tracksnip({"-trks", "2", "-from", "960"}, song);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(to_hex(tracks_of(r.output)[0]), from_960);
  temp_file in(song);
  r = run_args({"tracksnip", "-every", "960ticks", in.path, in.dir + "/p-%d.mid"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> bounds[] = {{"-from", "0", "-to", "960"}, {"-from", "960"}};
  for (int k = 1; k <= 2; k++) {
    std::ifstream f(in.dir + "/p-" + std::to_string(k) + ".mid", std::ios::binary);
    bytes piece(std::istreambuf_iterator<char>(f), {});
    EXPECT_EQ(piece, run_tracksnip(bounds[k - 1], song).output) << k;
    if (k == 2) {
      EXPECT_EQ(to_hex(tracks_of(piece)[0]), from_960);
    }
  }
}

TEST(Chase, OnlyWhatStillHoldsAtTheStart) {
  // Set-up events at tick 0, then a note at 960-1440 that the cut keeps at 480-960.
  const std::string later = "87 40 90 48 40 83 60 80 48 00";
  const std::string later_out = "83 60 90 48 40 83 60 80 48 00";
  struct {
    const char* rule;
    std::string before, kept;
    std::string closing = "";  // note-offs of notes held to the track's end
  } cases[] = {
      {"the last of two volume changes", "00 B0 07 64 00 B0 07 50", "00 B0 07 50"},
      {"per channel, in their order", "00 B0 07 64 00 B1 07 50 00 B0 07 40", "00 B1 07 50 00 B0 07 40"},
      {"a parameter number and data entry sequence whole",
       "00 B0 65 00 00 B0 64 00 00 B0 06 0C 00 B0 26 00 00 B0 65 7F 00 B0 64 7F",
       "00 B0 65 00 00 B0 64 00 00 B0 06 0C 00 B0 26 00 00 B0 65 7F 00 B0 64 7F"},
      {"reset-all-controllers drops what it resets on its channel",
       "00 B0 07 64 00 B0 40 7F 00 E0 00 50 00 B1 07 20 00 90 3C 40 00 A0 3C 10 00 B0 79 00 00 B0 0A 40",
       "00 B0 07 64 00 B1 07 20 00 B0 79 00 00 B0 0A 40", "00 80 3C 00"},
      {"reset-all-controllers leaves bank, parameters, program and channel pressure",
       "00 B0 00 01 00 C0 05 00 B0 65 00 00 B0 64 00 00 B0 06 0C 00 D0 40 00 B0 79 00",
       "00 B0 00 01 00 C0 05 00 B0 65 00 00 B0 64 00 00 B0 06 0C 00 D0 40 00 B0 79 00"},
      {"the last of each channel-mode message", "00 B0 79 00 00 B0 7B 00 00 B0 7E 01 00 B0 79 00 00 B0 7B 00",
       "00 B0 7E 01 00 B0 79 00 00 B0 7B 00"},
      {"a bank select before a program change stays with it",
       "00 B0 00 01 00 B0 20 02 00 C0 05 00 B0 00 03 00 B0 00 04", "00 B0 00 01 00 B0 20 02 00 C0 05 00 B0 00 04"},
      {"a bank select superseded before the program change", "00 B0 00 01 00 B0 00 02 00 C0 05",
       "00 B0 00 02 00 C0 05"},
      {"the last pitch bend", "00 E0 00 50 00 E0 7F 7F", "00 E0 7F 7F"},
      {"the sustain pedal down at the start", "00 B0 40 00 00 B0 40 7F", "00 B0 40 7F"},
      {"the last key pressure of a held note", "00 90 3C 40 00 A0 3C 10 00 A0 3E 30 00 A0 3C 20", "00 A0 3C 20",
       "00 80 3C 00"},
      {"no key pressure of an earlier note of the key", "00 90 3C 40 00 A0 3C 10 00 80 3C 00 00 90 3C 40", "",
       "00 80 3C 00"},
      {"no key pressure of a key released before the start", "00 90 3C 40 00 A0 3C 10 00 80 3C 00", ""},
  };
  for (const auto& c : cases) {
    std::string want = c.kept.empty() ? later_out : c.kept + " " + later_out;
    if (!c.closing.empty()) want += " " + c.closing;
    EXPECT_EQ(cut_track({"-chase", "-from", "480"}, c.before + " " + later), want + " 00 FF 2F 00") << c.rule;
  }
  // Without -chase they are dropped; in a track that ends before the start they are kept too.
  EXPECT_EQ(cut_track({"-from", "480"}, "00 B0 07 64 " + later), later_out + " 00 FF 2F 00");
  EXPECT_EQ(cut_track({"-chase", "-from", "480"}, "00 B0 07 64 00 B0 07 50"), "00 B0 07 50 00 FF 2F 00");
}

// A reset-all-controllers resets modulation, expression, the pedals 64 to 67, the parameter
// number, the pitch bend and the key pressures, and nothing else: what it resets is no longer
// carried, what it leaves is. Each case on channel 1 before a note at 960.
TEST(Chase, AResetAllControllersDropsOnlyWhatItResets) {
  const std::string later = "87 40 90 48 40 83 60 80 48 00";
  const std::string later_out = "83 60 90 48 40 83 60 80 48 00";
  struct {
    const char* rule;
    std::string before, kept;
  } cases[] = {
      {"volume, pan, effects depths, bank and the other controllers stay",
       "00 B0 07 64 00 B0 0A 20 00 B0 5B 40 00 B0 5D 10 00 B0 00 01 00 B0 20 02 00 B0 47 30 00 B0 44 7F 00 B0 79 00",
       "00 B0 07 64 00 B0 0A 20 00 B0 5B 40 00 B0 5D 10 00 B0 00 01 00 B0 20 02 00 B0 47 30 00 B0 44 7F 00 B0 79 00"},
      {"modulation, expression and the pedals 64 to 67 go",
       "00 B0 01 40 00 B0 0B 50 00 B0 40 7F 00 B0 41 7F 00 B0 42 7F 00 B0 43 7F 00 B0 07 64 00 B0 79 00",
       "00 B0 07 64 00 B0 79 00"},
      {"and come back when set after it", "00 B0 01 40 00 B0 79 00 00 B0 01 20 00 B0 40 7F",
       "00 B0 79 00 00 B0 01 20 00 B0 40 7F"},
      {"the parameter numbers of a data entry stay with it: pitch-bend range 12",
       "00 B0 65 00 00 B0 64 00 00 B0 06 0C 00 B0 26 00 00 B0 79 00",
       "00 B0 65 00 00 B0 64 00 00 B0 06 0C 00 B0 26 00 00 B0 79 00"},
      {"parameter numbers that no data entry followed go",
       "00 B0 65 00 00 B0 64 00 00 B0 06 0C 00 B0 65 00 00 B0 64 01 00 B0 63 01 00 B0 62 02 00 B0 79 00",
       "00 B0 65 00 00 B0 64 00 00 B0 06 0C 00 B0 79 00"},
      {"an increment goes as a data entry", "00 B0 65 00 00 B0 64 00 00 B0 60 00 00 B0 79 00",
       "00 B0 65 00 00 B0 64 00 00 B0 60 00 00 B0 79 00"},
      {"a reset that a data entry follows stays, so that the entry goes nowhere as in the input",
       "00 B0 65 00 00 B0 64 00 00 B0 06 0C 00 B0 79 00 00 B0 06 05 00 B0 79 00",
       "00 B0 65 00 00 B0 64 00 00 B0 06 0C 00 B0 79 00 00 B0 06 05 00 B0 79 00"},
      {"of two resets with no data entry between, the last", "00 B0 79 00 00 B0 07 64 00 B0 79 00",
       "00 B0 07 64 00 B0 79 00"},
      {"only on its own channel", "00 B1 01 40 00 B1 65 00 00 B1 40 7F 00 E1 00 50 00 B0 79 00",
       "00 B1 01 40 00 B1 65 00 00 B1 40 7F 00 E1 00 50 00 B0 79 00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cut_track({"-chase", "-from", "480"}, c.before + " " + later), c.kept + " " + later_out + " 00 FF 2F 00")
        << c.rule;
}

TEST(Restrike, NotesSoundingAtTheStartAreStruckAgain) {
  const std::vector<std::string> restrike{"-restrike", "-from", "480"};
  struct {
    const char* rule;
    std::vector<std::string> options;
    std::string in, out;
  } cases[] = {
      {"a held note, with its velocity", restrike, "00 90 3C 5A 87 40 80 3C 00", "00 90 3C 5A 83 60 80 3C 00"},
      {"in table order, after the set-up and before the events at the start", restrike,
       "00 C0 05 00 91 40 30 00 90 3C 5A 83 60 B0 07 64 83 60 80 3C 00 00 81 40 00",
       "00 C0 05 00 90 3C 5A 00 91 40 30 00 B0 07 64 83 60 80 3C 00 00 81 40 00"},
      {"not a note switched off exactly at the start", restrike,
       "00 90 3C 5A 83 60 80 3C 00 00 90 3E 40 83 60 80 3E 00", "00 90 3E 40 83 60 80 3E 00"},
      {"nor one switched off by a note-on of velocity 0", restrike, "00 90 3C 5A 83 60 90 3C 00", ""},
      {"a note struck again at the start replaces its re-strike", restrike, "00 90 3C 5A 83 60 90 3C 30 83 60 80 3C 00",
       "00 90 3C 30 83 60 80 3C 00"},
      {"a note ended and struck again at the start", restrike, "00 90 3C 5A 83 60 80 3C 00 00 90 3C 30 83 60 80 3C 00",
       "00 90 3C 30 83 60 80 3C 00"},
      {"switched off at the end bound",
       {"-restrike", "-from", "480", "-to", "960"},
       "00 90 3C 5A 8B 20 80 3C 00",
       "00 90 3C 5A 83 60 80 3C 00"},
      {"nothing in a track that ends before the start", restrike, "00 90 3C 5A", ""},
      {"only on the channels copied",
       {"-restrike", "-from", "480", "-chns", "2"},
       "00 90 3C 5A 00 91 40 30 87 40 80 3C 00 00 81 40 00",
       "00 91 40 30 83 60 81 40 00"},
      {"with -chase, a key pressure follows its note",
       {"-chase", "-restrike", "-from", "480"},
       "00 90 3C 5A 00 A0 3C 20 00 B0 07 64 87 40 80 3C 00",
       "00 B0 07 64 00 90 3C 5A 00 A0 3C 20 83 60 80 3C 00"},
      {"and goes with it when the note ends at the start",
       {"-chase", "-restrike", "-from", "480"},
       "00 90 3C 5A 00 A0 3C 20 83 60 80 3C 00",
       ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cut_track(c.options, c.in), c.out.empty() ? "00 FF 2F 00" : c.out + " 00 FF 2F 00") << c.rule;
  // Without a start before the first event nothing changes.
  const std::string song = "00 90 3C 5A 87 40 80 3C 00";
  EXPECT_EQ(cut_track({"-restrike", "-chase", "-from", "0", "-to", "2000"}, song),
            cut_track({"-from", "0", "-to", "2000"}, song));
}
