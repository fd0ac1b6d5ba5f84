// The command line. The last two arguments are the input and the output (with -list, the last
// one is the input); every argument before them is an option (a switch, or a name followed by its
// value), and the last occurrence of an option wins. -ver and -h (with their long forms) are
// looked up over the whole line first. A mistake ends the run with a message that says what was
// wrong.
#include "cli/options.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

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

// A mistake on the command line: its message (without "Error: ").
struct bad_command_line {
  std::string text;
};

[[noreturn]] void refuse(const std::string& text) { throw bad_command_line{text}; }

// A whole number of 0 or more, all digits, that fits in a signed 32-bit value; -1 otherwise.
long long whole_number(const std::string& text) {
  if (text.empty() || text.size() > 10) return -1;
  for (char c : text)
    if (c < '0' || c > '9') return -1;
  long long n = std::stoll(text);
  return n <= INT32_MAX ? n : -1;
}

// Numbers and ranges separated by commas, "1,3-5,9", in the order given. A range ends at the
// largest track a file can have, so that a huge one costs nothing (its end is still checked).
std::vector<int> number_list(const char* option, const std::string& text) {
  std::vector<int> numbers;
  auto wrong = [&] { refuse(std::string(option) + " needs a list of numbers such as 1,3-5, not " + text); };
  size_t at = 0;
  do {
    size_t comma = text.find(',', at);
    std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    size_t dash = item.find('-');
    long long first = whole_number(item.substr(0, dash));
    long long last = dash == std::string::npos ? first : whole_number(item.substr(dash + 1));
    if (first < 0 || last < first) wrong();
    for (long long n = first; n <= last && n <= 65536; n++) numbers.push_back(static_cast<int>(n));
    if (last > 65536) numbers.push_back(static_cast<int>(last));
    at = comma == std::string::npos ? std::string::npos : comma + 1;
  } while (at != std::string::npos);
  return numbers;
}

int32_t ticks(const char* option, const std::string& text) {
  long long n = whole_number(text);
  if (n < 0) refuse(std::string(option) + " needs a whole number of ticks (0 or more), not " + text);
  return static_cast<int32_t>(n);
}

// Digits with an optional fraction: a decimal number of 0 or more.
bool is_decimal(const std::string& text) {
  size_t digits = 0, points = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      digits++;
    else if (c == '.')
      points++;
    else
      points = 2;
  }
  return digits > 0 && points <= 1;
}

float decimal(const char* option, const std::string& text) {
  if (!is_decimal(text)) refuse(std::string(option) + " needs a number of 0 or more, not " + text);
  return std::strtof(text.c_str(), nullptr);
}

// Minutes and seconds, m:ss or h:mm:ss with a decimal fraction of a second (1:30, 1:30.25,
// 0:01:30), the minutes and seconds fields below 60: the seconds, or -1 for a text not so written.
double clock_seconds(const std::string& text) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos) return -1;
  std::string head = text.substr(0, colon), tail = text.substr(colon + 1);
  if (!is_decimal(tail) || tail.size() < 2) return -1;
  float sec = std::strtof(tail.c_str(), nullptr);
  size_t first = head.find(':');
  long long minutes = whole_number(head.substr(first == std::string::npos ? 0 : first + 1));
  long long hours = first == std::string::npos ? 0 : whole_number(head.substr(0, first));
  if (minutes < 0 || hours < 0 || sec >= 60 || (first != std::string::npos && minutes >= 60)) return -1;
  return static_cast<double>(hours) * 3600 + static_cast<double>(minutes) * 60 + sec;
}

// Seconds as a decimal number, or as minutes and seconds.
float seconds(const char* option, const std::string& text) {
  if (text.find(':') == std::string::npos) return decimal(option, text);
  double total = clock_seconds(text);
  if (total < 0) refuse(std::string(option) + " needs a number of 0 or more, not " + text);
  return static_cast<float>(total);
}

// A bar from 1, or bar:beat with the beat from 1 (a fraction allowed).
options::bar_bound bar_position(const char* option, const std::string& text) {
  auto wrong = [&] {
    refuse(std::string(option) + " needs a bar number from 1 or bar:beat such as 9:2.5, not " + text);
  };
  size_t colon = text.find(':');
  options::bar_bound b;
  b.bar = whole_number(text.substr(0, colon));
  if (b.bar < 1) wrong();
  if (colon != std::string::npos) {
    std::string beat = text.substr(colon + 1);
    if (beat.empty() || beat.find_first_not_of("0123456789.") != std::string::npos) wrong();
    b.beat = decimal(option, beat);
    if (b.beat < 1) wrong();
  }
  return b;
}

// A channel list: numbers from 1 to 16.
std::vector<int> channel_list(const char* option, const std::string& text) {
  std::vector<int> channels = number_list(option, text);
  for (int c : channels)
    if (c < 1 || c > 16) refuse("channels are numbered 1 to 16, not " + std::to_string(c));
  return channels;
}

// -every's length: a number and its unit (10s, 1.5beats, 8bars, 1920ticks), or minutes and
// seconds as the seconds bounds take them (1:30, 0:07.5). More than 0, and a whole number of
// bars or ticks.
options::piece_length piece_length_value(const std::string& text) {
  using length = options::piece_length;
  static const struct {
    const char* suffix;
    length::unit_kind unit;
    bool whole;
  } units[] = {{"ticks", length::ticks, true}, {"beats", length::beats, false},
               {"bars", length::bars, true},   {"s", length::seconds, false}};
  auto wrong = [&] { refuse("-every needs a length such as 10s, 8bars, 16beats or 1920ticks, not " + text); };
  length piece;
  if (text.find(':') != std::string::npos) {
    piece.amount = clock_seconds(text);
  } else {
    auto unit = std::find_if(std::begin(units), std::end(units), [&](const auto& u) { return text.ends_with(u.suffix); });
    if (unit == std::end(units)) wrong();
    std::string number = text.substr(0, text.size() - std::strlen(unit->suffix));
    if (unit->whole ? whole_number(number) < 0 : !is_decimal(number)) wrong();
    piece.unit = unit->unit;
    piece.amount = std::strtod(number.c_str(), nullptr);
  }
  if (!(piece.amount > 0)) wrong();
  return piece;
}

void set_option(options& o, const std::string& name, const std::string& value) {
  const char* n = name.c_str();
  if (name == "-trks") {
    o.tracks = number_list(n, value);
  } else if (name == "-notrks") {
    o.exclude_tracks = number_list(n, value);
  } else if (name == "-chns") {
    o.channels = channel_list(n, value);
  } else if (name == "-nochns") {
    o.exclude_channels = channel_list(n, value);
  } else if (name == "-from") {
    o.start_tick = ticks(n, value);
  } else if (name == "-to") {
    o.end_tick = ticks(n, value);
  } else if (name == "-fromsec" || name == "-tosec") {
    (name == "-fromsec" ? o.start_seconds : o.end_seconds) = seconds(n, value);
    o.use_seconds = true;
  } else if (name == "-frombeat" || name == "-tobeat") {
    (name == "-frombeat" ? o.start_beats : o.end_beats) = decimal(n, value);
    o.use_beats = true;
  } else if (name == "-frombar" || name == "-tobar") {
    (name == "-frombar" ? o.start_bar : o.end_bar) = bar_position(n, value);
  } else if (name == "-frommarker" || name == "-tomarker") {
    (name == "-frommarker" ? o.start_marker : o.end_marker) = value;
  } else if (name == "-replace") {
    options::replace_request q;
    if (std::sscanf(value.c_str(), "%d,%d,%d", &q.trk, &q.loc, &q.val) != 3) refuse("-replace needs trk,loc,val");
    o.replace = q;
  } else if (name == "-every") {
    o.every = piece_length_value(value);
  }
}

}  // namespace

std::optional<options::piece_length> parse_piece_length(const std::string& text, std::string& error) {
  try {
    return piece_length_value(text);
  } catch (const bad_command_line& bad) {
    error = "Error: " + bad.text;
    return std::nullopt;
  }
}

namespace {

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
    {"-list", &options::list},
    {"-json", &options::json},
};

// Sets the switch arg names; false when arg is no switch.
bool set_switch(options& o, const std::string& arg) {
  for (const switch_option& s : switches)
    if (arg == s.name) {
      o.*s.member = true;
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
  try {
    for (int k = 1; k < files; k++) {
      std::string arg = argv[k];
      if (set_switch(r.opts, arg)) continue;
      if (!takes_value(arg)) refuse((arg[0] == '-' ? "unknown option " : "unexpected argument ") + arg);
      if (k + 1 >= files) refuse(arg + " needs a value");
      set_option(r.opts, arg, argv[++k]);
      given.push_back(arg);
    }
    if (r.opts.json && !r.opts.list) refuse("-json goes with -list");
    if (r.opts.every && r.opts.list) refuse("-list lists one file and -every writes pieces: give one of them");
    static const char* const starts[5] = {"-from", "-fromsec", "-frombeat", "-frombar", "-frommarker"};
    static const char* const ends[5] = {"-to", "-tosec", "-tobeat", "-tobar", "-tomarker"};
    check_one_bound(given, starts);
    check_one_bound(given, ends);
  } catch (const bad_command_line& bad) {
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
