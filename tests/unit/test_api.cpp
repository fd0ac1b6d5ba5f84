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

#include "helpers.h"
#include "tracksnip/tracksnip.h"

static const bytes eot = from_hex("00 FF 2F 00");

// A three-track song: tempo, a melody with a program change, a drum part on channel 10.
static bytes song() {
  bytes melody = from_hex("00 C0 05"), drums;
  for (int i = 0; i < 64; i++) {
    melody = melody + from_hex("00 90") + bytes{static_cast<unsigned char>(60 + i % 12), 0x40} +
             from_hex("83 60 80") + bytes{static_cast<unsigned char>(60 + i % 12), 0x00};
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
    {}, {"-trks", "2"}, {"-chns", "10"}, {"-from", "960", "-to", "4800"}, {"-fromsec", "1", "-tosec", "3.5"},
    {"-frombeat", "2", "-tobeat", "9"}, {"-replace", "1,0,0"},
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
  tracksnip::result r = tracksnip::cut(parse({"-from", "1"}), from_hex("4D 54 68 64 00 00 00 06 00 00 00 01 01 E0 4D 54 72 6B 00 00 00 02 00 F4"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err_text, "Error: unexpected byte: 0xf4\n  in the input, track 1, at byte 23\n");
  EXPECT_TRUE(r.bytes.empty());
  r = tracksnip::cut_file(parse({}), "/nonexistent/in.mid", "/tmp/never-written.mid");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err_text, "cannot open input file /nonexistent/in.mid\n");
  for (const auto& set : {std::vector<std::string>{}, std::vector<std::string>{"-chns", "10"}}) {
    r = tracksnip::list_file(parse(set), "/nonexistent/in.mid", true);  // a listing, or its dry run
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err_text, "cannot open input file /nonexistent/in.mid\n");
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
        if (round == 0) got[w].push_back(bytes(r.bytes.begin(), r.bytes.end()));
        else if (bytes(r.bytes.begin(), r.bytes.end()) != got[w][i]) got[w][i].clear();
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
      {"its dry run fails as the cut does", {"-from", "1"}, bad_track, 1, false,
       "Error: unexpected byte: 0xf4\n  in the input, track 2, at byte 39\n"},
      {"its verbatim copy is listed damaged", {"-trks", "1,2"}, bad_track, 1, true, ""},
      {"not a MIDI file", {}, from_hex("52 49 46 46"), 1, false, "Error: expecting MThd\n  in the input, at byte 0\n"},
      {"the cut's warnings come first", {"-chns", "1"}, header(1, 2, 480) + chunk("MTrk", eot), 0, true,
       "Error: track 2 is missing from the input\n"},
  };
  for (const auto& c : cases) {
    tracksnip::result r = tracksnip::list(parse(c.options), c.input, false);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.out_text.rfind("File     (from memory)", 0) == 0, c.listed) << c.name << "\n" << r.out_text;
    EXPECT_EQ(r.err_text, c.err) << c.name;
  }
}

// Pieces whose chunks are larger than what may wait for the writer thread, and the stand-ins of
// a track the input lacks, land in their pieces as the cuts with the pieces' bounds write them.
TEST(Api, LargePiecesAndMissingTracksAreTheCutsOfThePiecesBounds) {
  char dir_template[] = "/tmp/tracksnip-test-XXXXXX";
  std::filesystem::path dir = mkdtemp(dir_template);
  bytes notes, pair = from_hex("0A 90 3C 40 0A 80 3C 00");
  for (int i = 0; i < 1200000; i++) notes.insert(notes.end(), pair.begin(), pair.end());  // 9.2 MiB, 24 M ticks
  bytes input = smf(1, 480, {from_hex("00 FF 51 03 07 A1 20") + eot, notes + eot});
  input[11] = 3;  // three tracks declared, two present
  std::ofstream(dir / "in.mid", std::ios::binary)
      .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
  tracksnip::options o = parse({"-every", "12000000ticks"});
  tracksnip::result r = tracksnip::cut_pieces(o, (dir / "in.mid").string(), (dir / "p%d.mid").string());
  ASSERT_EQ(r.status, 0) << r.err_text;
  for (int k = 1; k <= 2; k++) {
    o.every.reset();
    o.start_tick = (k - 1) * 12000000;
    o.end_tick = k < 2 ? 12000000 : -1;
    tracksnip::result single = tracksnip::cut(o, input);
    std::ifstream piece(dir / ("p" + std::to_string(k) + ".mid"), std::ios::binary);
    bytes got(std::istreambuf_iterator<char>(piece), {});
    EXPECT_GT(got.size(), size_t{4} << 20) << k;
    EXPECT_EQ(got, bytes(single.bytes.begin(), single.bytes.end())) << k;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "p3.mid"));
  std::filesystem::remove_all(dir);
}

TEST(Api, CutPiecesWritesTheCutsOfThePiecesBounds) {
  char dir_template[] = "/tmp/tracksnip-test-XXXXXX";
  std::filesystem::path dir = mkdtemp(dir_template);
  bytes input = song();
  std::ofstream(dir / "in.mid", std::ios::binary)
      .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
  tracksnip::options o = parse({"-chns", "1,10", "-every", "2beats"});  // 64 notes of 480 ticks: 32 pieces
  tracksnip::result r = tracksnip::cut_pieces(o, (dir / "in.mid").string(), (dir / "p%02d.mid").string());
  ASSERT_EQ(r.status, 0) << r.err_text;
  double total = 0;
  for (int k = 1; k <= 32; k++) {
    o.every.reset();
    o.start_tick = (k - 1) * 960;
    o.end_tick = k < 32 ? k * 960 : -1;
    tracksnip::result single = tracksnip::cut(o, input);
    char name[32];
    std::snprintf(name, sizeof name, "p%02d.mid", k);
    std::ifstream piece(dir / name, std::ios::binary);
    EXPECT_EQ(bytes(std::istreambuf_iterator<char>(piece), {}), bytes(single.bytes.begin(), single.bytes.end())) << k;
    total += single.duration;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "p33.mid"));
  EXPECT_DOUBLE_EQ(r.duration, total);
  EXPECT_EQ(std::count(r.out_text.begin(), r.out_text.end(), '\n'), 32);
  r = tracksnip::cut_pieces(parse({}), (dir / "in.mid").string(), (dir / "q%d.mid").string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err_text, "Error: a split needs the pieces' length (-every)\n");
  std::filesystem::remove_all(dir);
}
