// The run sequence: header, bounds, the copy or the replace mode, the interval's length.
#include "cli/run.h"

#include <cstdio>

#include "cli/copy.h"
#include "cli/replace.h"
#include "tempo/window.h"

namespace tracksnip {

// A list selects entries 1..size (counted from 1); other numbers select nothing.
template <size_t size>
static void select_from_list(const std::vector<int>& list, std::array<bool, size>& table) {
  table.fill(list.empty());
  for (int n : list)
    if (n >= 1 && n <= static_cast<int>(size)) table[static_cast<size_t>(n - 1)] = true;
}

run_context::run_context(const options& o) : opts(o) {
  select_from_list(opts.tracks, tocopy);
  select_from_list(opts.channels, ctocopy);
  trkflag = !opts.tracks.empty();
  chnflag = !opts.channels.empty();
  bounds = interval{opts.start_tick, opts.end_tick};
}

// The header counts exactly the chunks that follow: the selected tracks the input declares.
static int copy_track_count(const run_context& run) {
  if (!run.trkflag) return run.header.ntrks;
  int count = 0;
  for (int i = 0; i < 32 && i < run.header.ntrks; i++) count += run.tocopy[static_cast<size_t>(i)];
  return count;
}

double run_sequence(run_context& run, byte_sink& out) {
  run.header = readheader(run.in);
  const smf_header& h = run.header;
  run.tempo = tempo_map(h.division);
  run.bars = bar_map(h.division);
  if (run.opts.use_beats) convert_beat_bounds(run.bounds, run.opts.start_beats, run.opts.end_beats, h.division);
  if (run.opts.replace) {
    int n = run.trkflag ? static_cast<int>(run.opts.tracks.size()) : h.ntrks;
    mf_write_header_chunk(out, h.format, n, h.division);
    run.tempo.reset_tempo_map();
    const options::replace_request& r = *run.opts.replace;
    replace_byte_in_file(run, r.trk, r.loc, r.val, out, n);
  } else {
    mf_write_header_chunk(out, h.format, copy_track_count(run), h.division);
    mfwrite(run, out);
  }
  return interval_seconds(run.tempo, run.bounds, run.filter.max_currtime);
}

std::string duration_text(double seconds) {
  char line[400];  // room for any double in fixed notation
  std::snprintf(line, sizeof line, "%f\n", seconds);
  return line;
}

}  // namespace tracksnip
