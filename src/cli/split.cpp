// The split: the pieces' plan, the pass over the tracks that forks the set-up filter into the
// pieces and closes each as a cut with its bounds closes the track, and the pieces' files.
//
// A cut from S has, after the events before S, exactly the state of a filter whose start bound
// is S and that has seen those events: the set-up written at delta 0, the notes sounding, the
// clocks. So one set-up filter, whose start is always the next piece's, sees every event before
// that start; at the first event that reaches the next piece, the piece begins as its fork, and
// the set-up filter moves on to the piece after. A piece takes every event up to its end bound
// (an event at a boundary belongs to both pieces that meet there) and is closed at the first
// event past it, like a cut track, or at the track's end, like a track read to its end.
//
// Two corners of forged files differ from the single runs: a set-up event whose clock wrapped
// below 0 gets its delta from the start the set-up filter had when it read the event, an
// earlier piece's; and a track whose last event runs past the end of its chunk leaves the input
// where reading it to its end leaves it, while a single run that stops at an earlier piece's end
// bound goes on at the chunk's end, so the tracks after it are read from another place.
#include "cli/split.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <utility>
#include <vector>

#include "cli/copy.h"
#include "cli/files.h"
#include "cli/piece_files.h"
#include "cli/trim.h"
#include "filter/fanout.h"
#include "filter/open_pieces.h"
#include "tempo/survey.h"
#include "tempo/window.h"

namespace tracksnip {

namespace {

// The pieces, the same for every track.
struct piece_plan {
  piece_grid grid;
  int64_t count;
  int32_t end_tick;  // the cut's end bound; -1: the last piece ends with the file
  int32_t file_end;  // without an end bound, the latest time any track reaches
  std::vector<interval> trimmed;  // with -trim: each piece's bounds as its cut narrows them

  // The bounds of piece k (from 1) in the grid: the -from and -to of the cut that writes it.
  interval grid_bounds(int64_t k) const { return {grid.boundary(k - 1), k < count ? grid.boundary(k) : end_tick}; }
  // The bounds that cut writes piece k with.
  interval bounds(int64_t k) const { return trimmed.empty() ? grid_bounds(k) : trimmed[static_cast<size_t>(k - 1)]; }
  // The length in seconds that the cut writing piece k prints.
  double seconds(const tempo_map& tempo, int64_t k) const { return interval_seconds(tempo, bounds(k), file_end); }
};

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
  double start_seconds = run.opts.start_seconds >= 0 ? run.opts.start_seconds : run.tempo.tick_to_seconds(start);
  piece_grid grid(unit_of(every.unit), every.amount, start, start_seconds, run.tempo, run.bars,
                  run.header.division);
  int32_t end = run.bounds.end_tick;
  int32_t file_end = end >= 0 ? 0 : survey_tracks(run.in, run.msg, run.header.ntrks, run.current_track).length;
  piece_plan plan{grid, grid.count_to(end >= 0 ? end : file_end), end, file_end, {}};
  if (run.opts.trim) {
    std::vector<interval> pieces;
    for (int64_t k = 1; k <= plan.count; k++) pieces.push_back(plan.grid_bounds(k));
    plan.trimmed = trim_pieces(run, std::move(pieces));
  }
  return plan;
}

// A piece of the current track while events reach it; the slot is used again by later pieces.
struct open_piece {
  int64_t number = 0;
  interval bounds;
  track_buffer track;
  std::optional<copy_filter> filter;
};

// Splits one track after another: its fan-out reads each event into the set-up filter while
// pieces are still to begin and into the open pieces. Each event's warnings are given once: by
// the set-up filter, and once it has stopped, by the last piece.
class splitter : public filter_fanout {
 public:
  splitter(run_context& r, const piece_plan& p, piece_files& f)
      : run(r), plan(p), files(f) {
    run.filter.fork_into(setup, setup_bounds, setup_track, run.texts);
  }

  // Track i (from 0) through the pieces; its chunks are written when it is selected.
  void split_track(int i, bool written);

  copy_filter& setup_filter() { return *setup; }

 private:
  // Pieces are still to begin: the set-up filter reads on.
  bool setup_active() const { return next <= plan.count; }
  // An event that reaches the next piece or passes the end of an open one.
  bool boundary(int32_t time) override;
  // After pieces began or ended: the filters that read the events, the next piece's start and
  // the end of the first open one.
  void note_boundaries() {
    reader_count = 0;
    if (setup_active()) readers[reader_count++] = &*setup;
    for (int j = 0; j < opened.size(); j++) readers[reader_count++] = &*opened[j].filter;
    next_mark = setup_active() ? setup_bounds.start_tick : INT32_MAX;
    last_mark = opened.size() > 0 ? opened[0].filter->last_time() : INT32_MAX;
  }
  // The next piece, forked from the set-up filter, which moves on to the piece after it.
  open_piece& begin_piece();
  // Closes a piece of the track and writes its chunk.
  void end_piece(open_piece& p);
  // At the track's end: the open pieces, then those that no event reached, closed.
  void end_pieces();

  run_context& run;
  const piece_plan& plan;
  piece_files& files;
  interval setup_bounds;
  track_buffer setup_track;
  std::optional<copy_filter> setup;  // the set-up filter, made in the constructor
  open_pieces<open_piece> opened;
  int64_t next = 1;  // the piece to begin next
  messages unheard;  // the pieces' warnings while the set-up filter gives them
  int track_index = 0;
  bool selected = false;  // the track's chunks are written
};

void splitter::split_track(int i, bool written) {
  track_index = i;
  selected = written;
  unheard = messages{};
  next = 1;
  setup_bounds = interval{plan.bounds(1).start_tick, -1};
  setup->nochanmsg = 1;
  setup->init_notechan();
  note_boundaries();
  if (!setup->open_track(run.in)) {
    warn_missing_track(run, i);
    for (int64_t k = 1; selected && k <= plan.count; k++) files.append_missing(k);
    return;
  }
  read_track(run.in, run.msg);
  end_pieces();
  setup->end_track();  // its set-up phase closes, as every track's does
  run.in.ignore_rest_of_track();
}

bool splitter::boundary(int32_t time) {
  auto end = [&](open_piece& p) { end_piece(p); };
  opened.sweep([&](open_piece& p) { return p.filter->at(time); }, end);
  while (setup_active() && time >= setup_bounds.start_tick) {
    open_piece& p = begin_piece();
    if (p.filter->at(time))
      opened.add(p);
    else
      end(p);
  }
  note_boundaries();
  if (!setup_active()) return opened.size() > 0;  // past the last piece's end: the track is cut
  setup->at(time);
  return true;
}

open_piece& splitter::begin_piece() {
  open_piece& p = opened.free_slot();
  p.number = next++;
  p.bounds = plan.bounds(p.number);
  setup->fork_into(p.filter, p.bounds, p.track, setup_active() ? unheard : run.texts);
  if (setup_active()) {
    setup_bounds.start_tick = plan.bounds(next).start_tick;
    setup->follow(setup_bounds);
  }
  return p;
}

void splitter::end_piece(open_piece& p) {
  p.filter->end_track();
  close_filtered_track(*p.filter, track_index, !run.opts.nofiller);
  if (selected) files.append(p.number, p.track);
  p.filter.reset();
}

void splitter::end_pieces() {
  opened.end_all([&](open_piece& p) { end_piece(p); });
  while (setup_active()) end_piece(begin_piece());
}

// Every track through the splitter, in order, as copy_tracks sends them through the filter.
void split_tracks(run_context& run, splitter& split) {
  for (int i = 0; i < run.header.ntrks; i++) {
    run.current_track = i + 1;
    bool tempo_track = i == 0 && run.keeps_tempo_track();
    if (tempo_track) split.setup_filter().select_channels(tempo_track_channels);
    split.split_track(i, tempo_track || run.track_selected(i));
    if (tempo_track) split.setup_filter().select_channels(run.ctocopy);
  }
  run.current_track = 0;
}

std::string piece_line(const std::string& name, double seconds) { return name + " " + duration_text(seconds); }

// A cut in one piece is the cut with the piece's bounds: written as such, verbatim when those
// bounds call for it.
double write_single_piece(run_context& run, const piece_plan& plan, const std::string& name,
                          bool remove_on_signals) {
  run.bounds = plan.bounds(1);
  output_file output(name, remove_on_signals);
  {
    byte_sink sink(output.stream());  // which writes its last chunk before the output is closed
    write_copy_header(run, sink);
    copy_tracks(run, sink, copies_verbatim(run.bounds, run.chnflag, false));
  }
  output.commit();
  double seconds = plan.seconds(run.tempo, 1);  // a verbatim copy's duration line would say 0
  run.texts.say(piece_line(name, seconds));
  return seconds;
}

// The pieces put in place one after the other, each with its line; those put in place before a
// failure stay.
double commit_pieces(run_context& run, const piece_plan& plan, piece_files& files, const piece_names& names) {
  double total = 0.0;
  for (int64_t k = 1; k <= plan.count; k++) {
    files.commit(k);
    double seconds = plan.seconds(run.tempo, k);
    run.texts.say(piece_line(names.name(k), seconds));
    total += seconds;
  }
  return total;
}

}  // namespace

double split_sequence(run_context& run, const piece_names& names, bool remove_on_signals) {
  read_header(run);
  if (run.trkflag) select_tracks(run);
  set_up_interval(run);
  piece_plan plan = plan_pieces(run);
  if (plan.count == 1) return write_single_piece(run, plan, names.name(1), remove_on_signals);
  piece_files files(run, names, plan.count, remove_on_signals);
  splitter split(run, plan, files);
  split_tracks(run, split);
  return commit_pieces(run, plan, files, names);
}

}  // namespace tracksnip
