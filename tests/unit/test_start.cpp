// The state at the interval's start: -chase carries what still holds of the controllers, bends
// and key pressures before it, -restrike strikes the held notes again. One track, division 480,
// cut from tick 480.
#include <gtest/gtest.h>

#include "helpers.h"

static const bytes eot = from_hex("00 FF 2F 00");

// The only track of the cut of a format 0 file holding events and an end-of-track.
static std::string cut_track(const std::vector<std::string>& options, const std::string& events) {
  run_result r = run_tracksnip(options, smf(0, 480, {from_hex(events) + eot}));
  EXPECT_EQ(r.status, 0) << r.err;
  return r.status == 0 ? to_hex(tracks_of(r.output)[0]) : "";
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
       "00 B1 07 20 00 B0 79 00 00 B0 0A 40", "00 80 3C 00"},
      {"reset-all-controllers leaves bank, parameters, program and channel pressure",
       "00 B0 00 01 00 C0 05 00 B0 65 00 00 B0 64 00 00 B0 06 0C 00 D0 40 00 B0 79 00",
       "00 B0 00 01 00 C0 05 00 B0 65 00 00 B0 64 00 00 B0 06 0C 00 D0 40 00 B0 79 00"},
      {"the last of each channel-mode message", "00 B0 79 00 00 B0 7B 00 00 B0 7E 01 00 B0 79 00 00 B0 7B 00",
       "00 B0 7E 01 00 B0 79 00 00 B0 7B 00"},
      {"a bank select before a program change stays with it",
       "00 B0 00 01 00 B0 20 02 00 C0 05 00 B0 00 03 00 B0 00 04",
       "00 B0 00 01 00 B0 20 02 00 C0 05 00 B0 00 04"},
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
      {"a note struck again at the start replaces its re-strike", restrike,
       "00 90 3C 5A 83 60 90 3C 30 83 60 80 3C 00", "00 90 3C 30 83 60 80 3C 00"},
      {"a note ended and struck again at the start", restrike,
       "00 90 3C 5A 83 60 80 3C 00 00 90 3C 30 83 60 80 3C 00", "00 90 3C 30 83 60 80 3C 00"},
      {"switched off at the end bound", {"-restrike", "-from", "480", "-to", "960"}, "00 90 3C 5A 8B 20 80 3C 00",
       "00 90 3C 5A 83 60 80 3C 00"},
      {"nothing in a track that ends before the start", restrike, "00 90 3C 5A", ""},
      {"only on the channels copied", {"-restrike", "-from", "480", "-chns", "2"},
       "00 90 3C 5A 00 91 40 30 87 40 80 3C 00 00 81 40 00", "00 91 40 30 83 60 81 40 00"},
      {"with -chase, a key pressure follows its note", {"-chase", "-restrike", "-from", "480"},
       "00 90 3C 5A 00 A0 3C 20 00 B0 07 64 87 40 80 3C 00", "00 B0 07 64 00 90 3C 5A 00 A0 3C 20 83 60 80 3C 00"},
      {"and goes with it when the note ends at the start", {"-chase", "-restrike", "-from", "480"},
       "00 90 3C 5A 00 A0 3C 20 83 60 80 3C 00", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cut_track(c.options, c.in), c.out.empty() ? "00 FF 2F 00" : c.out + " 00 FF 2F 00") << c.rule;
  // Without a start before the first event nothing changes.
  const std::string song = "00 90 3C 5A 87 40 80 3C 00";
  EXPECT_EQ(cut_track({"-restrike", "-chase", "-from", "0", "-to", "2000"}, song),
            cut_track({"-from", "0", "-to", "2000"}, song));
}
