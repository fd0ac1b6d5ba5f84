// libFuzzer target: a whole cut and a listing in memory through the library. Two bytes lead the
// input file: the low five bits of the first and the low six of the second choose options from
// a table (both are used, so options combine, but for a pair that gives one end two bounds,
// which the first alone stands for); the first byte's bit 5 draws the roll, its bit 6 lists as
// JSON and its bit 7 lists the cut rather than the input; the second byte says where the runs
// read (fuzzing::run_as_chosen): in memory, or also from a file, on threads or grown past 1 MiB.
// Each run checks what it cheaply can: the status is one the program has, a failed run leaves no
// output, a complete output is a file that tracksnip reads again, the listing of a cut is that
// of the cut's output, and a run between files ends as the run in memory, with the same output.
// The roll of the input with the options ends as a run ends or is a picture.
#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cut/plan.h"
#include "fuzz_support.h"
#include "tracksnip/tracksnip.h"

using fuzzing::check;

namespace {

struct option_set {
  std::vector<std::string> args;
  bool filters;  // sends the tracks through the event parser
};

// The markers' values "@1" and "@2" stand for marker texts of the input (fuzzing::with_input_markers).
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
    {{"-frombar", "2"}, true},
    {{"-tobar", "3"}, true},
    {{"-frombar", "1:2.5", "-tobar", "2:3"}, true},
    {{"-tobar", "70000"}, true},
    {{"-frommarker", "@1"}, true},
    {{"-tomarker", "@2"}, true},
    {{"-frommarker", "@1#2", "-chns", "2-9"}, true},
    {{"-tomarker", "no such marker"}, true},
};

// The options of two picks from the table, parsed once.
struct combined_options {
  tracksnip::options opts;
  bool filters = false, replaces = false;
  bool cuts = false;  // a listing with these options is of the cut's output
};

const combined_options& options_for(size_t first, size_t second) {
  static const std::vector<combined_options> table = [] {
    std::vector<combined_options> all;
    for (const option_set& a : option_table)
      for (const option_set& b : option_table) {
        bool both = false;
        combined_options c;
        c.opts = fuzzing::parse_pair(a.args, b.args, both);
        c.filters = a.filters || (both && b.filters);
        c.replaces = c.opts.replace.has_value();
        c.cuts = tracksnip::plan_run(c.opts).cuts;
        all.push_back(c);
      }
    return all;
  }();
  return table[first % option_table.size() * option_table.size() + second % option_table.size()];
}

void check_listing(const tracksnip::result& listed) {
  check((listed.status == 0 || listed.status == 1) && listed.bytes.empty());
  check(listed.status == 1 || !listed.out_text.empty());
}

// The same runs between files, which read a large file's tracks on threads: they end as those
// in memory did, with the same output and the same listing.
void check_between_files(const tracksnip::options& opts, const tracksnip::options& listing_opts,
                         std::span<const uint8_t> input, bool json, const tracksnip::result& listed,
                         const tracksnip::result& cut) {
  static fuzzing::scratch_folder folder;
  std::string in = folder.input(input);
  tracksnip::result file_listed = tracksnip::list_file(listing_opts, in, json);
  check(file_listed.status == listed.status && file_listed.duration == listed.duration);
  std::string out = folder.path("out.mid");
  tracksnip::result file_cut = tracksnip::cut_file(opts, in, out);
  check(file_cut.status == cut.status && file_cut.warnings == cut.warnings);
  std::optional<std::vector<uint8_t>> written = fuzzing::file_bytes(out);
  if (cut.status == 0)
    check(written == cut.bytes && file_cut.out_text == cut.out_text);
  else
    check(!written && file_cut.error->message == cut.error->message && file_cut.error->offset == cut.error->offset);
}

void run(const uint8_t* data, std::span<const uint8_t> input, fuzzing::reading how) {
  const combined_options& c = options_for(data[0] & 0x1F, data[1] & 0x3F);
  bool draws = data[0] & 0x20, json = data[0] & 0x40, lists_cut = data[0] & 0x80 && c.cuts;
  std::optional<tracksnip::options> with_markers = fuzzing::with_input_markers(c.opts, input);
  const tracksnip::options* opts = with_markers ? &*with_markers : &c.opts;
  static const tracksnip::options whole_file;
  const tracksnip::options& listing_opts = lists_cut ? *opts : whole_file;
  tracksnip::result listed = tracksnip::list(listing_opts, input, json);
  check_listing(listed);
  if (draws && !c.replaces) {
    tracksnip::result roll = tracksnip::roll(*opts, input, 400 + data[1] % 8 * 200);
    check(roll.status == 0 || roll.status == 1);
    check(roll.error ? roll.out_text.empty() : roll.out_text.rfind("<?xml", 0) == 0);
  }
  tracksnip::result r = tracksnip::cut(*opts, input);
  check(r.status == 0 || r.status == 1);  // memory output cannot fail to open (status 2)
  check(r.status == 0 ? !r.error : r.bytes.empty() && r.error);
  if (how != fuzzing::reading::in_memory) check_between_files(*opts, listing_opts, input, json, listed, r);
  if (r.status != 0) {
    // The listing of a cut that fails is that cut's failure.
    if (lists_cut) check(listed.status == 1 && listed.error && listed.error->message == r.error->message);
    return;
  }
  // An output is a header and exactly the track chunks it counts; a filtered output's events
  // all parse again. (A verbatim copy keeps the tracks' bytes as they were, readable or not, as
  // options that filter do when their bounds come to none in ticks: beats of a division 0, a
  // marker at tick 0.)
  check(fuzzing::well_formed_container(r.bytes));
  static const tracksnip::options every_event = fuzzing::parse({"-from", "0", "-to", "0"});
  bool filtered = c.filters && !c.replaces;
  if (filtered && tracksnip::cut(every_event, r.bytes).status != 0) {
    filtered = false;
    auto tracks = r.bytes.begin() + 14;
    check(std::search(input.begin(), input.end(), tracks, r.bytes.end()) != input.end());
  }
  if (filtered || lists_cut) {
    tracksnip::result output_listed = tracksnip::list(whole_file, r.bytes, json);
    check(!filtered || output_listed.status == 0);
    if (lists_cut) check(listed.status == output_listed.status && listed.duration == output_listed.duration);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  fuzzing::run_as_chosen(data[1], {data + 2, size - 2},
                         [&](std::span<const uint8_t> input, fuzzing::reading how) { run(data, input, how); });
  return 0;
}
