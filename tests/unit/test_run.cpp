// Whole runs in-process: the choice of path, the closing of filtered tracks, the header's
// track count, missing tracks, the replace mode and the output file's safety.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "helpers.h"
#include "io/files.h"
#include "tracksnip/tracksnip.h"

using namespace tracksnip;

static const bytes eot = from_hex("00 FF 2F 00");
static const bytes note = from_hex("00 90 3C 40 83 60 80 3C 40");  // C4 for 480 ticks

TEST(Run, VerbatimCopyKeepsEveryChunk) {
  bytes odd = from_hex("00 90 3C 40 00 F1");  // not even parseable: copied as it stands
  bytes in = smf(1, 480, {note + eot, odd, eot});
  run_result r = run_tracksnip({}, in);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "0.000000\n");
  EXPECT_EQ(bytes(r.output.begin() + 14, r.output.end()), bytes(in.begin() + 14, in.end()));
}

// The chunks are copied ahead while the first track is read; what lands is still exactly the
// header, then the chunks the header counts, whatever lies around them in the input.
TEST(Run, AVerbatimCopyWritesWhatTheHeaderCounts) {
  bytes first = chunk("MTrk", note + eot), second = chunk("MTrk", eot), third = chunk("MTrk", note + note + eot);
  bytes long_header = chunk("MThd", from_hex("00 01 00 02 01 E0 AA BB"));  // two bytes past the usual six
  struct {
    const char* name;
    bytes in, written;
  } cases[] = {
      {"a header longer than six bytes", long_header + first + second, header(1, 2, 480) + first + second},
      {"a chunk more than the header counts", header(1, 2, 480) + first + second + third,
       header(1, 2, 480) + first + second},
      {"bytes after the last chunk", header(1, 2, 480) + first + second + from_hex("00 00 01"),
       header(1, 2, 480) + first + second},
  };
  for (const auto& c : cases) {
    run_result r = run_tracksnip({}, c.in);
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_EQ(r.output, c.written) << c.name;
  }
}

TEST(Run, WhichPathTheBoundsTake) {
  bytes in = smf(1, 480, {eot, from_hex("00 F1")});  // the second track breaks the parser
  struct {
    std::vector<std::string> options;
    int status;
  } cases[] = {
      {{"-from", "0"}, 0},
      {{"-to", "0"}, 0},
      {{"-from", "0", "-to", "0"}, 1},
      {{"-from", "1"}, 1},
      {{"-chns", "1"}, 1},
      {{"-tosec", "x"}, 1},
      {{"-from", "2147483647", "-to", "2147483647"}, 1},  // a cut, though the sum wraps below 0
      {{"-from", "1500000000", "-to", "1600000000"}, 1},
  };
  for (const auto& c : cases) {
    run_result r = run_tracksnip(c.options, in);
    EXPECT_EQ(r.status, c.status) << testing::PrintToString(c.options) << r.err;
  }
}

TEST(Run, FilteredTracksEndWithOneEndOfTrackAfterTheirNoteOffs) {
  bytes chord = from_hex("00 90 3C 40 00 93 40 40 87 40 80 3C 40 00 83 40 40") + eot;
  run_result r = run_tracksnip({"-to", "480"}, smf(1, 480, {chord}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(to_hex(tracks_of(r.output)[0]), "00 90 3C 40 00 93 40 40 83 60 80 3C 00 00 83 40 00 00 FF 2F 00");
  // The note-offs stand at the end bound (480), not at the event that crossed it (960).
  // Read to its own end: the note-off comes before the one end-of-track, at the input's end.
  r = run_tracksnip({"-from", "0", "-to", "0"}, smf(1, 480, {from_hex("00 90 3C 40 83 60 FF 2F 00")}));
  EXPECT_EQ(to_hex(tracks_of(r.output)[0]), "00 90 3C 40 83 60 80 3C 00 00 FF 2F 00");
}

TEST(Run, NoNoteStartsAtTheEndBound) {
  // Notes at 0 and at 480; a cut to 480 holds the first only, a cut from 480 the second, and a
  // controller at 480 is kept.
  bytes two = from_hex("00 90 3C 40 83 60 80 3C 00 00 B0 07 64 00 90 3E 40 83 60 80 3E 00") + eot;
  run_result r = run_tracksnip({"-to", "480"}, smf(0, 480, {two}));
  EXPECT_EQ(to_hex(tracks_of(r.output)[0]), "00 90 3C 40 83 60 80 3C 00 00 B0 07 64 00 FF 2F 00");
  r = run_tracksnip({"-from", "480"}, smf(0, 480, {two}));
  EXPECT_EQ(to_hex(tracks_of(r.output)[0]), "00 80 3C 00 00 B0 07 64 00 90 3E 40 83 60 80 3E 00 00 FF 2F 00");
}

TEST(Run, FillerPairFromTheThirdTrackOn) {
  bytes meta_only = from_hex("00 FF 03 01 41") + eot;
  bytes early_notes = note + from_hex("8F 00 FF 01 00") + eot;  // notes only before the start
  run_result r =
      run_tracksnip({"-from", "480", "-to", "1440"}, smf(1, 480, {meta_only, meta_only, meta_only, early_notes, eot}));
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<bytes> t = tracks_of(r.output);
  ASSERT_EQ(t.size(), 5u);
  // Every track ends at the end bound, the filler pair's with it.
  EXPECT_EQ(to_hex(t[0]), "00 FF 03 01 41 87 40 FF 2F 00");
  EXPECT_EQ(to_hex(t[1]), "00 FF 03 01 41 87 40 FF 2F 00");
  EXPECT_EQ(to_hex(t[2]), "00 FF 03 01 41 00 9F 00 00 87 40 8F 00 00 00 FF 2F 00");
  // The note-off at 480 is inside the interval, so this track has its channel message.
  EXPECT_EQ(to_hex(t[3]), "00 80 3C 40 87 40 FF 2F 00");
  // A chunk holding only its end-of-track gets the filler pair; no overflow.
  EXPECT_EQ(to_hex(t[4]), "00 9F 00 00 87 40 8F 00 00 00 FF 2F 00");
  // -nofiller leaves it out.
  r = run_tracksnip({"-nofiller", "-from", "480", "-to", "1440"}, smf(1, 480, {meta_only, meta_only, meta_only, eot}));
  t = tracks_of(r.output);
  EXPECT_EQ(to_hex(t[2]), "00 FF 03 01 41 87 40 FF 2F 00");
  EXPECT_EQ(to_hex(t[3]), "87 40 FF 2F 00");
}

TEST(Run, FillerPairNotForChannelsLeftOut) {
  bytes third = from_hex("00 92 3C 40 10 82 3C 40") + eot;
  run_result r = run_tracksnip({"-chns", "1"}, smf(1, 480, {eot, eot, third}));
  EXPECT_EQ(to_hex(tracks_of(r.output)[2]), "10 FF 2F 00");  // where the input's stood
  // A chunk of length 0 still gets its end-of-track, 10 ticks on.
  r = run_tracksnip({"-chns", "1"}, smf(1, 480, {bytes{}}));
  EXPECT_EQ(to_hex(tracks_of(r.output)[0]), "0A FF 2F 00");
}

TEST(Run, ManyNotesSoundingAtTheCutOfAShortTrack) {
  bytes t;
  for (int n = 0; n < 128; n++) t = t + bytes{0x00, 0x90, static_cast<unsigned char>(n), 0x40};
  run_result r = run_tracksnip({"-to", "10"}, smf(0, 480, {t + from_hex("20 FF 2F 00")}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(tracks_of(r.output)[0].size(), 128 * 4 + 1 + 127 * 4 + 3 + 4u);
}

TEST(Run, UnselectedTracksAreParsedAndCountForTheDuration) {
  bytes long_track = from_hex("00 90 3C 40") + vlq(4800) + from_hex("80 3C 40") + eot;
  run_result r = run_tracksnip({"-trks", "1", "-chns", "1"}, smf(1, 480, {eot, long_track}));
  EXPECT_EQ(r.out, "5.000000\n");
  EXPECT_EQ(header_tracks(r.output), 1);
  r = run_tracksnip({"-trks", "1", "-from", "1"}, smf(1, 480, {eot, from_hex("00 F5")}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(input_as_in(r.err), "Error: unexpected byte: 0xf5\n  in IN, track 2, at byte 35\n");
}

TEST(Run, HeaderCountsTheTracksWritten) {
  bytes in = smf(1, 480, {eot, note + eot, eot});
  struct {
    std::vector<std::string> options;
    int count;
  } cases[] = {
      {{"-trks", "3,1"}, 2},
      {{"-trks", "1,1"}, 1},
      {{"-trks", "1-3"}, 3},
      {{"-trks", "3,1", "-from", "5"}, 2},
      {{"-trks", "2"}, 2},  // the first track comes along for its tempo map
      {{"-notrks", "2"}, 2},
      {{"-notrks", "1-3"}, 1},  // so it does when it is excluded
      {{"-trks", "1-3", "-notrks", "3,1"}, 2},
  };
  for (const auto& c : cases) {
    run_result r = run_tracksnip(c.options, in);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(header_tracks(r.output), c.count) << testing::PrintToString(c.options);
    EXPECT_EQ(tracks_of(r.output).size(), static_cast<size_t>(c.count));
  }
  run_result r = run_tracksnip({"-trks", "3,1"}, in);
  EXPECT_EQ(tracks_of(r.output)[0], eot);  // input order
  for (const char* option : {"-trks", "-notrks"}) {
    r = run_tracksnip({option, "2,9"}, in);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: track 9 is not in the file (it has 3 tracks)\n");
    EXPECT_FALSE(r.wrote);
  }
}

TEST(Run, AnExclusionWinsOverAnInclusion) {
  bytes two_channels = from_hex("00 90 3C 40 00 91 3E 40 83 60 80 3C 00 00 81 3E 00") + eot;
  bytes in = smf(1, 480, {eot, two_channels, note + eot});
  struct {
    std::vector<std::string> options;
    std::vector<std::string> tracks;
  } cases[] = {
      {{"-notrks", "2"}, {"00 FF 2F 00", to_hex(note + eot)}},
      {{"-trks", "2,3", "-notrks", "3"}, {"00 FF 2F 00", to_hex(two_channels)}},  // and the tempo track
      {{"-trks", "2", "-nochns", "1"}, {"00 FF 2F 00", "00 91 3E 40 83 60 81 3E 00 00 FF 2F 00"}},
      {{"-trks", "2", "-chns", "1,2", "-nochns", "1-16"}, {"00 FF 2F 00", "83 60 FF 2F 00"}},
  };
  for (const auto& c : cases) {
    run_result r = run_tracksnip(c.options, in);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> got;
    for (const bytes& t : tracks_of(r.output)) got.push_back(to_hex(t));
    EXPECT_EQ(got, c.tracks) << testing::PrintToString(c.options);
  }
}

TEST(Run, ATrackListKeepsTheTempoTrackOfAFormat1File) {
  bytes tempo = from_hex("00 FF 51 03 07 A1 20 00 FF 03 01 41 00 C0 05 00 90 3C 40 81 00 80 3C 00") + eot;
  bytes in = smf(1, 480, {tempo, note + eot, note + eot});
  run_result r = run_tracksnip({"-trks", "3"}, in);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(header_tracks(r.output), 2);
  std::vector<bytes> t = tracks_of(r.output);
  // Its meta events as the filter copies them, none of its channel messages; it ends where the
  // input's did.
  EXPECT_EQ(to_hex(t[0]), "00 FF 51 03 07 A1 20 00 FF 03 01 41 81 00 FF 2F 00");
  EXPECT_EQ(t[1], note + eot);     // the selected track itself, verbatim
  EXPECT_EQ(r.out, "0.000000\n");  // a verbatim run parses no track for its length
  r = run_tracksnip({"-trks", "3", "-from", "240"}, in);
  EXPECT_EQ(to_hex(tracks_of(r.output)[0]), "00 FF 51 03 07 A1 20 00 FF 03 01 41 00 FF 2F 00");
  // An exclusion of the first track keeps it the same way.
  EXPECT_EQ(run_tracksnip({"-notrks", "1,2"}, in).output, run_tracksnip({"-trks", "3"}, in).output);
  // Format 0 and 2 files, and the replace mode, are as before; exclusions do not touch the
  // replace mode.
  EXPECT_EQ(header_tracks(run_tracksnip({"-trks", "3"}, smf(2, 480, {tempo, note + eot, eot})).output), 1);
  EXPECT_EQ(header_tracks(run_tracksnip({"-notrks", "1"}, smf(2, 480, {tempo, note + eot, eot})).output), 2);
  EXPECT_EQ(header_tracks(run_tracksnip({"-trks", "3", "-replace", "0,0,0"}, in).output), 1);
  EXPECT_EQ(run_tracksnip({"-notrks", "2", "-replace", "0,0,0"}, in).output,
            run_tracksnip({"-replace", "0,0,0"}, in).output);
}

TEST(Run, TracksPastThe32ndAreWrittenWithoutAList) {
  std::vector<bytes> many(40, eot);
  many[35] = note + eot;
  run_result r = run_tracksnip({}, smf(1, 480, many));
  EXPECT_EQ(header_tracks(r.output), 40);
  EXPECT_EQ(tracks_of(r.output)[35], note + eot);
  r = run_tracksnip({"-trks", "1"}, smf(1, 480, many));
  EXPECT_EQ(tracks_of(r.output).size(), 1u);
  r = run_tracksnip({"-trks", "1,36"}, smf(1, 480, many));  // any track can be selected
  EXPECT_EQ(tracks_of(r.output), (std::vector<bytes>{eot, note + eot}));
}

TEST(Run, MissingTracksBecomeEmptyTracks) {
  bytes in = header(1, 3, 480) + chunk("MTrk", note + eot);
  for (std::vector<std::string> options : {std::vector<std::string>{}, {"-from", "1"}}) {
    run_result r = run_tracksnip(options, in);
    ASSERT_EQ(r.status, 0) << r.err;
    // From tick 1 on, the track's note is struck before the cut.
    EXPECT_EQ(r.err, std::string("Error: tracks 2 to 3 are missing from the input\n") +
                         (options.empty() ? "" : "warning: the cut holds no note\n"));
    std::vector<bytes> t = tracks_of(r.output);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1], eot);
    EXPECT_EQ(t[2], eot);
  }
}

TEST(Run, AChunkCutShortByTheEndOfTheInputIsAnError) {
  for (uint32_t declared : {100u, 0x80000000u, 0xFFFFFFF0u})
    for (std::vector<std::string> options : {std::vector<std::string>{}, {"-from", "1"}, {"-replace", "1,0,0"}}) {
      bytes in = header(1, 2, 480) + chunk("MTrk", eot) + chunk("MTrk", note + eot, declared);
      run_result r = run_tracksnip(options, in);
      EXPECT_EQ(r.status, 1) << testing::PrintToString(options);
      EXPECT_EQ(input_as_in(r.err),
                "Error: premature EOF\n  in IN, track 2, at byte " + std::to_string(in.size()) + "\n");
      EXPECT_FALSE(r.wrote);
    }
}

TEST(Run, ReplaceMode) {
  bytes in = smf(1, 480, {note + eot, note + eot, eot});
  run_result r = run_tracksnip({"-replace", "1,0,144"}, in);
  ASSERT_EQ(r.status, 0) << r.err;
  bytes expected = in;
  expected[14 + 8 + note.size() + 4 + 8] = 0x90;
  EXPECT_EQ(r.output, expected);
  for (int val : {0, 255}) {
    r = run_tracksnip({"-replace", "0,1," + std::to_string(val)}, in);
    EXPECT_EQ(tracks_of(r.output)[0][1], val);
  }
  r = run_tracksnip({"-replace", "2,0,1", "-chns", "2", "-from", "3"}, in);  // the cut's options do not apply
  EXPECT_EQ(tracks_of(r.output)[2][0], 1);
  r = run_tracksnip({"-replace", "0,0,0", "-trks", "4,2"}, in);
  EXPECT_EQ(header_tracks(r.output), 2);
  EXPECT_EQ(tracks_of(r.output), (std::vector<bytes>{note + eot, note + eot}));
}

// A patch that cannot be made is refused, and nothing is written.
TEST(Run, ReplaceWhatCannotBeDoneIsRefused) {
  bytes in = smf(1, 480, {eot, eot});
  struct {
    const char* request;
    const char* err;
  } cases[] = {
      {"0,4,1", "Error: track 0 has 4 bytes; location 4 is past its end\n"},
      {"0,-1,1", "Error: -replace needs a location of 0 or more, not -1\n"},
      {"0,0,999", "Error: -replace needs a byte value from 0 to 255, not 999\n"},
      {"0,0,-1", "Error: -replace needs a byte value from 0 to 255, not -1\n"},
      {"2,0,0", "Error: track 2 is not in the file (it has 2 tracks)\n"},
      {"99,0,0", "Error: track 99 is not in the file (it has 2 tracks)\n"},
      {"-1,0,0", "Error: track -1 is not in the file (it has 2 tracks)\n"},
  };
  for (const auto& c : cases) {
    run_result r = run_tracksnip({"-replace", c.request}, in);
    EXPECT_EQ(r.status, 1) << c.request;
    EXPECT_EQ(r.err, c.err) << c.request;
    EXPECT_FALSE(r.wrote) << c.request;
  }
}

TEST(Run, FailuresLeaveNoOutput) {
  run_result r = run_tracksnip({"-from", "1"}, smf(0, 480, {from_hex("00 90 3C")}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(input_as_in(r.err), "Error: premature EOF\n  in IN, track 1, at byte 25\n");
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(r.wrote);
}

TEST(Run, InputErrorsSayWhere) {
  struct {
    bytes input;
    std::string err;
  } cases[] = {
      {bytes{}, "Error: expecting MThd\n  in IN, at byte 0\n"},
      {header(0, 1, 480) + bytes{'M', 'T', 'r', 'x'}, "Error: expecting MTrk\n  in IN, track 1, at byte 17\n"},
      {smf(1, 480, {eot, from_hex("00 90 3C 40 00 F1")}),
       "Error: unexpected byte: 0xf1\n  in IN, track 2, at byte 39\n"},
      {smf(0, 480, {from_hex("00 3C 40")}), "Error: unexpected running status\n  in IN, track 1, at byte 23\n"},
  };
  for (auto& c : cases) {
    run_result r = run_tracksnip({"-from", "1"}, c.input);
    std::string err = input_as_in(r.err);
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(r.status, 1);
  }
}

// Each event after a note-on at 0 comes 2^29 - 2 ticks later, past a channel-2 message (or an
// escape event, which keeps the running status) that is not copied: a gap longer than a delta
// time can carry, which every writer bridges by an empty text event, in a cut, in the pieces of
// a split and in a first track read once. The output reads and cuts again.
TEST(Run, ALongGapIsBridgedByEveryWriter) {
  const bytes gap = from_hex("FF FF FF 7F");  // 2^28 - 1 ticks
  const bytes skipped = from_hex("00 90 3C 40") + gap + from_hex("91 3C 40") + gap;
  const std::string bridge = "FF FF FF 7F FF 01 00";  // the first 2^28 - 1 ticks of the gap
  struct {
    const char* name;
    bytes events;
  } cases[] = {
      {"note-on", skipped + from_hex("90 3E 40")},
      {"running status", from_hex("00 90 3C 40") + gap + from_hex("F7 00") + gap + from_hex("3E 40")},
      {"meta event", skipped + from_hex("FF 01 01 41")},
      {"system exclusive", skipped + from_hex("F0 01 F7")},
  };
  for (const auto& c : cases) {
    bytes track = c.events + from_hex("0A FF 2F 00");
    for (const bytes& file : {smf(1, 480, {eot, track, eot}), smf(0, 480, {track})}) {
      for (const std::vector<std::string>& options :
           {std::vector<std::string>{"-chns", "1"}, {"-chns", "1", "-from", "1"}}) {
        run_result r = run_tracksnip(options, file);
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.err.find("Error"), std::string::npos) << c.name;
        EXPECT_NE(to_hex(r.output).find(bridge), std::string::npos) << c.name;
        run_result again = run_tracksnip({"-chns", "1"}, r.output);
        EXPECT_EQ(again.status, 0) << c.name << " " << testing::PrintToString(options);
        EXPECT_EQ(again.err.find("Error"), std::string::npos) << c.name;
      }
    }
    // A split in two pieces, the first holding the gap.
    temp_file in(smf(1, 480, {eot, track, eot}));
    tracksnip::options split;
    split.channels = {1};
    split.every = tracksnip::options::piece_length{tracksnip::options::piece_length::ticks, 536870912, 0, {}};
    std::filesystem::path dir = in.dir;
    tracksnip::result pieces = tracksnip::cut_pieces(split, in.path, (dir / "p-%d.mid").string());
    EXPECT_FALSE(pieces.error) << c.name;
    ASSERT_EQ(pieces.pieces.size(), 2u) << c.name;
    std::ifstream piece_file(dir / "p-1.mid", std::ios::binary);
    bytes piece((std::istreambuf_iterator<char>(piece_file)), std::istreambuf_iterator<char>());
    EXPECT_NE(to_hex(piece).find(bridge), std::string::npos) << c.name;
    EXPECT_EQ(run_tracksnip({"-chns", "1"}, piece).status, 0) << c.name;
  }
}

// A cut with no end reads the first track once, through the filter while it gathers the tempo
// and bar maps. The filter's warnings wait for the end of the track; an error of the reader
// comes without them, as the reading for the maps alone would meet it before the copy. The first
// error met ends the reading, at its event's byte.
TEST(Run, TheFirstTrackReadOnceSaysWhatTwoReadingsSay) {
  const bytes illegal = from_hex("00 C0 05 00 90 C8 40");                                   // note 200: a warning
  const bytes too_far = from_hex("00 90 3C 40 FF FF FF 7F 91 3C 40 FF FF FF 7F 90 3E 40");  // a delta past 2^28
  const bytes bad_end = from_hex("00 F1");
  struct {
    bytes track;
    const char* from;
    int status;
    std::string out, err;
  } cases[] = {
      {illegal + eot, "1", 0, "-0.001042\n", "illegal chan/pitch 0 200\nwarning: the cut holds no note\n"},
      {illegal + bad_end, "1", 1, "", "Error: unexpected byte: 0xf1\n  in IN, track 1, at byte 30\n"},
      // The gap to the note-on past 2^29 ticks (the second event is on a channel left out) is
      // bridged; the reader's error after it comes without the filter's warnings.
      {too_far + eot, "1", 0, "559240.530208\n", ""},
      {too_far + bad_end, "1", 1, "", "Error: unexpected byte: 0xf1\n  in IN, track 1, at byte 41\n"},
      {illegal + too_far + eot, "1", 0, "559240.530208\n", "illegal chan/pitch 0 200\n"},
      // The first track's tempo times the cut: 240 ticks at one second a beat. Its note was
      // struck before the start: the cut holds none.
      {from_hex("00 FF 51 03 0F 42 40") + note + eot, "240", 0, "0.500000\n", "warning: the cut holds no note\n"},
  };
  for (auto& c : cases) {
    run_result r = run_tracksnip({"-chns", "1", "-from", c.from}, smf(0, 480, {c.track}));
    std::string err = input_as_in(r.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(r.wrote, c.status == 0);
  }
}

TEST(Run, ASignalRemovesTheTemporaryFile) {
  char dir_template[] = "/tmp/tracksnip-signal-XXXXXX";
  std::filesystem::path dir = mkdtemp(dir_template);
  std::string out = (dir / "out.mid").string();
  EXPECT_EXIT(
      {
        output_file file(out, true);
        std::raise(SIGTERM);
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  std::filesystem::remove_all(dir);
}
