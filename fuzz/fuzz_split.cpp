// libFuzzer target: a split in pieces in memory through the library. Two bytes lead the input
// file: the low seven bits of the first and the low six of the second choose a length for the
// pieces with other options from a table, and the two are combined (the second's length wins;
// a pair that gives one end two bounds stands for the first alone); the first byte's bit 7 also
// lists the pieces; the second byte says where the split reads (fuzzing::run_as_chosen): in
// memory, or also from a file, on threads or grown past 1 MiB.
// Each run checks that the split ends with a status the program has and a line for each piece,
// each piece a file that tracksnip reads again; that a grid in ticks of a few pieces of a
// well-formed file gives the pieces the single cuts with their bounds give; that the listing
// of a split that succeeds has a line for each piece; and that a split between files writes
// the files of the split in memory.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "tracksnip/tracksnip.h"

using fuzzing::check;

namespace {

// The markers' values "@1" and "@2" stand for marker texts of the input (fuzzing::with_input_markers).
const std::vector<std::vector<std::string>> option_table = {
    {"-every", "1bar"},
    {"-every", "2beats"},
    {"-every", "480ticks"},
    {"-every", "0.5s"},
    {"-every", "marker"},
    {"-every", "1ticks"},
    {"-every", "1bar", "-hop", "2beats"},
    {"-every", "960ticks", "-hop", "480ticks"},
    {"-every", "300ticks", "-hop", "1000ticks"},
    {"-every", "3beats", "-trim"},
    {"-every", "1:00"},
    {"-every", "1bar", "-frombar", "2", "-tobar", "4"},
    {"-every", "700ticks", "-from", "480", "-to", "5000"},
    {"-every", "marker", "-frommarker", "@1"},
    {"-every", "100ticks", "-maxpieces", "3"},
    {"-every", "1s", "-chase", "-restrike", "-fromsec", "0.5"},
    {"-every", "2bars", "-nofiller", "-trim", "-tomarker", "@2"},
    {"-every", "240ticks", "-chns", "10", "-trks", "1,2"},
    {"-every", "1.5beats", "-notrks", "1", "-nochns", "1"},
    {"-every", "2147483647ticks", "-from", "2147483000"},
};

// At most this many pieces (unless the table asks for fewer), so that a run stays short.
constexpr int64_t most_pieces = 32;
// Pieces compared with single cuts when they are no more than this many.
constexpr size_t compared_pieces = 8;

const tracksnip::options& options_for(size_t first, size_t second) {
  static const std::vector<tracksnip::options> table = [] {
    std::vector<tracksnip::options> all;
    for (const std::vector<std::string>& a : option_table)
      for (const std::vector<std::string>& b : option_table) {
        bool both = false;
        tracksnip::options o = fuzzing::parse_pair(a, b, both);
        o.max_pieces = std::min(o.max_pieces, most_pieces);
        all.push_back(o);
      }
    return all;
  }();
  return table[first % option_table.size() * option_table.size() + second % option_table.size()];
}

size_t lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// A bound in ticks: unset, or its tick; none for a bound in another unit.
std::optional<std::optional<int64_t>> in_ticks(const std::optional<tracksnip::bound>& b) {
  if (!b) return std::optional<int64_t>{};
  if (const auto* t = std::get_if<tracksnip::bound::ticks>(&b->at)) return std::optional<int64_t>{t->tick};
  return std::nullopt;
}

// Piece k (from 0) of a split whose grid is in ticks from a bound in ticks, as the single cut
// with its bounds, and for a piece that may reach the file's end without an end bound, also the
// cut from its start on; none where the grid is in other units, -trim moves it, or a bound
// would not fit the command line's ticks.
std::vector<tracksnip::options> piece_as_cuts(const tracksnip::options& o, size_t k, bool last) {
  using unit = tracksnip::options::piece_length;
  std::optional<std::optional<int64_t>> start = in_ticks(o.start), end = in_ticks(o.end);
  if (o.every->unit != unit::ticks || (o.hop && o.hop->unit != unit::ticks) || o.trim || !start || !end) return {};
  int64_t length = static_cast<int64_t>(o.every->amount), hop = o.hop ? static_cast<int64_t>(o.hop->amount) : length;
  int64_t from = start->value_or(0) + static_cast<int64_t>(k) * hop;
  std::optional<int64_t> to = *end ? std::min(from + length, **end) : from + length;
  if (last && !o.hop) to = *end;
  if (from > INT32_MAX || (to && *to > INT32_MAX)) return {};
  tracksnip::options cut = o;
  cut.every.reset();
  cut.hop.reset();
  cut.start = tracksnip::bound{tracksnip::bound::ticks{static_cast<int32_t>(from)}};
  cut.end.reset();
  std::vector<tracksnip::options> cuts;
  if (!*end && (last || o.hop)) cuts.push_back(cut);
  if (to) {
    cut.end = tracksnip::bound{tracksnip::bound::ticks{static_cast<int32_t>(*to)}};
    cuts.push_back(cut);
  }
  return cuts;
}

void check_pieces(const tracksnip::options& opts, std::span<const uint8_t> input, const tracksnip::result& r) {
  static const tracksnip::options every_event = fuzzing::parse({"-from", "0", "-to", "0"});
  check(r.error.has_value() == (r.status != 0));
  if (r.status != 0) {
    // With -hop each piece is a run of its own, and those before a failure stay, as their files do.
    check(r.pieces.empty() || opts.hop);
    return;
  }
  check(lines(r.out_text) == r.pieces.size());
  bool sound = fuzzing::well_formed_container(input);
  for (size_t k = 0; k < r.pieces.size(); k++) {
    const std::vector<uint8_t>& piece = r.pieces[k].bytes;
    check(fuzzing::well_formed_container(piece));
    // A first piece that runs to the file's end, alone or among pieces that overlap, may be
    // written as the file copied as it is, readable or not; any other is cut.
    if (k > 0 || (r.pieces.size() > 1 && !opts.hop)) check(tracksnip::cut(every_event, piece).status == 0);
    // Where an event runs past the end of its chunk, where the next track is looked for
    // depends on where a reading stops, so only the chunks of a sound file are compared.
    if (r.pieces.size() > compared_pieces || !sound) continue;
    std::vector<tracksnip::options> cuts = piece_as_cuts(opts, k, k + 1 == r.pieces.size());
    check(cuts.empty() || std::any_of(cuts.begin(), cuts.end(), [&](const tracksnip::options& single) {
            return tracksnip::cut(single, input).bytes == piece;
          }));
  }
}

// The same split between files, which reads a large file's tracks on threads: it writes the
// pieces of the split in memory, under the same names, and says the same.
void check_between_files(const tracksnip::options& opts, std::span<const uint8_t> input) {
  static fuzzing::scratch_folder folder;
  std::string in = folder.input(input), pattern = folder.path("p-%d.mid");
  tracksnip::result in_memory = tracksnip::split(opts, input, pattern);
  tracksnip::result written = tracksnip::cut_pieces(opts, in, pattern);
  check(written.status == in_memory.status && written.out_text == in_memory.out_text);
  check(written.pieces.size() == in_memory.pieces.size());
  if (written.status != 0) check(written.error->message == in_memory.error->message);
  for (size_t k = 0; k < written.pieces.size(); k++) {
    check(written.pieces[k].name == in_memory.pieces[k].name);
    check(fuzzing::file_bytes(written.pieces[k].name) == in_memory.pieces[k].bytes);
  }
}

void run(const uint8_t* data, std::span<const uint8_t> input, fuzzing::reading how) {
  tracksnip::options opts = options_for(data[0] & 0x7F, data[1] & 0x3F);
  if (std::optional<tracksnip::options> with_markers = fuzzing::with_input_markers(opts, input)) opts = *with_markers;
  // Pieces that overlap each read the file again, which a grown file makes slow.
  if (how == fuzzing::reading::grown) opts.max_pieces = std::min<int64_t>(opts.max_pieces, 4);
  tracksnip::result r = tracksnip::split(opts, input);
  check(r.status == 0 || r.status == 1);
  check_pieces(opts, input, r);
  // The listing plans the pieces from the tracks it needs, so a split may still fail on a
  // track the plan did not read.
  if (data[0] & 0x80) {
    tracksnip::result listed = tracksnip::list(opts, input, false);
    check(listed.status == 0 || listed.status == 1);
    if (r.status == 0) check(listed.status == 0 && lines(listed.out_text) == r.pieces.size());
  }
  if (how != fuzzing::reading::in_memory) check_between_files(opts, input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  fuzzing::run_as_chosen(data[1], {data + 2, size - 2},
                         [&](std::span<const uint8_t> input, fuzzing::reading how) { run(data, input, how); });
  return 0;
}
