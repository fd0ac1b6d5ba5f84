// The library interface: a cut into memory gives the bytes and texts of the command line's run,
// runs in several threads at once do not disturb each other, a split writes the pieces that cuts
// with their bounds write, and no failure escapes as an exception.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "cli/options.h"
#include "helpers.h"
#include "tracksnip/tracksnip.h"

static const bytes eot = from_hex("00 FF 2F 00");

// A three-track song: tempo, a melody with a program change, a drum part on channel 10.
static bytes song() {
  bytes melody = from_hex("00 C0 05"), drums;
  for (int i = 0; i < 64; i++) {
    melody = melody + from_hex("00 90") + bytes{static_cast<unsigned char>(60 + i % 12), 0x40} + from_hex("83 60 80") +
             bytes{static_cast<unsigned char>(60 + i % 12), 0x00};
    drums = drums + from_hex("00 99 24 64 81 70 89 24 00");
  }
  return smf(1, 480, {from_hex("00 FF 51 03 07 A1 20 A0 00 FF 51 03 0F 42 40") + eot, melody + eot, drums + eot});
}

static tracksnip::options parse(std::vector<std::string> args) {
  args.insert(args.begin(), "tracksnip");
  args.push_back("in.mid");
  args.push_back("out.mid");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  tracksnip::parse_result p = tracksnip::parse_command_line(static_cast<int>(argv.size()), argv.data());
  EXPECT_TRUE(p.proceed);
  return p.opts;
}

static const std::vector<std::vector<std::string>> option_sets = {
    {},
    {"-trks", "2"},
    {"-chns", "10"},
    {"-from", "960", "-to", "4800"},
    {"-fromsec", "1", "-tosec", "3.5"},
    {"-frombeat", "2", "-tobeat", "9"},
    {"-replace", "1,0,0"},
    {"-chase", "-restrike", "-trim", "-nofiller", "-notrks", "1", "-nochns", "2", "-from", "1000"},
};

TEST(Api, CutInMemoryEqualsTheCommandLine) {
  bytes input = song();
  for (const auto& set : option_sets) {
    run_result cli = run_tracksnip(set, input);
    tracksnip::result r = tracksnip::cut(parse(set), input);
    EXPECT_EQ(r.status, cli.status) << testing::PrintToString(set);
    EXPECT_EQ(bytes(r.bytes.begin(), r.bytes.end()), cli.output) << testing::PrintToString(set);
    EXPECT_EQ(r.out_text, cli.out) << testing::PrintToString(set);
    EXPECT_EQ(r.err_text, cli.err);
    char line[64];
    std::snprintf(line, sizeof line, "%f\n", r.duration);
    EXPECT_EQ(line, cli.out);
  }
}

TEST(Api, FailuresComeBackInTheResult) {
  tracksnip::result r = tracksnip::cut(
      parse({"-from", "1"}), from_hex("4D 54 68 64 00 00 00 06 00 00 00 01 01 E0 4D 54 72 6B 00 00 00 02 00 F4"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err_text, "Error: unexpected byte: 0xf4\n  in the input, track 1, at byte 23\n");
  EXPECT_TRUE(r.bytes.empty());
  r = tracksnip::cut_file(parse({}), "/nonexistent/in.mid", "/tmp/never-written.mid");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err_text, "cannot open input file /nonexistent/in.mid: No such file or directory\n");
  for (const auto& set : {std::vector<std::string>{}, std::vector<std::string>{"-chns", "10"}}) {
    r = tracksnip::list_file(parse(set), "/nonexistent/in.mid", true);  // a listing, or its dry run
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err_text, "cannot open input file /nonexistent/in.mid: No such file or directory\n");
  }
}

TEST(Api, RunsInTwoThreadsGiveTheCommandLinesBytes) {
  bytes input = song();
  std::vector<bytes> expected;
  for (const auto& set : option_sets) expected.push_back(run_tracksnip(set, input).output);
  std::vector<tracksnip::options> parsed;
  for (const auto& set : option_sets) parsed.push_back(parse(set));
  std::vector<std::vector<bytes>> got(2);
  auto worker = [&](size_t w) {
    for (int round = 0; round < 50; round++)
      for (size_t i = 0; i < parsed.size(); i++) {
        size_t k = (i + w * 3) % parsed.size();  // the two threads run different cuts at once
        tracksnip::result r = tracksnip::cut(parsed[k], input);
        if (round == 0)
          got[w].push_back(bytes(r.bytes.begin(), r.bytes.end()));
        else if (bytes(r.bytes.begin(), r.bytes.end()) != got[w][i])
          got[w][i].clear();
      }
  };
  std::thread a(worker, 0), b(worker, 1);
  a.join();
  b.join();
  for (size_t w = 0; w < 2; w++)
    for (size_t i = 0; i < parsed.size(); i++)
      EXPECT_EQ(got[w][i], expected[(i + w * 3) % parsed.size()]) << "thread " << w << " cut " << i;
}

// The listing of a file through the library's three doors: in memory, from the file, and the
// command line, which prints the file variant's texts as they are.
TEST(Api, ListingsInMemoryFromTheFileAndOnTheCommandLineAgree) {
  bytes input = song();
  temp_file file(input);
  for (bool json : {false, true})
    for (const auto& set : option_sets) {
      std::string name = testing::PrintToString(set) + (json ? " json" : "");
      tracksnip::options opts = parse(set);
      tracksnip::result from_file = tracksnip::list_file(opts, file.path, json);
      std::vector<std::string> args{"tracksnip", "-list"};
      if (json) args.push_back("-json");
      args.insert(args.end(), set.begin(), set.end());
      args.push_back(file.path);
      run_result cli = run_args(args);
      EXPECT_EQ(cli.status, from_file.status) << name;
      EXPECT_EQ(cli.out, from_file.out_text) << name;
      EXPECT_EQ(cli.err, from_file.err_text) << name;
      EXPECT_EQ(from_file.status, 0) << name << from_file.err_text;
      EXPECT_TRUE(from_file.bytes.empty()) << name;

      tracksnip::result in_memory = tracksnip::list(opts, input, json);
      std::string named = from_file.out_text;
      std::string quoted_path = json ? "\"" + file.path + "\"" : file.path;
      named.replace(named.find(quoted_path), quoted_path.size(), json ? "null" : "(from memory)");
      EXPECT_EQ(in_memory.out_text, named) << name;
      EXPECT_EQ(in_memory.status, from_file.status) << name;
      EXPECT_DOUBLE_EQ(in_memory.duration, from_file.duration) << name;
    }
}

TEST(Api, AListingsOutcomes) {
  const bytes bad_track = smf(1, 480, {eot, from_hex("00 90 3C 40 00 F4")});
  struct {
    const char* name;
    std::vector<std::string> options;
    bytes input;
    int status;
    bool listed;  // the listing is printed
    const char* err;
  } cases[] = {
      {"a damaged file", {}, bad_track, 1, true, ""},
      {"its dry run fails as the cut does",
       {"-from", "1"},
       bad_track,
       1,
       false,
       "Error: unexpected byte: 0xf4\n  in the input, track 2, at byte 39\n"},
      {"its verbatim copy is listed damaged", {"-trks", "1,2"}, bad_track, 1, true, ""},
      {"not a MIDI file", {}, from_hex("52 49 46 46"), 1, false, "Error: expecting MThd\n  in the input, at byte 0\n"},
      {"the cut's warnings come first",
       {"-chns", "1"},
       header(1, 2, 480) + chunk("MTrk", eot),
       0,
       true,
       "Error: track 2 is missing from the input\n"},
  };
  for (const auto& c : cases) {
    tracksnip::result r = tracksnip::list(parse(c.options), c.input, false);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.out_text.rfind("File     (from memory)", 0) == 0, c.listed) << c.name << "\n" << r.out_text;
    EXPECT_EQ(r.err_text, c.err) << c.name;
  }
}

// Splits input, written to dir/in.mid, into pieces of piece_ticks with the options, and checks
// that there are count pieces, each written as the cut with its bounds writes it, and that the
// lengths the split gives add up to theirs.
static tracksnip::result expect_pieces_are_cuts(const std::filesystem::path& dir, const bytes& input,
                                                std::vector<std::string> options, int32_t piece_ticks, int count) {
  std::ofstream(dir / "in.mid", std::ios::binary)
      .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
  options.push_back("-every");
  options.push_back(std::to_string(piece_ticks) + "ticks");
  tracksnip::options o = parse(options);
  tracksnip::result r = tracksnip::cut_pieces(o, (dir / "in.mid").string(), (dir / "p%d.mid").string());
  EXPECT_EQ(r.status, 0) << r.err_text;
  double total = 0;
  for (int k = 1; k <= count; k++) {
    o.every.reset();
    o.start = tracksnip::bound{tracksnip::bound::ticks{(k - 1) * piece_ticks}};
    o.end.reset();
    if (k < count) o.end = tracksnip::bound{tracksnip::bound::ticks{k * piece_ticks}};
    tracksnip::result single = tracksnip::cut(o, input);
    std::ifstream piece(dir / ("p" + std::to_string(k) + ".mid"), std::ios::binary);
    EXPECT_EQ(bytes(std::istreambuf_iterator<char>(piece), {}), bytes(single.bytes.begin(), single.bytes.end())) << k;
    total += single.duration;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / ("p" + std::to_string(count + 1) + ".mid")));
  EXPECT_DOUBLE_EQ(r.duration, total);
  EXPECT_EQ(std::count(r.out_text.begin(), r.out_text.end(), '\n'), count);
  return r;
}

// The bytes of the file at path.
static bytes file_bytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return bytes(std::istreambuf_iterator<char>(file), {});
}

// A split in memory gives what cut_pieces writes: the same lines and warnings, and each piece's
// bytes those of its file; without a name pattern, the pieces are named by their numbers.
TEST(Api, ASplitInMemoryIsTheSplitIntoFiles) {
  char dir_template[] = "/tmp/tracksnip-test-XXXXXX";
  std::filesystem::path dir = mkdtemp(dir_template);
  bytes input = song();
  std::ofstream(dir / "in.mid", std::ios::binary)
      .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
  std::vector<std::vector<std::string>> cases = {
      {"-every", "960ticks"},
      {"-every", "2beats", "-chns", "10", "-trim"},
      {"-every", "1bars", "-trks", "2", "-chase", "-restrike", "-from", "500"},
      {"-every", "1s", "-hop", "0.5s"},  // each piece written whole, as its cut
      {"-every", "100000ticks"},         // one piece, the cut
      {"-every", "1ticks"},              // more than 10000 pieces
      {"-every", "480ticks", "-maxpieces", "63"},
      {"-every", "480ticks", "-replace", "1,0,0"},
  };
  for (const std::vector<std::string>& options : cases) {
    tracksnip::options o = parse(options);
    std::string pattern = (dir / "p%d.mid").string();
    tracksnip::result files = tracksnip::cut_pieces(o, (dir / "in.mid").string(), pattern);
    tracksnip::result held = tracksnip::split(o, input, pattern);
    std::string shown = testing::PrintToString(options);
    EXPECT_EQ(held.status, files.status) << shown;
    EXPECT_EQ(held.out_text, files.out_text) << shown;
    EXPECT_EQ(held.err_text, files.err_text) << shown;
    EXPECT_DOUBLE_EQ(held.duration, files.duration) << shown;
    ASSERT_EQ(held.pieces.size(), files.pieces.size()) << shown;
    for (size_t k = 0; k < held.pieces.size(); k++) {
      EXPECT_EQ(held.pieces[k].name, files.pieces[k].name) << shown;
      EXPECT_EQ(held.pieces[k].seconds, files.pieces[k].seconds) << shown;
      EXPECT_EQ(held.pieces[k].bytes, file_bytes(files.pieces[k].name)) << shown << " piece " << k + 1;
      EXPECT_TRUE(files.pieces[k].bytes.empty());
      std::filesystem::remove(files.pieces[k].name);
    }
    tracksnip::result numbered = tracksnip::split(o, input);
    for (size_t k = 0; k < numbered.pieces.size(); k++) {
      EXPECT_EQ(numbered.pieces[k].name, std::to_string(k + 1));
      EXPECT_EQ(numbered.pieces[k].bytes, held.pieces[k].bytes);
    }
  }
  EXPECT_EQ(tracksnip::split(parse({"-every", "1ticks"}), input).err_text,
            "Error: -every 1ticks makes 30720 pieces; at most 10000 (raise it with -maxpieces N)\n");
  EXPECT_EQ(tracksnip::split(parse({}), input).err_text, "Error: a split needs the pieces' length (-every)\n");
  std::filesystem::remove_all(dir);
}

// Pieces whose chunks are several MiB, and the stand-ins of a track the input lacks, land in
// their pieces as the cuts with the pieces' bounds write them.
TEST(Api, LargePiecesAndMissingTracksAreTheCutsOfThePiecesBounds) {
  char dir_template[] = "/tmp/tracksnip-test-XXXXXX";
  std::filesystem::path dir = mkdtemp(dir_template);
  bytes notes, pair = from_hex("0A 90 3C 40 0A 80 3C 00");
  for (int i = 0; i < 1200000; i++) notes.insert(notes.end(), pair.begin(), pair.end());  // 9.2 MiB, 24 M ticks
  bytes input = smf(1, 480, {from_hex("00 FF 51 03 07 A1 20") + eot, notes + eot});
  input[11] = 3;  // three tracks declared, two present
  expect_pieces_are_cuts(dir, input, {}, 12000000, 2);
  for (const char* name : {"p1.mid", "p2.mid"}) EXPECT_GT(std::filesystem::file_size(dir / name), 4u << 20) << name;
  std::filesystem::remove_all(dir);
}

// Notes held across the boundaries, struck at them and ended at them: each piece switches off
// what still sounds at its end, as its cut does, with every channel and with some.
TEST(Api, PiecesEndTheNotesHeldAcrossTheirBoundaries) {
  char dir_template[] = "/tmp/tracksnip-test-XXXXXX";
  std::filesystem::path dir = mkdtemp(dir_template);
  // A note every 240 ticks, each 600 long, so that two or three sound at once; a bass note every
  // 960 ticks, ended by a note-on without velocity at the next one's start.
  std::vector<std::pair<int32_t, bytes>> held, bass;
  for (int i = 0; i < 40; i++) {
    auto note = static_cast<unsigned char>(60 + i % 5);
    held.push_back({240 * i, bytes{0x90, note, 0x40}});
    held.push_back({240 * i + 600, bytes{0x80, note, 0x00}});
  }
  for (int i = 0; i < 10; i++) {
    bass.push_back({960 * i, from_hex("92 24 60")});
    bass.push_back({960 * i + 960, from_hex("92 24 00")});
  }
  auto track = [](std::vector<std::pair<int32_t, bytes>> events) {
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    bytes t;
    int32_t now = 0;
    for (const auto& [time, message] : events) {
      t = t + vlq(static_cast<uint32_t>(time - now)) + message;
      now = time;
    }
    return t + eot;
  };
  bytes input = smf(1, 480, {from_hex("00 FF 51 03 07 A1 20") + eot, track(held), track(bass)});
  expect_pieces_are_cuts(dir, input, {}, 960, 11);  // the file ends at tick 9960
  expect_pieces_are_cuts(dir, input, {"-chns", "3"}, 700, 15);
  expect_pieces_are_cuts(dir, input, {"-chns", "1", "-trks", "2"}, 480, 21);
  std::filesystem::remove_all(dir);
}

// Notes on channel c (from 0), one every step ticks from tick 0 on, each held for three steps,
// so that notes sound across the boundaries of the pieces.
static bytes held_notes(int c, int count, uint32_t step) {
  bytes t;
  auto on = static_cast<unsigned char>(0x90 | c), off = static_cast<unsigned char>(0x80 | c);
  for (int i = 0; i < count; i++) {
    bytes delta = vlq(i == 0 ? 0 : step);
    t.insert(t.end(), delta.begin(), delta.end());
    if (i >= 3) t.insert(t.end(), {off, static_cast<unsigned char>(48 + (i - 3) % 24), 0x00, 0x00});
    t.insert(t.end(), {on, static_cast<unsigned char>(48 + i % 24), static_cast<unsigned char>(0x20 + i % 64)});
  }
  return t + eot;
}

// A file of more than a MiB of tracks has its tracks split on threads at once, each into every
// piece; the pieces must still be the cuts with their bounds, whichever tracks and channels are
// written. The tracks differ in density, so that one track's chunks wait for the track before.
// A track whose last event runs past the end of its chunk into the next chunk's header leaves
// the tracks after it where the headers do not put them: the split reads them from there.
TEST(Api, PiecesOfTracksSplitOnThreadsAreTheCutsOfThePiecesBounds) {
  char dir_template[] = "/tmp/tracksnip-test-XXXXXX";
  std::filesystem::path dir = mkdtemp(dir_template);
  bytes tempo = from_hex("00 FF 51 03 07 A1 20 00 FF 58 04 03 02 18 08") + eot;
  std::vector<bytes> tracks = {tempo, held_notes(0, 60000, 10), held_notes(1, 15000, 40), held_notes(2, 60000, 10),
                               held_notes(9, 3000, 200)};
  bytes fake = from_hex("00 FF 01 0C") + chunk("MTrk", eot);
  bytes swallowing = chunk("MTrk", from_hex("00 FF 06 01 65") + bytes(fake.begin(), fake.begin() + 4), 9);
  swallowing.insert(swallowing.end(), fake.begin() + 4, fake.end());
  bytes whole = smf(1, 480, tracks);
  bytes swallowed = header(1, 6, 480) + chunk("MTrk", tracks[0]) + swallowing;
  for (size_t i = 1; i < tracks.size(); i++) swallowed = swallowed + chunk("MTrk", tracks[i]);
  ASSERT_GT(whole.size(), size_t{1} << 20);
  expect_pieces_are_cuts(dir, whole, {"-trks", "3,5"}, 120000, 5);
  expect_pieces_are_cuts(dir, swallowed, {"-nochns", "2"}, 100000, 6);
  expect_pieces_are_cuts(dir, whole, {"-chns", "1,3", "-chase", "-restrike"}, 70000, 9);
  expect_pieces_are_cuts(dir, whole, {}, 50000, 12);
  std::filesystem::remove_all(dir);
}

// Warnings in several tracks and errors in two: a split whose tracks are read on threads gives
// the warnings of every track up to the first error, in track order, then that error with its
// track and offset, as the cut of its last piece, which reads every track as far, does; and
// without the errors, the warnings of every track in track order.
TEST(Api, ASplitOnThreadsGivesTheWarningsAndTheErrorOfOneReading) {
  char dir_template[] = "/tmp/tracksnip-test-XXXXXX";
  std::filesystem::path dir = mkdtemp(dir_template);
  bytes illegal = from_hex("00 90 C8 40");  // note 200: a warning
  bytes broken = held_notes(0, 30000, 10);
  broken.insert(broken.end() - 8, {0x00, 0xF4});  // a status byte no event begins with
  bytes warned = from_hex("00 91 C8 40") + held_notes(1, 30000, 10);
  bytes input =
      smf(1, 480,
          {from_hex("00 FF 51 03 07 A1 20") + eot, held_notes(2, 30000, 10), warned, illegal + broken, warned, broken});
  std::ofstream(dir / "in.mid", std::ios::binary)
      .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
  tracksnip::options o = parse({"-every", "100000ticks", "-to", "300000"});  // no survey meets the error first
  tracksnip::result split = tracksnip::cut_pieces(o, (dir / "in.mid").string(), (dir / "p%d.mid").string());
  o.every.reset();
  o.start = tracksnip::bound{tracksnip::bound::ticks{200000}};
  tracksnip::result cut = tracksnip::cut_file(o, (dir / "in.mid").string(), (dir / "out.mid").string());
  EXPECT_NE(split.status, 0);
  EXPECT_EQ(split.status, cut.status);
  EXPECT_EQ(split.err_text, cut.err_text);
  EXPECT_EQ(split.warnings, (std::vector<std::string>{"illegal chan/pitch 1 200", "illegal chan/pitch 0 200"}));
  ASSERT_TRUE(split.error);
  EXPECT_EQ(split.err_text, "illegal chan/pitch 1 200\nillegal chan/pitch 0 200\nError: unexpected byte: 0xf4\n  in " +
                                (dir / "in.mid").string() + ", track 4, at byte " +
                                std::to_string(split.error->offset.value_or(-1)) + "\n");
  EXPECT_EQ(split.error->text + "\n", split.err_text.substr(split.err_text.find("Error:")));
  // The error stands at the status byte that no event begins with, in the fourth track.
  EXPECT_EQ(input[static_cast<size_t>(split.error->offset.value_or(0))], 0xF4);
  EXPECT_EQ(split.error->track, 4);
  EXPECT_FALSE(std::filesystem::exists(dir / "p1.mid"));
  // Without the errors, the split gives the warnings of every track in track order.
  bytes sound = smf(
      1, 480,
      {from_hex("00 FF 51 03 07 A1 20") + eot, held_notes(2, 60000, 10), warned, illegal + held_notes(0, 60000, 10)});
  ASSERT_GT(sound.size(), size_t{1} << 20);
  std::ofstream(dir / "in.mid", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(sound.data()), static_cast<std::streamsize>(sound.size()));
  split =
      tracksnip::cut_pieces(parse({"-every", "100000ticks"}), (dir / "in.mid").string(), (dir / "p%d.mid").string());
  EXPECT_EQ(split.status, 0) << split.err_text;
  EXPECT_EQ(split.err_text, "illegal chan/pitch 1 200\nillegal chan/pitch 0 200\n");
  std::filesystem::remove_all(dir);
}

// A file of more than a MiB of tracks is listed with its whole track chunks read on threads; the
// listing must be that of one reading from memory, with the markers and key signatures of
// several tracks at one tick in track order, a track that breaks off, one without an end, and
// the chunks after which the headers no longer place the tracks: one declared longer than the
// input, and one that is no track.
TEST(Api, AListingReadOnThreadsIsTheListingOfOneReading) {
  auto meta = [](int type, const std::string& text) {
    return bytes{0x00, 0xFF, static_cast<unsigned char>(type), static_cast<unsigned char>(text.size())} +
           bytes(text.begin(), text.end());
  };
  bytes tempo = from_hex("00 FF 51 03 07 A1 20 00 FF 58 04 03 02 18 08") + meta(0x06, "intro") + eot;
  bytes named =
      meta(0x03, "lead") + meta(0x06, "verse") + from_hex("00 FF 59 02 FE 01 00 C0 05") + held_notes(0, 50000, 10);
  bytes broken = meta(0x06, "chorus") + held_notes(1, 50000, 10);
  broken.insert(broken.begin() + 10 + 12 + 8 * 24997, {0x00, 0xF4});  // before the 25000th note
  bytes endless = meta(0x06, "verse") + from_hex("00 FF 59 02 02 00") + held_notes(2, 40000, 12);
  endless.resize(endless.size() - 4);  // no end-of-track event
  bytes after_end = held_notes(9, 20000, 25) + from_hex("00 99 24 40");
  std::vector<bytes> tracks = {tempo, named, broken, endless, after_end};
  bytes whole = smf(1, 480, tracks);
  bytes cut_short = whole, not_a_track = whole;
  cut_short.resize(cut_short.size() - 1000);
  size_t fourth = whole.size() - (8 + after_end.size()) - (8 + endless.size());
  not_a_track[fourth + 3] = 'x';
  ASSERT_EQ(std::string(whole.begin() + static_cast<std::ptrdiff_t>(fourth),
                        whole.begin() + static_cast<std::ptrdiff_t>(fourth) + 4),
            "MTrk");
  for (const auto& [name, input] :
       {std::pair{"whole", whole}, {"cut short", cut_short}, {"not a track", not_a_track}}) {
    ASSERT_GT(input.size(), size_t{1} << 20);
    temp_file file(input);
    for (bool json : {false, true}) {
      tracksnip::result from_file = tracksnip::list_file(parse({}), file.path, json);
      tracksnip::result in_memory = tracksnip::list(parse({}), input, json);
      std::string named_text = from_file.out_text, quoted_path = json ? "\"" + file.path + "\"" : file.path;
      named_text.replace(named_text.find(quoted_path), quoted_path.size(), json ? "null" : "(from memory)");
      EXPECT_EQ(named_text, in_memory.out_text) << name << json;
      EXPECT_EQ(from_file.err_text, in_memory.err_text) << name << json;
      EXPECT_EQ(from_file.status, 1) << name << json;
    }
  }
}

// A filtered cut of a file of more than a MiB of tracks is the cut that a reading from memory
// makes, its tracks read two at once: the bytes, the length, the warnings and the error, whichever
// track meets it, and the offset that an error found by a channel handler names. After a track
// whose last event runs past the end of its chunk, the next track is read from where the reading
// ended.
TEST(Api, ACutOfALargeFileIsTheCutOfOneReadingFromMemory) {
  bytes tempo = from_hex("00 FF 51 03 07 A1 20") + eot;
  bytes warned = from_hex("00 91 C8 40") + held_notes(1, 40000, 10);
  bytes broken = held_notes(2, 40000, 10);
  broken.insert(broken.end() - 8, {0x00, 0xF4});  // a status byte no event begins with
  std::vector<bytes> tracks = {tempo, held_notes(0, 70000, 10), warned, held_notes(3, 30000, 25),
                               held_notes(9, 12000, 40)};
  bytes whole = smf(1, 480, tracks);
  // A note on channel 16, left out, then one on channel 1 after two of the longest deltas: its
  // delta in the cut has no four-byte form, which the channel handler finds.
  auto too_late = [](bytes t) {
    bytes far = from_hex("FF FF FF 7F 9F 3C 40 FF FF FF 7F 90 3C 40");
    t.insert(t.end() - 4, far.begin(), far.end());
    return t;
  };
  auto with = [&](size_t i, const bytes& t) {
    std::vector<bytes> changed = tracks;
    changed[i] = t;
    return smf(1, 480, changed);
  };
  bytes fake = from_hex("00 FF 01 0C") + chunk("MTrk", eot);
  bytes swallowing = chunk("MTrk", from_hex("00 FF 06 01 65") + bytes(fake.begin(), fake.begin() + 4), 9);
  swallowing.insert(swallowing.end(), fake.begin() + 4, fake.end());
  bytes swallowed = header(1, 6, 480) + chunk("MTrk", tracks[0]) + swallowing;
  for (size_t i = 1; i < tracks.size(); i++) swallowed = swallowed + chunk("MTrk", tracks[i]);
  struct {
    const char* name;
    bytes input;
  } inputs[] = {{"whole", whole},
                {"warnings in two tracks one after the other", with(3, from_hex("00 92 C8 40") + tracks[3])},
                {"warnings in two tracks, an error in the second", with(3, from_hex("00 92 C8 40") + broken)},
                {"an error in a track", with(2, broken)},
                {"a channel handler's error late in the fourth track", with(3, too_late(tracks[3]))},
                {"a channel handler's error late in the last track", with(4, too_late(tracks[4]))},
                {"swallowed header", swallowed}};
  const std::vector<std::vector<std::string>> cuts = {{"-chns", "1,2,10"},
                                                      {"-from", "200000"},
                                                      {"-from", "100000", "-to", "300000", "-chase", "-restrike"},
                                                      {"-trks", "2,4", "-chns", "1-16"},
                                                      {"-nochns", "3", "-nofiller"}};
  for (const auto& c : inputs) {
    ASSERT_GT(c.input.size(), size_t{1} << 20);
    temp_file file(c.input);
    std::string out = file.dir + "/out.mid";
    for (const auto& set : cuts) {
      std::string name = std::string(c.name) + " " + testing::PrintToString(set);
      tracksnip::options o = parse(set);
      tracksnip::result from_file = tracksnip::cut_file(o, file.path, out);
      tracksnip::result in_memory = tracksnip::cut(o, c.input);
      std::string err = from_file.err_text;
      if (size_t at = err.find(file.path); at != std::string::npos) err.replace(at, file.path.size(), "the input");
      EXPECT_EQ(from_file.status, in_memory.status) << name;
      EXPECT_EQ(err, in_memory.err_text) << name;
      EXPECT_EQ(from_file.out_text, in_memory.out_text) << name;
      if (from_file.status == 0) {
        std::ifstream written(out, std::ios::binary);
        EXPECT_EQ(bytes(std::istreambuf_iterator<char>(written), {}),
                  bytes(in_memory.bytes.begin(), in_memory.bytes.end()))
            << name;
      }
    }
    std::remove(out.c_str());
  }
}

TEST(Api, CutPiecesWritesTheCutsOfThePiecesBounds) {
  char dir_template[] = "/tmp/tracksnip-test-XXXXXX";
  std::filesystem::path dir = mkdtemp(dir_template);
  // 64 notes of 480 ticks: 32 pieces
  tracksnip::result r = expect_pieces_are_cuts(dir, song(), {"-chns", "1,10"}, 960, 32);
  r = tracksnip::cut_pieces(parse({}), (dir / "in.mid").string(), (dir / "q%d.mid").string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err_text, "Error: a split needs the pieces' length (-every)\n");
  std::filesystem::remove_all(dir);
}
