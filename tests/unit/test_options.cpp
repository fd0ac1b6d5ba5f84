// The command line: lookup, values as the formatted scan reads them, version and usage.
#include <gtest/gtest.h>

#include <set>

#include "cli/help.h"
#include "cli/options.h"
#include "helpers.h"

using namespace tracksnip;

// Lends a list of strings out as the argc and argv of main. The pointers refer to the strings in
// args, so args must not change after construction, and a copied holder would still point into the
// one it was copied from. No null pointer follows the last argument, so readers must stop at argc.
struct argv_holder {
  explicit argv_holder(std::vector<std::string> a) : args(std::move(a)) {
    // The reference matters: a loop variable held by value would leave pointers to strings already
    // destroyed.
    for (std::string& s : args) ptrs.push_back(s.data());
  }
  int argc() { return static_cast<int>(ptrs.size()); }
  char** argv() { return ptrs.data(); }
  std::vector<std::string> args;
  std::vector<char*> ptrs;
};

// The result is the index after the match, where an option's value stands: the last -from is at 3,
// so 4 comes back, and the program's name at 0 gives 1. No match, or an argc of 0, gives -1.
TEST(Options, GetargFindsTheLastOccurrence) {
  argv_holder a({"tracksnip", "-from", "10", "-from", "20", "in", "out"});
  EXPECT_EQ(getarg("-from", a.argc(), a.argv()), 4);
  EXPECT_EQ(getarg("tracksnip", a.argc(), a.argv()), 1);
  EXPECT_EQ(getarg("-to", a.argc(), a.argv()), -1);
  EXPECT_EQ(getarg("-from", 0, a.argv()), -1);
}

// Parses the options as a full command line, with the program's name before them and two file
// names after. An option that lacks its value therefore stands right before the file names.
static parse_result parse(std::vector<std::string> options) {
  std::vector<std::string> args{"tracksnip"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("in.mid");
  args.push_back("out.mid");
  // The holder outlives the call, so whatever in the result might point into argv stays good until
  // the next parse, which frees it. Results of two calls should not be used together through such
  // pointers.
  static argv_holder* keep = nullptr;
  delete keep;
  keep = new argv_holder(args);
  return parse_command_line(keep->argc(), keep->argv());
}

TEST(Options, Lists) {
  struct {
    std::vector<std::string> options;
    // Numbers keep the order given, so 3,1 is not sorted, and a range such as 3-5 is written out
    // as 3, 4, 5. The lists to leave out are stored beside the others and not subtracted: in the
    // last case tracks still holds 2.
    std::vector<int> tracks, channels, exclude_tracks, exclude_channels;
  } cases[] = {
      {{"-trks", "3,1"}, {3, 1}, {}, {}, {}},
      {{"-trks", "1,3-5,9"}, {1, 3, 4, 5, 9}, {}, {}, {}},
      {{"-trks", "1,2,3,4,5,6,7,8,9,10,11,12,13,14"}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, {}, {}, {}},
      {{"-trks", "40"}, {40}, {}, {}, {}},  // checked against the file once its header is read
      {{"-chns", "10,1"}, {}, {10, 1}, {}, {}},
      {{"-chns", "1-3,16"}, {}, {1, 2, 3, 16}, {}, {}},
      {{"-trks", "2", "-trks", "5"}, {5}, {}, {}, {}},  // the last occurrence wins
      {{"-notrks", "2-3"}, {}, {}, {2, 3}, {}},
      {{"-nochns", "10"}, {}, {}, {}, {10}},
      {{"-trks", "1-3", "-notrks", "2", "-chns", "1,2", "-nochns", "2"}, {1, 2, 3}, {1, 2}, {2}, {2}},
  };
  for (const auto& c : cases) {
    parse_result p = parse(c.options);
    // Stops at a refused command line, since its options would say nothing, and shows the parser's
    // message.
    ASSERT_TRUE(p.proceed) << p.err_text;
    EXPECT_EQ(p.opts.tracks, c.tracks) << testing::PrintToString(c.options);
    EXPECT_EQ(p.opts.channels, c.channels) << testing::PrintToString(c.options);
    EXPECT_EQ(p.opts.exclude_tracks, c.exclude_tracks) << testing::PrintToString(c.options);
    EXPECT_EQ(p.opts.exclude_channels, c.exclude_channels) << testing::PrintToString(c.options);
  }
}

TEST(Options, Switches) {
  options none = parse({}).opts;
  EXPECT_FALSE(none.chase || none.restrike || none.trim || none.nofiller);
  options o = parse({"-nofiller", "-from", "5", "-chase", "-trim", "-restrike"}).opts;
  EXPECT_TRUE(o.chase && o.restrike && o.trim && o.nofiller);
  // The bound has to be present before the next line dereferences it; std::get would then throw if
  // its unit were not ticks.
  ASSERT_TRUE(o.start);
  EXPECT_EQ(std::get<bound::ticks>(o.start->at).tick, 5);
  // Giving a switch twice is no mistake and does not turn it off again.
  EXPECT_TRUE(parse({"-trim", "-trim"}).opts.trim);
}

TEST(Options, MistakesAreErrors) {
  struct {
    std::vector<std::string> args;  // before the two file names
    const char* err;
  } cases[] = {
      {{"-fromsecs", "3"}, "Error: unknown option -fromsecs (did you mean -fromsec?)\n"},
      {{"--chns", "1"}, "Error: unknown option --chns (did you mean -chns?)\n"},
      {{"-trak", "1"}, "Error: unknown option -trak (did you mean -trks?)\n"},
      {{"-everyy", "1s"}, "Error: unknown option -everyy (did you mean -every?)\n"},
      {{"-verbose"}, "Error: unknown option -verbose\n"},  // nothing within two edits
      {{"-"}, "Error: unknown option -\n"},
      {{"stray"}, "Error: unexpected argument stray\n"},
      {{"-from", "5", "6"}, "Error: unexpected argument 6\n"},
      {{"-chns", "ten"}, "Error: -chns needs a list of numbers such as 1,3-5, not ten\n"},
      {{"-trks", ""}, "Error: -trks needs a list of numbers such as 1,3-5, not an empty value\n"},
      {{"-chns", "\x1b[2J\a"}, "Error: -chns needs a list of numbers such as 1,3-5, not \\x1b[2J\\x07\n"},
      {{"-\x1b[2J"}, "Error: unknown option -\\x1b[2J\n"},
      {{"-trks", "2,x,3"}, "Error: -trks needs a list of numbers such as 1,3-5, not 2,x,3\n"},
      {{"-trks", " 2"}, "Error: -trks needs a list of numbers such as 1,3-5, not  2\n"},
      {{"-trks", "5-3"}, "Error: -trks needs a list of numbers such as 1,3-5, not 5-3\n"},
      {{"-trks", "1,"}, "Error: -trks needs a list of numbers such as 1,3-5, not 1,\n"},
      {{"-chns", "17"}, "Error: channels are numbered 1 to 16, not 17\n"},
      {{"-chns", "0-2"}, "Error: channels are numbered 1 to 16, not 0\n"},
      {{"-nochns", "17"}, "Error: channels are numbered 1 to 16, not 17\n"},
      {{"-notrks", "1-x"}, "Error: -notrks needs a list of numbers such as 1,3-5, not 1-x\n"},
      {{"-nochns"},
       "Error: -nochns needs a value, or the output file is missing (the last two arguments are the input and "
       "the output)\n"},
      {{"-nofiller", "1"}, "Error: unexpected argument 1\n"},  // a switch takes no value
      {{"-Chase"}, "Error: unknown option -Chase (did you mean -chase?)\n"},
      {{"-from", "x"}, "Error: -from needs a whole number of ticks (0 or more), not x\n"},
      {{"-to", "-5"}, "Error: -to needs a whole number of ticks (0 or more), not -5\n"},
      {{"-from", " 42abc"}, "Error: -from needs a whole number of ticks (0 or more), not  42abc\n"},
      {{"-from", "2147483648"}, "Error: -from needs a whole number of ticks (0 or more), not 2147483648\n"},
      {{"-fromsec", "y"}, "Error: -fromsec needs a number of 0 or more, not y\n"},
      {{"-tobeat", "2.5x"}, "Error: -tobeat needs a number of 0 or more, not 2.5x\n"},
      {{"-frombeat", "-2"}, "Error: -frombeat needs a number of 0 or more, not -2\n"},
      {{"-tosec", "1.2.3"}, "Error: -tosec needs a number of 0 or more, not 1.2.3\n"},
      {{"-json"}, "Error: -json goes with -list\n"},
      {{"-rollwidth", "800"}, "Error: -rollwidth goes with -roll\n"},
      // two options for one end, in every unit
      {{"-from", "5", "-fromsec", "1"}, "Error: give one start bound, not both -from and -fromsec\n"},
      {{"-fromsec", "1", "-from", "5"}, "Error: give one start bound, not both -fromsec and -from\n"},
      {{"-frombeat", "1", "-from", "5", "-from", "6"}, "Error: give one start bound, not both -frombeat and -from\n"},
      {{"-to", "9", "-tobeat", "8"}, "Error: give one end bound, not both -to and -tobeat\n"},
      {{"-tosec", "3", "-tobeat", "2"}, "Error: give one end bound, not both -tosec and -tobeat\n"},
      {{"-tobar", "3", "-tomarker", "x"}, "Error: give one end bound, not both -tobar and -tomarker\n"},
      {{"-frommarker", "a", "-frombar", "2"}, "Error: give one start bound, not both -frommarker and -frombar\n"},
  };
  for (const auto& c : cases) {
    parse_result p = parse(c.args);
    EXPECT_FALSE(p.proceed) << testing::PrintToString(c.args);
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.out_text, "");
    EXPECT_EQ(p.err_text, c.err);
  }
}

// A bound as a short text: its unit and value, or "none".
static std::string describe(const std::optional<bound>& b) {
  if (!b) return "none";
  // One overload for each unit: std::visit must be able to call the visitor for every alternative,
  // so a unit added to the bound won't compile here until it gets a line of its own.
  struct {
    std::string operator()(const bound::ticks& t) const { return "ticks " + std::to_string(t.tick); }
    std::string operator()(const bound::seconds& s) const { return "seconds " + std::to_string(s.nanoseconds) + " ns"; }
    // PrintToString gives 2.5 and 8 where std::to_string would give 2.500000 and 8.000000, which
    // the expected texts do not hold.
    std::string operator()(const bound::beats& q) const { return "beats " + testing::PrintToString(q.quarters); }
    std::string operator()(const bound::bar& r) const {
      // Beat 0 is no position in a bar: it appears when an end bar was given without a beat, so
      // -tobar 16 reads 16:0.
      return "bar " + std::to_string(r.number) + ":" + testing::PrintToString(r.beat);
    }
    std::string operator()(const bound::marker_name& m) const { return "marker " + m.text; }
  } text;
  return std::visit(text, b->at);
}

// Each end gets the bound its one option gives, in any unit, whatever the other end's is.
TEST(Options, Bounds) {
  struct {
    std::vector<std::string> args;
    // The colon forms are added up in seconds: 1:30.25 is 60 + 30.25 = 90.25, and 1:02:03 is 3600
    // + 120 + 3 = 3723. Both are then held in nanoseconds. An end that got no option must stay
    // empty, whatever the other one holds.
    const char *start, *end;
  } cases[] = {
      {{}, "none", "none"},
      {{"-from", "42", "-to", "2147483647"}, "ticks 42", "ticks 2147483647"},
      {{"-fromsec", ".5", "-tobeat", "2.5"}, "seconds 500000000 ns", "beats 2.5"},
      {{"-fromsec", "1:30.25", "-tosec", "1:02:03"}, "seconds 90250000000 ns", "seconds 3723000000000 ns"},
      {{"-tosec", "0.25"}, "none", "seconds 250000000 ns"},
      {{"-to", "960", "-frombeat", "1"}, "beats 1", "ticks 960"},
      {{"-from", "960", "-tobeat", "8"}, "ticks 960", "beats 8"},
      {{"-frombar", "9:2.5", "-tomarker", "Chorus"}, "bar 9:2.5", "marker Chorus"},
      {{"-tobar", "16", "-from", "3"}, "ticks 3", "bar 16:0"},  // the whole bar
      {{"-from", "1", "-from", "2"}, "ticks 2", "none"},        // the last one given
  };
  for (const auto& c : cases) {
    options o = parse(c.args).opts;
    EXPECT_EQ(describe(o.start), c.start) << testing::PrintToString(c.args);
    EXPECT_EQ(describe(o.end), c.end) << testing::PrintToString(c.args);
  }
}

// Seconds are read as the decimals they are written in, down to the nanosecond, and clamped
// below at the largest time a bound holds: rounded down either way.
TEST(Options, SecondsAreReadExactly) {
  struct {
    const char* text;
    // Empty means the text is refused. After a colon, seconds need two digits and stay below 60,
    // so 1:5 and 1:60 fail, while 90 seconds may be written as 1:30. Digits past the ninth decimal
    // are dropped, so 1.9999999999 ends in nine nines and does not become 2 seconds. Values too
    // large give INT64_MAX and are not refused.
    std::optional<int64_t> nanoseconds;
  } cases[] = {
      {"10.1", 10'100'000'000},
      {"24.5", 24'500'000'000},
      {"0", 0},
      {".5", 500'000'000},
      {"7.", 7'000'000'000},
      {"0.000000001", 1},
      {"1.9999999999", 1'999'999'999},
      {"1:30", 90'000'000'000},
      {"0:07.5", 7'500'000'000},
      {"1:02:03.25", 3'723'250'000'000},
      {"0:59.9999999999", 59'999'999'999},
      {"9223372036.854775807", INT64_MAX},
      {"99999999999999999999999", INT64_MAX},
      {"2147483647:00:00", INT64_MAX},
      {"", std::nullopt},
      {".", std::nullopt},
      {"1e3", std::nullopt},
      {"-1", std::nullopt},
      {"1:60", std::nullopt},
      {"1:5", std::nullopt},
      {"1:60:00", std::nullopt},
      {"1.2.3", std::nullopt},
  };
  for (const auto& c : cases) {
    std::optional<bound::seconds> s = parse_seconds(c.text);
    EXPECT_EQ(s.has_value(), c.nanoseconds.has_value()) << c.text;
    // Reads the values only when both are there; a mismatch has already been reported by the line
    // above, and the loop goes on to the next text.
    if (s && c.nanoseconds) {
      EXPECT_EQ(s->nanoseconds, *c.nanoseconds) << c.text;
    }
  }
}

TEST(Options, PieceLengths) {
  using length = options::piece_length;
  struct {
    const char* value;
    length::unit_kind unit;
    // For the other units this is the number as written, and only beats have a fraction among
    // these cases. The second-based ones stay well below 2 to the 53rd, so the double holds them
    // exactly: 1:30 is 90e9.
    double amount;  // seconds: in nanoseconds
  } cases[] = {
      {"10s", length::seconds, 10e9},
      {"0.5s", length::seconds, 0.5e9},
      {"1:30", length::seconds, 90e9},
      {"0:07.5", length::seconds, 7.5e9},
      {"16beats", length::beats, 16},
      {"1.5beats", length::beats, 1.5},
      {"8bars", length::bars, 8},
      {"1920ticks", length::ticks, 1920},
      {"0.1s", length::seconds, 1e8},
      {"0.0000000019s", length::seconds, 1},  // rounded down to the nanosecond
      {"1bar", length::bars, 1},
      {"8bar", length::bars, 8},
      {"16beat", length::beats, 16},
      {"480tick", length::ticks, 480},
      {"10sec", length::seconds, 10e9},
      {"10secs", length::seconds, 10e9},
      {"2.5seconds", length::seconds, 2.5e9},
  };
  for (const auto& c : cases) {
    parse_result p = parse({"-every", c.value});
    ASSERT_TRUE(p.proceed) << c.value << p.err_text;
    ASSERT_TRUE(p.opts.every) << c.value;
    EXPECT_EQ(p.opts.every->unit, c.unit) << c.value;
    // Lengths in seconds are kept as whole nanoseconds and the rest in amount, so each unit is
    // checked in the field that carries it.
    if (c.unit == length::seconds)
      EXPECT_EQ(p.opts.every->nanoseconds, static_cast<int64_t>(c.amount)) << c.value;
    else
      EXPECT_EQ(p.opts.every->amount, c.amount) << c.value;
  }
  // Without -every the option stays empty, which is how a run without splitting is told from a
  // split.
  EXPECT_FALSE(parse({}).opts.every);
  // A length must be above zero after rounding: 0.0000000001s is a tenth of a nanosecond, comes
  // down to 0 and is refused like 0s. Ticks and bars must be whole, a unit is required, and m:ss
  // takes no unit after it. The unit words are a fixed list, so seconds is taken but second is
  // not.
  for (const char* wrong :
       {"10",       "s",      "0s",    "0:00", "-5s",   "1.5ticks",        "2.5bars", "0ticks", "10m",
        "10 s",     "1:60",   "1:",    ":30",  "1:30s", "2147483648ticks", "beats",   "1e3s",   "0.0000000001s",
        "10second", "1.5bar", "10ssec"}) {
    parse_result p = parse({"-every", wrong});
    EXPECT_FALSE(p.proceed) << wrong;
    EXPECT_EQ(p.err_text, std::string("Error: -every needs a length such as 10s, 8bars, 16beats or 1920ticks, not ") +
                              wrong + "\n");
  }
}

TEST(Options, AnOptionWhoseValueWouldBeAFileNameNeedsAValue) {
  // In both lines the option stands third from the end, so the next argument is the input file and
  // can't serve as its value.
  for (std::vector<std::string> args : {std::vector<std::string>{"tracksnip", "-fromsec", "in.mid", "out.mid"},
                                        {"tracksnip", "-trks", "1", "-chns", "in.mid", "out.mid"}}) {
    argv_holder a(args);
    parse_result p = parse_command_line(a.argc(), a.argv());
    EXPECT_FALSE(p.proceed);
    // args.size() - 3 is the option before the two file names: -fromsec in the first line and
    // -chns in the second, where the complete -trks 1 goes unmentioned.
    EXPECT_EQ(p.err_text, "Error: " + args[args.size() - 3] +
                              " needs a value, or the output file is missing (the last two arguments are the input "
                              "and the output)\n");
  }
}

TEST(Options, ReplaceNeedsThreeIntegers) {
  // Too few numbers, an empty value and letters all end in the same message, which does not quote
  // the value.
  for (const char* v : {"1,2", "", "a,b,c"}) {
    parse_result p = parse({"-replace", v});
    EXPECT_FALSE(p.proceed);
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.err_text, "Error: -replace needs trk,loc,val\n") << v;
  }
  parse_result p = parse({"-replace", "1,0,144"});
  // Checked first because the next line dereferences it. The numbers are read in the order trk,
  // loc, val, so 144 is the last.
  ASSERT_TRUE(p.opts.replace);
  EXPECT_EQ(p.opts.replace->val, 144);
}

TEST(Options, ListTakesTheLastArgumentAsTheInput) {
  struct {
    std::vector<std::string> args;
    bool list, json;
    // With -list one file name is enough and output stays empty. A lone dash is taken as the input
    // here, though among the options it is an unknown one. In the third case -list is itself one
    // of the last two arguments, so it is a file name and list stays false.
    const char *input, *output;
  } cases[] = {
      {{"tracksnip", "-list", "song.mid"}, true, false, "song.mid", ""},
      {{"tracksnip", "-chns", "10", "-list", "-json", "-"}, true, true, "-", ""},
      {{"tracksnip", "in.mid", "-list"}, false, false, "in.mid", "-list"},  // the last ones are files
  };
  for (auto& c : cases) {
    argv_holder a(c.args);
    parse_result p = parse_command_line(a.argc(), a.argv());
    EXPECT_TRUE(p.proceed) << testing::PrintToString(c.args);
    EXPECT_EQ(p.list, c.list) << testing::PrintToString(c.args);
    EXPECT_EQ(p.json, c.json) << testing::PrintToString(c.args);
    EXPECT_EQ(p.input, c.input) << testing::PrintToString(c.args);
    EXPECT_EQ(p.output, c.output) << testing::PrintToString(c.args);
  }
}

TEST(Options, RollTakesItsFileAndTheLastArgumentAsTheInput) {
  struct {
    std::vector<std::string> args;
    const char* roll;  // none: the command line is refused with err
    int width;
    const char *input, *err;
  } cases[] = {
      {{"tracksnip", "-roll", "song.svg", "song.mid"}, "song.svg", 1600, "song.mid", ""},
      {{"tracksnip", "-rollwidth", "800", "-trks", "2", "-roll", "-", "-"}, "-", 800, "-", ""},
      {{"tracksnip", "-roll", "a.svg", "-roll", "b.svg", "-rollwidth", "9", "in.mid"}, "b.svg", 9, "in.mid", ""},
      {{"tracksnip", "-roll", "a.svg", "-list", "in.mid"},
       nullptr,
       0,
       "",
       "Error: -roll draws the file and -list lists it: give one of them\n"},
      {{"tracksnip", "-roll", "a.svg", "-rollwidth", "wide", "in.mid"},
       nullptr,
       0,
       "",
       "Error: -rollwidth needs a whole number of pixels, such as 1600, not wide\n"},
      {{"tracksnip", "-roll", "a.svg", "in.mid", "out.mid"}, nullptr, 0, "", "Error: unexpected argument in.mid\n"},
      {{"tracksnip", "-roll", "a.svg", "-outdir", "d", "a.mid", "b.mid"},
       nullptr,
       0,
       "",
       "Error: -roll draws one file: give one input, without -outdir or -files-from\n"},
      {{"tracksnip", "-trks", "1", "-roll", "in.mid"},
       nullptr,
       0,
       "",
       "Error: -roll needs a value, or the input file is missing (the last argument is the input)\n"},
  };
  for (auto& c : cases) {
    argv_holder a(c.args);
    parse_result p = parse_command_line(a.argc(), a.argv());
    EXPECT_EQ(p.proceed, c.roll != nullptr) << testing::PrintToString(c.args);
    EXPECT_EQ(p.err_text, c.err) << testing::PrintToString(c.args);
    if (!p.proceed) continue;
    EXPECT_EQ(p.roll, std::optional<std::string>(c.roll)) << testing::PrintToString(c.args);
    EXPECT_EQ(p.roll_width, c.width) << testing::PrintToString(c.args);
    EXPECT_EQ(p.input, c.input) << testing::PrintToString(c.args);
    EXPECT_EQ(p.output, "") << testing::PrintToString(c.args);
    EXPECT_FALSE(p.list) << testing::PrintToString(c.args);
  }
}

// Compared byte for byte with what the program prints, so the double spaces and the blank after
// time at the end of a line belong to the text.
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
    "-json  with -list: as JSON\n"
    "-frombar b (bar from 1, or bar:beat)\n"
    "-tobar b  (-tobar 16 holds bar 16)\n"
    "-frommarker text\n"
    "-tomarker text\n"
    "-fromsec and -tosec also take m:ss and h:mm:ss\n"

    "-notrks n1,n2,..(tracks to leave out)\n"
    "-nochns n1,n2,..(channels to leave out)\n"
    "-chase  carry controllers and bends set before the start\n"
    "-restrike  strike again the notes sounding at the start\n"
    "-trim  from the first note to where the last one stops\n"
    "-nofiller  no filler note pair\n"
    "-every LEN  split into pieces of LEN (10s, 8bars, 16beats, 1920ticks)\n";

TEST(Options, VersionAndUsage) {
  // The error line comes first, and the whole usage follows it on the error output.
  const std::string too_few = std::string("Error: give an input and an output file\n") + usage;
  const std::string help = help_text();
  struct {
    std::vector<std::string> args;
    // -h prints the usage on the normal output yet ends with 1, while --help prints the longer
    // help and ends with 0. A version request wins over -h even when it comes second.
    int status;
    std::string out, err;
  } cases[] = {
      {{"tracksnip"}, 1, "", too_few},  // too few arguments: the usage as an error
      {{"tracksnip", "in.mid"}, 1, "", too_few},
      {{"tracksnip", "-ver"}, 0, "1.10 September 22 2006\n", ""},
      {{"tracksnip", "-h", "-ver", "a", "b"}, 0, "1.10 September 22 2006\n", ""},
      {{"tracksnip", "-h", "a", "b"}, 1, usage, ""},
      {{"tracksnip", "a", "-h"}, 1, usage, ""},  // looked up over the whole line
      {{"tracksnip", "--version"}, 0, "1.10 September 22 2006\n", ""},
      {{"tracksnip", "--help", "a", "b"}, 0, help, ""},  // asked for: no failure
      {{"tracksnip", "--help"}, 0, help, ""},
      {{"tracksnip", "-list"}, 1, "", too_few},
  };
  for (auto& c : cases) {
    // Uses run_args and not the parser alone, because the two outputs and the exit status are what
    // is compared.
    run_result r = run_args(c.args);
    EXPECT_EQ(r.out, c.out) << testing::PrintToString(c.args);
    EXPECT_EQ(r.err, c.err) << testing::PrintToString(c.args);
    EXPECT_EQ(r.status, c.status);
  }
}

// The help names every option the parser takes, and no other.
TEST(Options, TheHelpNamesEveryOption) {
  std::string help = help_text();
  // A dash or two and letters (dashes between them), after the start of a line, a space, a comma
  // or a parenthesis.
  std::set<std::string> named;
  for (size_t at = 0; (at = help.find('-', at)) != std::string::npos;) {
    bool starts = at == 0 || std::string(" \n,(").find(help[at - 1]) != std::string::npos;
    size_t letters = help.find_first_not_of('-', at);
    size_t end = help.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", letters);
    if (starts && letters - at <= 2 && end > letters) named.insert(help.substr(at, end - at));
    at = std::max(end, at + 1);
  }
  std::vector<std::string> names = option_names();
  EXPECT_EQ(named, std::set<std::string>(names.begin(), names.end()));
  for (const std::string& line : {std::string("usage:\n"), std::string("examples:\n")})
    EXPECT_NE(help.find(line), std::string::npos) << line;
}
