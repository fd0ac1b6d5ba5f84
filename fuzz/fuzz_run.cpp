// libFuzzer target: one whole tracksnip run in memory through the library. The first two bytes
// choose options from a table (both are used, so options combine, but for a pair that gives one
// end two bounds, which the first alone stands for); the rest is the input file.
// Each run checks what it cheaply can: the status is one the program has, a failed run leaves no
// output, and a complete output is a file that tracksnip reads again. The input is also listed
// (as text or JSON, by the first byte), and so is a filtered output, which lists as undamaged;
// and the input is drawn as a piano roll with the options, which ends as a run ends or is a picture.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "tracksnip/tracksnip.h"

namespace {

struct option_set {
  std::vector<std::string> args;
  bool filters;  // sends the tracks through the event parser
};

const std::vector<option_set> option_table = {
    {{}, false},
    {{"-trks", "1,3"}, false},
    {{"-trks", "2"}, false},
    {{"-chns", "1,10"}, true},
    {{"-from", "480"}, true},
    {{"-from", "1"}, true},
    {{"-to", "960"}, true},
    {{"-from", "0", "-to", "0"}, true},
    {{"-fromsec", "0.5"}, true},
    {{"-tosec", "1.5"}, true},
    {{"-frombeat", "1"}, true},
    {{"-tobeat", "4"}, true},
    {{"-replace", "0,3,144"}, false},
    {{"-replace", "1,0,0"}, false},
    {{"-from", "5", "-to", "100000"}, true},
    {{"-chns", "16", "-from", "2147483647"}, true},
    {{"-chase", "-restrike", "-from", "480"}, true},
    {{"-trim", "-nofiller", "-notrks", "2", "-nochns", "1"}, true},
};

// The options of a command line, or none for one the command line refuses.
std::optional<tracksnip::options> parse_if_valid(const std::vector<std::string>& options) {
  std::vector<std::string> args{"tracksnip"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("in.mid");
  args.push_back("out.mid");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  tracksnip::parse_result p = tracksnip::parse_command_line(static_cast<int>(argv.size()), argv.data());
  if (!p.proceed) return std::nullopt;
  return p.opts;
}

tracksnip::options parse(const std::vector<std::string>& options) {
  std::optional<tracksnip::options> o = parse_if_valid(options);
  if (!o) std::abort();  // every entry of the table is a valid command line
  return *o;
}

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

bool well_formed_container(const std::vector<uint8_t>& b) {
  static const uint8_t header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
  if (b.size() < 14 || !std::equal(header, header + 8, b.begin())) return false;
  size_t tracks = size_t{b[10]} << 8 | b[11], at = 14;
  for (size_t i = 0; i < tracks; i++) {
    if (b.size() - at < 8 ||
        !std::equal(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4, "MTrk"))
      return false;
    size_t length = be32(b, at + 4);
    if (b.size() - at - 8 < length) return false;
    at += 8 + length;
  }
  return at == b.size();
}

void check(bool condition) {
  if (!condition) std::abort();
}

// The options of two picks from the table, parsed once.
struct combined_options {
  tracksnip::options opts;
  bool filters = false, replaces = false;
};

const combined_options& options_for(size_t first, size_t second) {
  static const std::vector<combined_options> table = [] {
    std::vector<combined_options> all;
    for (const option_set& a : option_table)
      for (const option_set& b : option_table) {
        std::vector<std::string> args = a.args;
        args.insert(args.end(), b.args.begin(), b.args.end());
        std::optional<tracksnip::options> both = parse_if_valid(args);
        combined_options c;
        c.opts = both ? *both : parse(a.args);
        c.filters = a.filters || (both && b.filters);
        c.replaces = c.opts.replace.has_value();
        all.push_back(c);
      }
    return all;
  }();
  return table[first % option_table.size() * option_table.size() + second % option_table.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const combined_options& c = options_for(data[0], data[1]);
  bool filters = c.filters, replaces = c.replaces, json = data[0] & 1;
  static const tracksnip::options whole_file;
  tracksnip::result listed = tracksnip::list(whole_file, {data + 2, size - 2}, json);
  check((listed.status == 0 || listed.status == 1) && listed.bytes.empty());
  check(listed.status == 1 || !listed.out_text.empty());
  if (!replaces) {
    tracksnip::result roll = tracksnip::roll(c.opts, {data + 2, size - 2}, 400 + data[1] % 8 * 200);
    check(roll.status == 0 || roll.status == 1);
    check(roll.error ? roll.out_text.empty() : roll.out_text.rfind("<?xml", 0) == 0);
  }
  tracksnip::result r = tracksnip::cut(c.opts, {data + 2, size - 2});
  check(r.status == 0 || r.status == 1);  // memory output cannot fail to open (status 2)
  if (r.status != 0) {
    check(r.bytes.empty());
    return 0;
  }
  // An output is a header and exactly the track chunks it counts; a filtered output's events
  // all parse again. (A verbatim copy keeps a track's bytes as they were, readable or not.)
  check(well_formed_container(r.bytes));
  static const tracksnip::options every_event = parse({"-from", "0", "-to", "0"});
  if (filters && !replaces) {
    check(tracksnip::cut(every_event, r.bytes).status == 0);
    check(tracksnip::list(whole_file, r.bytes, json).status == 0);
  }
  return 0;
}
