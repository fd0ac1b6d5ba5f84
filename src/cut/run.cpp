// The run sequence: header, bounds, the copy or the replace mode, the interval's length.
#include "cut/run.h"

#include <cstdio>

#include "common/errors.h"
#include "cut/copy.h"
#include "cut/replace.h"
#include "cut/time_bounds.h"

namespace tracksnip {

run_context::run_context(const options& o) : opts(o), plan(plan_run(o)) {
  channel_mask.fill(opts.channels.empty());
  for (int n : opts.channels)
    if (n >= 1 && n <= 16) channel_mask[static_cast<size_t>(n - 1)] = true;
  for (int n : opts.exclude_channels)
    if (n >= 1 && n <= 16) channel_mask[static_cast<size_t>(n - 1)] = false;
  bounds = tick_bounds(opts);
  filter.chase = opts.chase;
  filter.restrike = opts.restrike;
}

// Sets selected_tracks[n - 1] to selected for every track n of a list, which must all be in the file.
static void mark_tracks(run_context& run, const std::vector<int>& list, bool selected) {
  int ntrks = run.header.ntrks;
  for (int n : list) {
    if (n < 1 || n > ntrks) {
      char text[96];
      std::snprintf(text, sizeof text, "track %d is not in the file (it has %d tracks)", n, ntrks);
      fatal(text);
    }
    run.selected_tracks[static_cast<size_t>(n - 1)] = selected;
  }
}

// The tracks of the list (every track without one), less those excluded.
void select_tracks(run_context& run) {
  run.selected_tracks.assign(static_cast<size_t>(run.header.ntrks), run.opts.tracks.empty());
  mark_tracks(run, run.opts.tracks, true);
  mark_tracks(run, run.opts.exclude_tracks, false);
}

// The header counts exactly the chunks that follow: the selected tracks, and the first track
// where the selection keeps it for its tempo map.
static int copy_track_count(const run_context& run) {
  if (!run.plan.selects_tracks) return run.header.ntrks;
  int count = run.keeps_tempo_track();
  for (bool selected : run.selected_tracks) count += selected;
  return count;
}

void write_copy_header(const run_context& run, byte_sink& out) {
  mf_write_header_chunk(out, run.header.format, copy_track_count(run), run.header.division);
}

void read_header(run_context& run) {
  run.container = open_riff_midi(run.in);
  run.header = readheader(run.in);
  run.tempo = tempo_map(run.header.division);
  run.bars = bar_map(run.header.division);
  if (run.plan.beat_bound) convert_beat_bounds(run.bounds, run.opts, run.header.division);
}

exact_seconds run_sequence(run_context& run, byte_sink& out) {
  read_header(run);
  const smf_header& h = run.header;
  if (run.plan.replace) {
    check_interval(run.bounds);
    // The replace mode writes as many tracks as a track list names; exclusions do not apply.
    int n = run.opts.tracks.empty() ? h.ntrks : static_cast<int>(run.opts.tracks.size());
    mf_write_header_chunk(out, h.format, n, h.division);
    run.tempo.reset_tempo_map();
    const options::replace_request& r = *run.opts.replace;
    replace_byte_in_file(run, r.trk, r.loc, r.val, out, n);
  } else {
    if (run.plan.selects_tracks) select_tracks(run);
    write_copy_header(run, out);
    write_copy(run, out);
  }
  return interval_seconds(run.tempo, run.bounds, run.filter.max_currtime);
}

std::string duration_text(const exact_seconds& seconds) { return fixed_text(seconds, 6) + "\n"; }

}  // namespace tracksnip
