// The split: the pieces' plan, its tracks read in one reading or on threads, the single piece
// that is a plain cut, and the pieces put in place.
#include "split/split.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cut/copy.h"
#include "cut/survey.h"
#include "io/files.h"
#include "split/piece_files.h"
#include "split/piece_grid.h"
#include "split/piece_trim.h"
#include "split/split_threads.h"
#include "split/splitter.h"

namespace tracksnip {

namespace {

piece_unit unit_of(options::piece_length::unit_kind unit) {
  switch (unit) {
    case options::piece_length::beats: return piece_unit::beats;
    case options::piece_length::bars: return piece_unit::bars;
    case options::piece_length::ticks: return piece_unit::ticks;
    default: return piece_unit::seconds;
  }
}

// The pieces from the cut's start (0 without one) to its end bound, or to the file's end, which
// a prescan of every track finds then. Seconds count from the start's time.
piece_plan plan_pieces(run_context& run) {
  const options::piece_length& every = *run.opts.every;
  int32_t start = std::max(run.bounds.start_tick, 0);
  const bound::seconds* given = bound_as<bound::seconds>(run.opts.start);
  exact_seconds start_seconds = given ? exact_time(*given) : run.tempo.tick_to_seconds(start);
  piece_grid grid(unit_of(every.unit), every.amount, every.nanoseconds, start, start_seconds, run.tempo, run.bars,
                  run.header.division);
  int32_t end = run.bounds.end_tick;
  int32_t file_end = end >= 0 ? 0 : survey_tracks(run.in, run.msg, run.header.ntrks).length;
  piece_plan plan{grid, grid.count_to(end >= 0 ? end : file_end), end, file_end, {}, {}};
  plan.sounding = std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(plan.count));
  if (run.plan.trim) {
    std::vector<interval> pieces;
    for (int64_t k = 1; k <= plan.count; k++) pieces.push_back(plan.grid_bounds(k));
    plan.trimmed = trim_pieces(run, std::move(pieces));
  }
  return plan;
}

// Every track through one splitter, in order, as copy_tracks sends them through the filter.
void split_tracks(run_context& run, const piece_plan& plan, piece_files& files) {
  splitter split(run, plan, run.in, run.msg);
  for (int i = 0; i < run.header.ntrks; i++)
    reading_track(run.in, i + 1, [&] { split.split_track(i, run.texts, files); });
}

std::string piece_line(const std::string& name, const exact_seconds& seconds) {
  return name + " " + duration_text(seconds);
}

// A cut in one piece is the cut with the piece's bounds: written as such, verbatim when those
// bounds call for it.
exact_seconds write_single_piece(run_context& run, const piece_plan& plan, const std::string& name,
                                 bool remove_on_signals, std::vector<piece>& written) {
  int64_t tracks_at = run.in.position();
  run.bounds = plan.bounds(1);
  bool verbatim = run.plan.in_ticks().verbatim(run.bounds);
  output_file output(name, remove_on_signals);
  {
    byte_sink sink(output.stream());  // which writes its last chunk before the output is closed
    write_copy_header(run, sink);
    copy_tracks(run, sink, verbatim);
  }
  warn_if_silent(run, tracks_at, verbatim, "piece 1");
  output.commit();
  exact_seconds seconds = plan.seconds(run.tempo, 1);  // a verbatim copy's duration line would say 0
  run.texts.say(piece_line(name, seconds));
  written.push_back({name, seconds.to_double()});
  return seconds;
}

// The pieces whose tracks hold no note-on, for an input that has some (read only then).
void warn_silent_pieces(run_context& run, const piece_plan& plan, int64_t tracks_at) {
  bool input_read = false, input_notes = false;
  for (int64_t k = 1; k <= plan.count; k++) {
    if (plan.sounding[static_cast<size_t>(k - 1)].load(std::memory_order_relaxed)) continue;
    if (!input_read) input_notes = find_notes(run, tracks_at, false).input;
    input_read = true;
    if (input_notes) warn_no_note(run.texts, "piece " + std::to_string(k));
  }
}

// The pieces put in place one after the other, each with its line; those put in place before a
// failure stay.
exact_seconds commit_pieces(run_context& run, const piece_plan& plan, piece_files& files, const piece_names& names,
                            std::vector<piece>& written, int64_t tracks_at) {
  warn_silent_pieces(run, plan, tracks_at);
  exact_seconds total = run.tempo.tick_to_seconds(0);  // 0 in the unit of the map, which every length shares
  for (int64_t k = 1; k <= plan.count; k++) {
    files.commit(k);
    exact_seconds seconds = plan.seconds(run.tempo, k);
    run.texts.say(piece_line(names.name(k), seconds));
    written.push_back({names.name(k), seconds.to_double()});
    total.units += seconds.units;
  }
  return total;
}

}  // namespace

exact_seconds split_sequence(run_context& run, const piece_names& names, bool remove_on_signals,
                             std::vector<piece>& written) {
  read_header(run);
  if (run.plan.selects_tracks) select_tracks(run);
  set_up_interval(run);
  piece_plan plan = plan_pieces(run);
  if (plan.count == 1) return write_single_piece(run, plan, names.name(1), remove_on_signals, written);
  int64_t tracks_at = run.in.position();
  placed_tracks placed = plan_track_threads(run, plan);
  std::optional<piece_files> files;
  files.emplace(run, names, plan.count, remove_on_signals);
  if (placed.threads == 0 || !split_tracks_on_threads(run, plan, placed, *files)) {
    if (placed.threads > 0) {  // the chunks read anew, and the notes they hold
      files.emplace(run, names, plan.count, remove_on_signals);
      for (int64_t k = 0; k < plan.count; k++) plan.sounding[static_cast<size_t>(k)].store(false);
    }
    split_tracks(run, plan, *files);
  }
  return commit_pieces(run, plan, *files, names, written, tracks_at);
}

}  // namespace tracksnip
