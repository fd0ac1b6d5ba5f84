// -trim: the interval narrowed to the sound of the selection, from its first note-on at or after
// the start to where its last note stops, no later than the end. Division 480 at the default
// tempo, so 480 ticks last half a second.
#include <gtest/gtest.h>

#include "helpers.h"
#include "tracksnip/tracksnip.h"

static const bytes eot = from_hex("00 FF 2F 00");

// Every expected duration is the trimmed length in ticks over 960. In the first case 83 60 is a
// delta of 480, so the note runs from 480 to 960 and 480 ticks print as 0.500000; the text event
// at 2400 lies past the end and is dropped. Across tracks the earliest start and the latest stop
// win: notes at 960 to 1440 and 480 to 720 give 480 to 1440, so the first track keeps a delta of
// 480. With bounds 100 and 1500, the note begun at 0 doesn't count, and the one at 600 is cut
// after 900 ticks (87 04).
TEST(Trim, FromTheFirstNoteToWhereTheLastStops) {
  bytes name = from_hex("00 FF 03 01 41");
  struct {
    const char* rule;
    std::vector<std::string> options;
    std::vector<bytes> tracks;
    std::string duration, first_track;
  } cases[] = {
      {"silence at both ends",
       {"-trim"},
       {name + from_hex("83 60 90 3C 40 83 60 80 3C 40 8B 20 FF 01 00") + eot},
       "0.500000\n",
       "00 FF 03 01 41 00 90 3C 40 83 60 80 3C 40 00 FF 2F 00"},
      {"over all tracks",
       {"-trim"},
       {from_hex("87 40 90 3C 40 83 60 80 3C 00") + eot,
        from_hex("83 60 91 40 40 81 70 81 40 00 90 00 FF 01 00") + eot},
       "1.000000\n",
       "83 60 90 3C 40 83 60 80 3C 00 00 FF 2F 00"},
      {"at or after the start bound, cut at the end bound",
       {"-trim", "-from", "100", "-to", "1500"},
       {from_hex("00 90 3C 40 83 60 80 3C 00 78 90 3E 40 8A 78 80 3E 00") + eot},
       "0.937500\n",
       "00 90 3E 40 87 04 80 3E 00 00 FF 2F 00"},
      {"a note never switched off stops at its track's end",
       {"-trim", "-to", "3000"},
       {from_hex("83 60 90 3C 40 8B 20 FF 01 00") + eot},
       "1.500000\n",
       "00 90 3C 40 8B 20 FF 01 00 00 80 3C 00 00 FF 2F 00"},
      {"a stray note-off stops no sound",
       {"-trim"},
       {from_hex("00 90 3C 40 83 60 80 3C 00 83 60 80 3E 00") + eot},
       "0.500000\n",
       "00 90 3C 40 83 60 80 3C 00 00 FF 2F 00"},
  };
  for (const auto& c : cases) {
    run_result r = run_tracksnip(c.options, smf(1, 480, c.tracks));
    // A failed run ends the test here, before its output is split into tracks and indexed.
    ASSERT_EQ(r.status, 0) << c.rule << r.err;
    EXPECT_EQ(r.out, c.duration) << c.rule;
    EXPECT_EQ(to_hex(tracks_of(r.output)[0]), c.first_track) << c.rule;
  }
}

TEST(Trim, WithoutANoteInsideTheBoundsTheyStayAsGiven) {
  // The only note sounds from 480 to 960 on status 90, so each option set below misses its
  // note-on: another channel, an end at 480 that the note-on only touches, and a start at 961.
  bytes song = smf(0, 480, {from_hex("00 C0 05 83 60 90 3C 40 83 60 80 3C 00") + eot});
  for (std::vector<std::string> options :
       {std::vector<std::string>{"-chns", "2"}, {"-from", "0", "-to", "480"}, {"-from", "961"}}) {
    // The plain run has to come first, because the same option list then gains -trim.
    run_result plain = run_tracksnip(options, song);
    options.push_back("-trim");
    run_result trimmed = run_tracksnip(options, song);
    EXPECT_EQ(trimmed.output, plain.output) << testing::PrintToString(options);
    EXPECT_EQ(trimmed.out, plain.out);
  }
}

TEST(Trim, ADamagedInputFailsAsWithoutIt) {
  // The second track starts at byte 35, after a 14-byte header and a 21-byte chunk; past its own
  // 8-byte chunk header, F1 is the sixth data byte, at 48.
  bytes broken = smf(1, 480, {from_hex("00 90 3C 40 83 60 80 3C 00") + eot, from_hex("00 90 3C 40 00 F1")});
  tracksnip::options from_1, channel_1;
  from_1.start = tracksnip::bound{tracksnip::bound::ticks{1}};
  channel_1.channels = {1};
  for (tracksnip::options o : {from_1, channel_1}) {
    tracksnip::result plain = tracksnip::cut(o, broken);
    o.trim = true;
    tracksnip::result trimmed = tracksnip::cut(o, broken);
    EXPECT_EQ(trimmed.status, 1);
    EXPECT_EQ(trimmed.err_text, plain.err_text);
    EXPECT_EQ(trimmed.err_text, "Error: unexpected byte: 0xf1\n  in the input, track 2, at byte 48\n");
  }
}
