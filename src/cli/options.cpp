// The command line. The last two arguments are the input and the output (with -list, the last
// one is the input); every argument before them is an option (a switch, or a name followed by its
// value), and the last occurrence of an option wins. -ver and -h (with their long forms) are
// looked up over the whole line first. A mistake ends the run with a message that says what was
// wrong.
#include "cli/options.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "api/option_values.h"

namespace tracksnip {

static const char version_text[] = "1.10 September 22 2006";

int getarg(const char* name, int argc, char** argv) {
  int found = -1;
  for (int k = 1; k <= argc; k++)
    if (std::string(argv[k - 1]) == name) found = k;
  return found;
}

static bool present(const char* name, int argc, char** argv) { return getarg(name, argc, argv) >= 0; }

static std::string usage_text() {
  return std::string("tracksnip version ") + version_text +
         "\n\n"
         "tracksnip copies selected tracks, channels, time \n"
         "interval of the input midi file to the output file.\n\n"
         "usage:\ntracksnip <options> input.mid output.mid\n\n"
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

}

namespace {

// The bounds as given, each option's last value, before they are resolved into one bound an end.
struct given_bounds {
  std::optional<int32_t> from, to;
  std::optional<bound::seconds> fromsec, tosec;
  std::optional<float> frombeat, tobeat;
  std::optional<bound::bar> frombar, tobar;
  std::optional<std::string> frommarker, tomarker;

  // One end's bound. Seconds come before beats; a beat bound at either end drops the tick bounds
  // of both; a bar or a marker is the end's only bound.
  std::optional<bound> resolve(bool start) const {
    const auto& sec = start ? fromsec : tosec;
    const auto& beat = start ? frombeat : tobeat;
    const auto& tick = start ? from : to;
    const auto& bar = start ? frombar : tobar;
    const auto& mark = start ? frommarker : tomarker;
    if (bar) return bound{*bar};
    if (mark) return bound{bound::marker_name{*mark}};
    if (sec) return bound{*sec};
    if (beat) return bound{bound::beats{*beat}};
    if (tick && !frombeat && !tobeat) return bound{bound::ticks{*tick}};
    return std::nullopt;
  }
};

void set_option(options& o, given_bounds& b, const std::string& name, const std::string& value) {
  const char* n = name.c_str();
  if (name == "-trks") {
    o.tracks = number_list(n, value);
  } else if (name == "-notrks") {
    o.exclude_tracks = number_list(n, value);
  } else if (name == "-chns") {
    o.channels = channel_list(n, value);
  } else if (name == "-nochns") {
    o.exclude_channels = channel_list(n, value);
  } else if (name == "-from" || name == "-to") {
    (name == "-from" ? b.from : b.to) = ticks(n, value);
  } else if (name == "-fromsec" || name == "-tosec") {
    (name == "-fromsec" ? b.fromsec : b.tosec) = seconds(n, value);
  } else if (name == "-frombeat" || name == "-tobeat") {
    (name == "-frombeat" ? b.frombeat : b.tobeat) = decimal(n, value);
  } else if (name == "-frombar" || name == "-tobar") {
    (name == "-frombar" ? b.frombar : b.tobar) = bar_position(n, value);
  } else if (name == "-frommarker" || name == "-tomarker") {
    (name == "-frommarker" ? b.frommarker : b.tomarker) = value;
  } else if (name == "-replace") {
    options::replace_request q;
    if (std::sscanf(value.c_str(), "%d,%d,%d", &q.trk, &q.loc, &q.val) != 3) refuse("-replace needs trk,loc,val");
    o.replace = q;
  } else if (name == "-every") {
    o.every = piece_length_value(value);
  }
}

bool takes_value(const std::string& arg) {
  static const char* const with_value[] = {"-trks",      "-notrks",  "-chns",      "-nochns",
                                           "-from",      "-to",      "-fromsec",   "-tosec",
                                           "-frombeat",  "-tobeat",  "-frombar",   "-tobar",
                                           "-frommarker", "-tomarker", "-replace",  "-every"};
  for (const char* name : with_value)
    if (arg == name) return true;
  return false;
}

// A bound in bars or at a marker leaves no room for another bound at the same end: which of
// them should win would be a guess. The given options are the names in command-line order.
void check_one_bound(const std::vector<std::string>& given, const char* const (&names)[5]) {
  std::vector<std::string> used;
  for (const std::string& g : given)
    for (const char* n : names)
      if (g == n && std::find(used.begin(), used.end(), g) == used.end()) used.push_back(g);
  bool exclusive = false;
  for (const std::string& u : used) exclusive = exclusive || u == names[3] || u == names[4];
  if (exclusive && used.size() > 1)
    refuse(std::string("give one ") + (names[0][1] == 'f' ? "start" : "end") + " bound, not both " + used[0] +
           " and " + used[1]);
}

// The switches: options without a value, each setting one member.
struct switch_option {
  const char* name;
  bool options::*member;
};
constexpr switch_option switches[] = {
    {"-chase", &options::chase},
    {"-restrike", &options::restrike},
    {"-trim", &options::trim},
    {"-nofiller", &options::nofiller},
};

// Sets the switch arg names (-list and -json choose the mode); false when arg is no switch.
bool set_switch(parse_result& r, const std::string& arg) {
  if (arg == "-list" || arg == "-json") {
    (arg == "-list" ? r.list : r.json) = true;
    return true;
  }
  for (const switch_option& s : switches)
    if (arg == s.name) {
      r.opts.*s.member = true;
      return true;
    }
  return false;
}

}  // namespace

parse_result parse_command_line(int argc, char** argv) {
  parse_result r;
  if (present("-ver", argc, argv) || present("--version", argc, argv)) {
    r.out_text = std::string(version_text) + "\n";
    return r;
  }
  if (present("--help", argc, argv) || present("-h", argc, argv)) {
    r.status = present("--help", argc, argv) ? 0 : 1;  // a request for help is no failure
    r.out_text = usage_text();
    return r;
  }
  r.status = 1;
  if (argc < 3) {
    r.err_text = usage_text();
    return r;
  }
  bool list = false;
  for (int k = 1; k < argc - 1; k++) list = list || std::string(argv[k]) == "-list";
  int files = list ? argc - 1 : argc - 2;  // where the file names begin
  std::vector<std::string> given;
  given_bounds bounds;
  try {
    for (int k = 1; k < files; k++) {
      std::string arg = argv[k];
      if (set_switch(r, arg)) continue;
      if (!takes_value(arg)) refuse((arg[0] == '-' ? "unknown option " : "unexpected argument ") + arg);
      if (k + 1 >= files) refuse(arg + " needs a value");
      set_option(r.opts, bounds, arg, argv[++k]);
      given.push_back(arg);
    }
    if (r.json && !r.list) refuse("-json goes with -list");
    if (r.opts.every && r.list) refuse("-list lists one file and -every writes pieces: give one of them");
    static const char* const starts[5] = {"-from", "-fromsec", "-frombeat", "-frombar", "-frommarker"};
    static const char* const ends[5] = {"-to", "-tosec", "-tobeat", "-tobar", "-tomarker"};
    check_one_bound(given, starts);
    check_one_bound(given, ends);
    r.opts.start = bounds.resolve(true);
    r.opts.end = bounds.resolve(false);
  } catch (const bad_value& bad) {
    r.err_text = "Error: " + bad.text + "\n";
    return r;
  }
  r.status = 0;
  r.input = argv[files];
  if (!list) r.output = argv[argc - 1];
  r.proceed = true;
  return r;
}

}  // namespace tracksnip
