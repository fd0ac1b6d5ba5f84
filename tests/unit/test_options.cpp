// The command line: lookup, values as the formatted scan reads them, version and usage.
#include <gtest/gtest.h>

#include "cli/options.h"
#include "cli/run.h"
#include "common/state.h"
#include "helpers.h"

struct argv_holder {
  explicit argv_holder(std::vector<std::string> a) : args(std::move(a)) {
    for (std::string& s : args) ptrs.push_back(s.data());
  }
  int argc() { return static_cast<int>(ptrs.size()); }
  char** argv() { return ptrs.data(); }
  std::vector<std::string> args;
  std::vector<char*> ptrs;
};

TEST(Options, GetargFindsTheLastOccurrence) {
  argv_holder a({"tracksnip", "-from", "10", "-from", "20", "in", "out"});
  EXPECT_EQ(getarg("-from", a.argc(), a.argv()), 4);
  EXPECT_EQ(getarg("tracksnip", a.argc(), a.argv()), 1);
  EXPECT_EQ(getarg("-to", a.argc(), a.argv()), -1);
  EXPECT_EQ(getarg("-from", 0, a.argv()), -1);
}

static command_line parse(std::vector<std::string> options) {
  reset_run_state();
  std::vector<std::string> args{"tracksnip"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("in.mid");
  args.push_back("out.mid");
  static argv_holder* keep = nullptr;
  delete keep;
  keep = new argv_holder(args);
  return read_options(keep->argc(), keep->argv());
}

static std::string selected(const int* table, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += table[i] ? '1' : '0';
  return s;
}

TEST(Options, TrackLists) {
  struct {
    std::vector<std::string> options;
    int count;
    const char* first_eight;
    int flag;
  } cases[] = {
      {{"-trks", "3,1"}, 2, "10100000", 1},
      {{"-trks", "0,33"}, 2, "00000000", 1},
      {{"-trks", ""}, 0, "11111111", 0},
      {{"-trks", "abc"}, 0, "11111111", 0},
      {{"-trks", " 2, 4"}, 2, "01010000", 1},
      {{"-trks", "2 ,4"}, 1, "01000000", 1},  // the comma must follow the number at once
      {{"-trks", "1,2,3,4,5,6,7,8,9,10,11,12,13,14"}, 12, "11111111", 1},
      {{"-trks", "2,x,3"}, 1, "01000000", 1},
  };
  for (const auto& c : cases) {
    command_line cl = parse(c.options);
    EXPECT_EQ(cl.list_count, c.count) << c.options[1];
    EXPECT_EQ(selected(tocopy, 8), c.first_eight) << c.options[1];
    EXPECT_EQ(trkflag, c.flag) << c.options[1];
  }
  parse({"-trks", "1,2,3,4,5,6,7,8,9,10,11,12,13,14"});
  EXPECT_EQ(tocopy[12], 0);  // the thirteenth number is not read
}

TEST(Options, ChannelLists) {
  parse({"-chns", "17"});
  EXPECT_EQ(selected(ctocopy, 16), "0000000000000000");
  EXPECT_EQ(chnflag, 1);
  parse({"-chns", "10,1"});
  EXPECT_EQ(selected(ctocopy, 16), "1000000001000000");
  parse({"-chns", "none"});
  EXPECT_EQ(selected(ctocopy, 16), "1111111111111111");
  EXPECT_EQ(chnflag, 0);
}

TEST(Options, ValuesThatDoNotScanKeepTheirDefaults) {
  parse({"-from", "x", "-fromsec", "y"});
  EXPECT_EQ(start_tick, -1);
  EXPECT_EQ(start_seconds, -1.0f);
  EXPECT_EQ(use_seconds, 1);
  parse({"-from", " 42abc", "-tobeat", "2.5x"});
  EXPECT_EQ(start_tick, 42);
  EXPECT_EQ(end_beats, 2.5f);
  EXPECT_EQ(use_beats, 1);
}

TEST(Options, AnOptionStandingLastHasNoValueAndIsAbsent) {
  reset_run_state();
  argv_holder a({"tracksnip", "in.mid", "-fromsec"});
  read_options(a.argc(), a.argv());
  EXPECT_EQ(use_seconds, 0);
}

TEST(Options, ReplaceNeedsThreeIntegers) {
  for (const char* v : {"1,2", "", "a,b,c"})
    EXPECT_EQ(fatal_message([&] { parse({"-replace", v}); }),
              "Error: -replace needs trk,loc,val\n")
        << v;
  command_line cl = parse({"-replace", "1,0,144"});
  EXPECT_TRUE(cl.replace.wanted);
  EXPECT_EQ(cl.replace.val, 144);
}

static const char usage[] =
    "tracksnip version 1.10 September 22 2006\n"
    "\n"
    "tracksnip copies selected tracks, channels, time \n"
    "interval of the input midi file to the output file.\n"
    "\n"
    "usage:\n"
    "tracksnip <options> input.mid output.mid\n"
    "\n"
    "options:\n"
    "-ver  version information\n"
    "-trks n1,n2,..(starting from 1)\n"
    "-chns n1,n2,..(starting from 1)\n"
    "-from n (in midi ticks)\n"
    "-to n   (in midi ticks)\n"
    "-fromsec %f (in seconds)\n"
    "-tosec %f (in seconds)\n"
    "-frombeat %f\n"
    "-tobeat %f\n"
    "-replace trk,loc,val\n";

TEST(Options, VersionAndUsage) {
  struct {
    std::vector<std::string> args;
    int status;
    std::string out;
  } cases[] = {
      {{"tracksnip"}, 1, usage},
      {{"tracksnip", "in.mid"}, 1, usage},
      {{"tracksnip", "-ver"}, 0, "1.10 September 22 2006\n"},
      {{"tracksnip", "-h", "-ver", "a", "b"}, 0, "1.10 September 22 2006\n"},
      {{"tracksnip", "-h", "a", "b"}, 1, usage},
      {{"tracksnip", "a", "-h"}, 1, usage},  // an output named like an option is that option too
      {{"tracksnip", "--version"}, 0, "1.10 September 22 2006\n"},
      {{"tracksnip", "--help", "a", "b"}, 1, usage},
  };
  for (auto& c : cases) {
    argv_holder a(c.args);
    testing::internal::CaptureStdout();
    int status = tracksnip_main(a.argc(), a.argv());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << testing::PrintToString(c.args);
    EXPECT_EQ(status, c.status);
  }
}
