// libFuzzer target: a whole cut and a listing in memory through the library. Two bytes lead the
// input file: the low six bits of each choose options from a table (both are used, so options
// combine, but for a pair that gives one end two bounds, which the first alone stands for);
// the first byte's bit 6 lists as JSON and its bit 7 lists the cut rather than the input; the
// second byte's top bits say where the runs read: from memory only (0 and 1), or also from a
// file, whose tracks are then read on threads whatever its size (2), or grown past 1 MiB first,
// where a file's tracks are read on threads (3).
// Each run checks what it cheaply can: the status is one the program has, a failed run leaves no
// output, a complete output is a file that tracksnip reads again, the listing of a cut is that
// of the cut's output, and a run between files ends as the run in memory, with the same output.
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

// A marker's value "@1" stands for the first marker text the input holds, "@2" for the second
// (the first when it has one), either followed by the rest of the value ("@1#2": the second
// marker of that text).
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
        std::vector<std::string> args = a.args;
        args.insert(args.end(), b.args.begin(), b.args.end());
        std::optional<tracksnip::options> both = fuzzing::parse_if_valid(args);
        combined_options c;
        c.opts = both ? *both : fuzzing::parse(a.args);
        c.filters = a.filters || (both && b.filters);
        c.replaces = c.opts.replace.has_value();
        c.cuts = tracksnip::plan_run(c.opts).cuts;
        all.push_back(c);
      }
    return all;
  }();
  return table[first % option_table.size() * option_table.size() + second % option_table.size()];
}

// A marker bound of the table given the input's own marker texts.
void name_markers(std::optional<tracksnip::bound>& end, const std::vector<std::string>& texts) {
  auto* name = end ? std::get_if<tracksnip::bound::marker_name>(&end->at) : nullptr;
  if (name == nullptr || name->text.empty() || name->text[0] != '@' || texts.empty()) return;
  const std::string& text = name->text[1] == '2' && texts.size() > 1 ? texts[1] : texts[0];
  name->text = text + name->text.substr(2);
}

bool names_markers(const tracksnip::options& o) {
  auto marker = [](const std::optional<tracksnip::bound>& b) {
    return b && std::holds_alternative<tracksnip::bound::marker_name>(b->at);
  };
  return marker(o.start) || marker(o.end);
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
  const std::string& in = folder.input(input);
  tracksnip::result file_listed = tracksnip::list_file(listing_opts, in, json);
  check(file_listed.status == listed.status && file_listed.duration == listed.duration);
  tracksnip::result file_cut = tracksnip::cut_file(opts, in, folder.output());
  check(file_cut.status == cut.status && file_cut.warnings == cut.warnings);
  std::optional<std::vector<uint8_t>> written = folder.output_bytes();
  if (cut.status == 0)
    check(written == cut.bytes && file_cut.out_text == cut.out_text);
  else
    check(!written && file_cut.error->message == cut.error->message && file_cut.error->offset == cut.error->offset);
}

void run(const uint8_t* data, std::span<const uint8_t> input, bool between_files) {
  const combined_options& c = options_for(data[0] & 0x3F, data[1] & 0x3F);
  bool json = data[0] & 0x40, lists_cut = data[0] & 0x80 && c.cuts;
  const tracksnip::options* opts = &c.opts;
  std::optional<tracksnip::options> with_markers;
  if (names_markers(c.opts)) {
    std::vector<std::string> texts = fuzzing::marker_texts(input);
    with_markers = c.opts;
    name_markers(with_markers->start, texts);
    name_markers(with_markers->end, texts);
    opts = &*with_markers;
  }
  static const tracksnip::options whole_file;
  const tracksnip::options& listing_opts = lists_cut ? *opts : whole_file;
  tracksnip::result listed = tracksnip::list(listing_opts, input, json);
  check_listing(listed);
  tracksnip::result r = tracksnip::cut(*opts, input);
  check(r.status == 0 || r.status == 1);  // memory output cannot fail to open (status 2)
  check(r.status == 0 ? !r.error : r.bytes.empty() && r.error);
  if (between_files) check_between_files(*opts, listing_opts, input, json, listed, r);
  if (r.status != 0) {
    // The listing of a cut that fails is that cut's failure.
    if (lists_cut) check(listed.status == 1 && listed.error && listed.error->message == r.error->message);
    return;
  }
  // An output is a header and exactly the track chunks it counts; a filtered output's events
  // all parse again. (A verbatim copy keeps a track's bytes as they were, readable or not.)
  check(fuzzing::well_formed_container(r.bytes));
  static const tracksnip::options every_event = fuzzing::parse({"-from", "0", "-to", "0"});
  bool filtered = c.filters && !c.replaces;
  if (filtered) check(tracksnip::cut(every_event, r.bytes).status == 0);
  if (filtered || lists_cut) {
    tracksnip::result output_listed = tracksnip::list(whole_file, r.bytes, json);
    check(!filtered || output_listed.status == 0);
    if (lists_cut) check(listed.status == output_listed.status && listed.duration == output_listed.duration);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  std::span<const uint8_t> input{data + 2, size - 2};
  switch (data[1] >> 6) {
    case 2: {
      fuzzing::threads_for_any_size threads;
      run(data, input, true);
      break;
    }
    case 3: run(data, fuzzing::grown_past_a_mebibyte(input), true); break;
    default: run(data, input, false);
  }
  return 0;
}
