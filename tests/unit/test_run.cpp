// Whole runs in-process: the choice of path, the closing of filtered tracks, the header's
// track count, missing tracks, the replace mode and the output file's safety.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "cli/files.h"
#include "helpers.h"
#include "tracksnip/tracksnip.h"

using namespace tracksnip;

static const bytes eot = from_hex("00 FF 2F 00");
static const bytes note = from_hex("00 90 3C 40 83 60 80 3C 40");  // C4 for 480 ticks

// The output's track chunks, as their data bytes.
static std::vector<bytes> tracks_of(const bytes& file) {
  std::vector<bytes> out;
  for (size_t at = 14; at + 8 <= file.size();) {
    size_t n = static_cast<size_t>(file[at + 4]) << 24 | file[at + 5] << 16 | file[at + 6] << 8 | file[at + 7];
    out.emplace_back(file.begin() + static_cast<long>(at + 8), file.begin() + static_cast<long>(at + 8 + n));
    at += 8 + n;
  }
  return out;
}

static int header_tracks(const bytes& file) { return file[10] << 8 | file[11]; }

TEST(Run, VerbatimCopyKeepsEveryChunk) {
  bytes odd = from_hex("00 90 3C 40 00 F1");  // not even parseable: copied as it stands
  bytes in = smf(1, 480, {note + eot, odd, eot});
  run_result r = run_tracksnip({}, in);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "0.000000\n");
  EXPECT_EQ(bytes(r.output.begin() + 14, r.output.end()), bytes(in.begin() + 14, in.end()));
}

TEST(Run, WhichPathTheBoundsTake) {
  bytes in = smf(1, 480, {eot, from_hex("00 F1")});  // the second track breaks the parser
  struct {
    std::vector<std::string> options;
    int status;
  } cases[] = {
      {{"-from", "0"}, 0},           {{"-to", "0"}, 0},
      {{"-from", "0", "-to", "0"}, 1}, {{"-from", "1"}, 1},
      {{"-chns", "1"}, 1},           {{"-tosec", "x"}, 1},
      {{"-from", "2147483647", "-to", "2147483647"}, 0},  // the sum wraps below 0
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
  EXPECT_EQ(to_hex(tracks_of(r.output)[0]),
            "00 90 3C 40 00 93 40 40 87 40 80 3C 00 00 83 40 00 0A FF 2F 00");
  // The note-offs carry the time of the event that crossed the end.
  // Read to its own end: the note-off comes before the one end-of-track, at the input's end.
  r = run_tracksnip({"-from", "0", "-to", "0"}, smf(1, 480, {from_hex("00 90 3C 40 83 60 FF 2F 00")}));
  EXPECT_EQ(to_hex(tracks_of(r.output)[0]), "00 90 3C 40 83 60 80 3C 00 0A FF 2F 00");
}

TEST(Run, FillerPairFromTheThirdTrackOn) {
  bytes meta_only = from_hex("00 FF 03 01 41") + eot;
  bytes early_notes = note + from_hex("8F 00 FF 01 00") + eot;  // notes only before the start
  run_result r = run_tracksnip({"-from", "480", "-to", "1440"},
                               smf(1, 480, {meta_only, meta_only, meta_only, early_notes, eot}));
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<bytes> t = tracks_of(r.output);
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(to_hex(t[0]), "00 FF 03 01 41 0A FF 2F 00");
  EXPECT_EQ(to_hex(t[1]), "00 FF 03 01 41 0A FF 2F 00");
  EXPECT_EQ(to_hex(t[2]), "00 FF 03 01 41 00 9F 00 00 87 40 8F 00 00 0A FF 2F 00");
  // The note-off at 480 is inside the interval, so this track has its channel message.
  EXPECT_EQ(to_hex(t[3]), "00 80 3C 40 0A FF 2F 00");
  // A chunk holding only its end-of-track gets the filler pair; no overflow.
  EXPECT_EQ(to_hex(t[4]), "00 9F 00 00 87 40 8F 00 00 0A FF 2F 00");
}

TEST(Run, FillerPairNotForChannelsLeftOut) {
  bytes third = from_hex("00 92 3C 40 10 82 3C 40") + eot;
  run_result r = run_tracksnip({"-chns", "1"}, smf(1, 480, {eot, eot, third}));
  EXPECT_EQ(to_hex(tracks_of(r.output)[2]), "0A FF 2F 00");
  // A chunk of length 0 still gets its end-of-track.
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
  EXPECT_EQ(r.err, "Error: unexpected byte: 0xf5\n");
}

TEST(Run, HeaderCountsTheTracksWritten) {
  bytes in = smf(1, 480, {eot, note + eot, eot});
  struct {
    std::vector<std::string> options;
    int count;
  } cases[] = {
      {{"-trks", "3,1"}, 2}, {{"-trks", "1,1"}, 1}, {{"-trks", "0,33"}, 0},
      {{"-trks", "2,9"}, 1}, {{"-trks", "x"}, 3},   {{"-trks", "3,1", "-from", "5"}, 2},
  };
  for (const auto& c : cases) {
    run_result r = run_tracksnip(c.options, in);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(header_tracks(r.output), c.count) << testing::PrintToString(c.options);
    EXPECT_EQ(tracks_of(r.output).size(), static_cast<size_t>(c.count));
  }
  run_result r = run_tracksnip({"-trks", "3,1"}, in);
  EXPECT_EQ(tracks_of(r.output)[0], eot);  // input order
}

TEST(Run, TracksPastThe32ndAreWrittenWithoutAList) {
  std::vector<bytes> many(40, eot);
  many[35] = note + eot;
  run_result r = run_tracksnip({}, smf(1, 480, many));
  EXPECT_EQ(header_tracks(r.output), 40);
  EXPECT_EQ(tracks_of(r.output)[35], note + eot);
  r = run_tracksnip({"-trks", "1"}, smf(1, 480, many));
  EXPECT_EQ(tracks_of(r.output).size(), 1u);
}

TEST(Run, MissingTracksBecomeEmptyTracks) {
  bytes in = header(1, 3, 480) + chunk("MTrk", note + eot);
  for (std::vector<std::string> options : {std::vector<std::string>{}, {"-from", "1"}}) {
    run_result r = run_tracksnip(options, in);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Error: track 2 is missing from the input\nError: track 3 is missing from the input\n");
    std::vector<bytes> t = tracks_of(r.output);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1], eot);
    EXPECT_EQ(t[2], eot);
  }
}

TEST(Run, ShortLastChunkIsWrittenWithWhatIsThere) {
  for (uint32_t declared : {100u, 0x80000000u, 0xFFFFFFF0u}) {
    run_result r = run_tracksnip({}, header(1, 2, 480) + chunk("MTrk", eot) + chunk("MTrk", note + eot, declared));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Error: fread error in append_rest_of_track()\n");
    EXPECT_EQ(tracks_of(r.output)[1], note + eot);
  }
}

TEST(Run, ReplaceMode) {
  bytes in = smf(1, 480, {note + eot, note + eot, eot});
  run_result r = run_tracksnip({"-replace", "1,0,144"}, in);
  ASSERT_EQ(r.status, 0) << r.err;
  bytes expected = in;
  expected[14 + 8 + note.size() + 4 + 8] = 0x90;
  EXPECT_EQ(r.output, expected);
  for (auto [val, stored] : {std::pair{400, 0x90}, {-1, 0xFF}}) {
    r = run_tracksnip({"-replace", "0,1," + std::to_string(val)}, in);
    EXPECT_EQ(tracks_of(r.output)[0][1], stored);
  }
  r = run_tracksnip({"-replace", "5,0,1", "-chns", "2", "-from", "3"}, in);
  EXPECT_EQ(r.output, in);
  r = run_tracksnip({"-replace", "0,0,0", "-trks", "4,2"}, in);
  EXPECT_EQ(header_tracks(r.output), 2);
  EXPECT_EQ(tracks_of(r.output), (std::vector<bytes>{note + eot, note + eot}));
}

TEST(Run, ReplaceOutsideTheTrackIsRefused) {
  bytes in = smf(1, 480, {eot});
  for (const char* request : {"0,4,1", "0,-1,1"}) {
    run_result r = run_tracksnip({"-replace", request}, in);
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.wrote);
  }
  run_result r = run_tracksnip({"-replace", "0,4,1"}, in);
  EXPECT_EQ(r.err, "Error: replace offset 4 is outside track 0\n");
}

TEST(Run, FailuresLeaveNoOutput) {
  run_result r = run_tracksnip({"-from", "1"}, smf(0, 480, {from_hex("00 90 3C")}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: premature EOF\n");
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(r.wrote);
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
