// The command line: lookup, values as the formatted scan reads them, version and usage.
#include <gtest/gtest.h>

#include "cli/options.h"
#include "helpers.h"

using namespace tracksnip;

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

static parse_result parse(std::vector<std::string> options) {
  std::vector<std::string> args{"tracksnip"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("in.mid");
  args.push_back("out.mid");
  static argv_holder* keep = nullptr;
  delete keep;
  keep = new argv_holder(args);
  return parse_command_line(keep->argc(), keep->argv());
}

// The first n entries of the table that a list selects (every entry without a list).
static std::string selected(const std::vector<int>& list, int n) {
  std::string s;
  for (int i = 1; i <= n; i++) {
    bool on = list.empty();
    for (int v : list) on = on || v == i;
    s += on ? '1' : '0';
  }
  return s;
}

TEST(Options, TrackLists) {
  struct {
    std::vector<std::string> options;
    int count;
    const char* first_eight;
  } cases[] = {
      {{"-trks", "3,1"}, 2, "10100000"},
      {{"-trks", "0,33"}, 2, "00000000"},
      {{"-trks", ""}, 0, "11111111"},
      {{"-trks", "abc"}, 0, "11111111"},
      {{"-trks", " 2, 4"}, 2, "01010000"},
      {{"-trks", "2 ,4"}, 1, "01000000"},  // the comma must follow the number at once
      {{"-trks", "1,2,3,4,5,6,7,8,9,10,11,12,13,14"}, 12, "11111111"},
      {{"-trks", "2,x,3"}, 1, "01000000"},
  };
  for (const auto& c : cases) {
    parse_result p = parse(c.options);
    EXPECT_EQ(p.opts.tracks.size(), static_cast<size_t>(c.count)) << c.options[1];
    EXPECT_EQ(selected(p.opts.tracks, 8), c.first_eight) << c.options[1];
  }
  EXPECT_EQ(selected(parse({"-trks", "1,2,3,4,5,6,7,8,9,10,11,12,13,14"}).opts.tracks, 13)[12],
            '0');  // the thirteenth number is not read
}

TEST(Options, ChannelLists) {
  EXPECT_EQ(selected(parse({"-chns", "17"}).opts.channels, 16), "0000000000000000");
  EXPECT_EQ(selected(parse({"-chns", "10,1"}).opts.channels, 16), "1000000001000000");
  EXPECT_TRUE(parse({"-chns", "none"}).opts.channels.empty());
}

TEST(Options, ValuesThatDoNotScanKeepTheirDefaults) {
  options o = parse({"-from", "x", "-fromsec", "y"}).opts;
  EXPECT_EQ(o.start_tick, -1);
  EXPECT_EQ(o.start_seconds, -1.0f);
  EXPECT_TRUE(o.use_seconds);
  o = parse({"-from", " 42abc", "-tobeat", "2.5x"}).opts;
  EXPECT_EQ(o.start_tick, 42);
  EXPECT_EQ(o.end_beats, 2.5f);
  EXPECT_TRUE(o.use_beats);
}

TEST(Options, AnOptionStandingLastHasNoValueAndIsAbsent) {
  argv_holder a({"tracksnip", "in.mid", "-fromsec"});
  EXPECT_FALSE(parse_command_line(a.argc(), a.argv()).opts.use_seconds);
}

TEST(Options, ReplaceNeedsThreeIntegers) {
  for (const char* v : {"1,2", "", "a,b,c"}) {
    parse_result p = parse({"-replace", v});
    EXPECT_FALSE(p.proceed);
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.err_text, "Error: -replace needs trk,loc,val\n") << v;
  }
  parse_result p = parse({"-replace", "1,0,144"});
  ASSERT_TRUE(p.opts.replace);
  EXPECT_EQ(p.opts.replace->val, 144);
}

TEST(Options, ListTakesTheLastArgumentAsTheInput) {
  struct {
    std::vector<std::string> args;
    bool list, json;
    const char *input, *output;
  } cases[] = {
      {{"tracksnip", "-list", "song.mid"}, true, false, "song.mid", ""},
      {{"tracksnip", "-chns", "10", "-list", "-json", "-"}, true, true, "-", ""},
      {{"tracksnip", "in.mid", "-list"}, true, false, "-list", ""},
      {{"tracksnip", "-json", "in.mid", "out.mid"}, false, true, "in.mid", "out.mid"},
  };
  for (auto& c : cases) {
    argv_holder a(c.args);
    parse_result p = parse_command_line(a.argc(), a.argv());
    EXPECT_TRUE(p.proceed) << testing::PrintToString(c.args);
    EXPECT_EQ(p.opts.list, c.list) << testing::PrintToString(c.args);
    EXPECT_EQ(p.opts.json, c.json) << testing::PrintToString(c.args);
    EXPECT_EQ(p.input, c.input) << testing::PrintToString(c.args);
    EXPECT_EQ(p.output, c.output) << testing::PrintToString(c.args);
  }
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
    "-replace trk,loc,val\n"
    "-list  list what the file (or the cut) holds\n"
    "-json  with -list: as JSON\n";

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
      {{"tracksnip", "-list"}, 1, usage},
  };
  for (auto& c : cases) {
    run_result r = run_args(c.args);
    EXPECT_EQ(r.out, c.out) << testing::PrintToString(c.args);
    EXPECT_EQ(r.status, c.status);
  }
}
