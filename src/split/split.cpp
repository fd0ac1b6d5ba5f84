// The split: the pieces' plan, its tracks read in one reading or on threads, the single piece
// that is a plain cut, and the pieces put in place.
#include "split/split.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/decimal.h"
#include "common/errors.h"
#include "common/text.h"
#include "cut/copy.h"
#include "cut/survey.h"
#include "cut/time_bounds.h"
#include "cut/trim.h"
#include "smf/event.h"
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

// The grid of pieces of the given length from start, whose time is start_seconds.
piece_grid grid_of(const run_context& run, const options::piece_length& length, tick_count start,
                   const exact_seconds& start_seconds) {
  return piece_grid(unit_of(length.unit), length.amount, length.nanoseconds, start, start_seconds, run.tempo, run.bars,
                    run.header.division);
}

// A piece length as the user wrote it; one built without its text, in its own unit.
std::string written_length(const options::piece_length& length) {
  if (!length.text.empty()) return length.text;
  switch (length.unit) {
    case options::piece_length::seconds: return decimal_text(static_cast<double>(length.nanoseconds) / 1e9, 9) + "s";
    case options::piece_length::beats: return decimal_text(length.amount, 6) + "beats";
    case options::piece_length::bars: return decimal_text(length.amount, 6) + "bars";
    case options::piece_length::ticks: return decimal_text(length.amount, 6) + "ticks";
    default: return "marker";
  }
}

// Fatal for a split into more pieces than the options allow, before any is made; option gave
// the length that makes them.
void check_piece_count(const run_context& run, const char* option, const options::piece_length& length, int64_t count) {
  if (count <= run.opts.max_pieces) return;
  fatal(std::string(option) + " " + written_length(length) + " makes " + std::to_string(count) + " pieces; at most " +
        std::to_string(run.opts.max_pieces) + " (raise it with -maxpieces N)");
}

// The cut's start (0 without one) and its time, which seconds count from.
tick_count pieces_start(const run_context& run) { return std::max<tick_count>(run.bounds.start_tick, 0); }
exact_seconds pieces_start_seconds(const run_context& run) {
  const bound::seconds* given = bound_as<bound::seconds>(run.opts.start);
  return given ? exact_time(*given) : run.tempo.tick_to_seconds(pieces_start(run));
}

// Without an end bound, the latest time any track reaches, which a prescan of every track finds.
tick_count file_end_of(run_context& run) {
  return run.bounds.end_tick >= 0 ? 0 : survey_tracks(run.in, run.msg, run.header.ntrks).length;
}

// Reads the selected tracks for a note-on with a velocity, on a selected channel, in a stretch.
struct note_seeker {
  interval stretch;
  const std::array<bool, 16>& channels;
  bool found = false;
  tick_count now = 0;

  void read_track(smf_input& in, message_buffer& msg) {
    if (!found) read_events(in, msg, *this);
  }
  bool at(tick_count time) {
    now = time;
    return !found && time < stretch.end_tick;
  }
  void chanmessage(int status, int, int c2) {
    found = found || ((status & 0xF0) == 0x90 && c2 > 0 && now >= stretch.start_tick && channels[status & 0x0F]);
  }
  void metaevent(int) {}
  void sysex() {}
};

// -every marker: a boundary at each marker from the cut's start to before stop (the first of
// those at one tick), and the cut's start when the stretch before the first marker holds a
// note; labels gets the marker each piece starts at.
piece_grid marker_grid(run_context& run, const std::vector<marker>& markers, tick_count stop,
                       std::vector<std::string>& labels) {
  if (markers.empty()) fatal("-every marker splits at markers, and the file has none");
  tick_count start = pieces_start(run);
  std::vector<tick_count> boundaries;
  for (const marker& m : markers) {
    if (m.tick < start || m.tick >= stop || (!boundaries.empty() && boundaries.back() == m.tick)) continue;
    boundaries.push_back(m.tick);
    labels.push_back(m.text);
  }
  if (boundaries.empty()) fatal("-every marker splits at markers, and the cut holds none");
  note_seeker before{{start, boundaries.front()}, run.channel_mask};
  if (boundaries.front() > start && read_selected_tracks(run, before) && before.found) {
    boundaries.insert(boundaries.begin(), start);
    labels.insert(labels.begin(), "");
  }
  return piece_grid(std::move(boundaries), run.tempo, run.bars);
}

// The pieces from the cut's start to its end bound, or to the file's end.
piece_plan plan_pieces(run_context& run) {
  tick_count end = run.bounds.end_tick;
  bool at_markers = run.opts.every->unit == options::piece_length::markers;
  file_survey survey = end < 0 || at_markers ? survey_tracks(run.in, run.msg, run.header.ntrks) : file_survey{};
  tick_count file_end = end >= 0 ? 0 : survey.length;
  std::vector<std::string> labels;
  piece_grid grid = at_markers ? marker_grid(run, survey.markers, end >= 0 ? end : file_end, labels)
                               : grid_of(run, *run.opts.every, pieces_start(run), pieces_start_seconds(run));
  int64_t count = grid.count_to(end >= 0 ? end : file_end);
  grid.check_lengths(std::min(count, run.opts.max_pieces));
  check_piece_count(run, "-every", *run.opts.every, count);
  piece_plan plan{grid, count, end, file_end, {}, {}, std::move(labels)};
  plan.sounding = std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(plan.count));
  if (run.plan.trim) {
    std::vector<interval> pieces;
    for (int64_t k = 1; k <= plan.count; k++) pieces.push_back(plan.grid_bounds(k));
    plan.trimmed = trim_pieces(run, std::move(pieces));
  }
  return plan;
}

// Every track through one splitter, in order, as copy_tracks sends them through the filter.
void split_tracks(run_context& run, const piece_plan& plan, piece_chunks& files) {
  splitter split(run, plan, run.in, run.msg);
  for (int i = 0; i < run.header.ntrks; i++)
    reading_track(run.in, i + 1, [&] { split.split_track(i, run.texts, files); });
}

// A piece's name and length, and the marker it starts at, if any.
std::string piece_line(const std::string& name, const exact_seconds& seconds, const std::string& label) {
  std::string line = name + " " + duration_text(seconds);  // which ends the line
  if (!label.empty()) line.insert(line.size() - 1, " " + shown_in_message(label));
  return line;
}

// Piece k written as the cut with bounds (run.bounds), from the tracks at tracks_at on, verbatim
// when those bounds call for it; without an end bound its length runs to file_end. Its line
// ends with its label, if any.
exact_seconds write_piece_as_cut(run_context& run, int64_t k, const std::string& label, tick_count file_end,
                                 int64_t tracks_at, piece_outputs& outputs, std::vector<piece>& written) {
  bool verbatim = run.plan.in_ticks().verbatim(run.bounds);
  piece made{outputs.name(k), 0.0, {}};
  outputs.write_whole(
      k,
      [&](byte_sink& sink) {
        write_copy_header(run, sink);
        copy_tracks(run, sink, verbatim);
        warn_if_silent(run, tracks_at, verbatim, "piece " + std::to_string(k));
      },
      made);
  // a verbatim copy's duration line would say 0
  exact_seconds seconds = interval_seconds(run.tempo, run.bounds, file_end);
  run.texts.say(piece_line(made.name, seconds, label));
  made.seconds = seconds.to_double();
  written.push_back(std::move(made));
  return seconds;
}

// A cut in one piece is the cut with the piece's bounds.
exact_seconds write_single_piece(run_context& run, const piece_plan& plan, piece_outputs& outputs,
                                 std::vector<piece>& written) {
  run.bounds = plan.bounds(1);
  return write_piece_as_cut(run, 1, plan.label(1), plan.file_end, run.in.position(), outputs, written);
}

// -hop's pieces: piece k starts k - 1 hops after the cut's start and lasts -every's length, up to
// the cut's end; the last is the last that starts before that end. With -trim, each narrowed.
std::vector<interval> hop_bounds(run_context& run, tick_count file_end) {
  tick_count start = pieces_start(run), end = run.bounds.end_tick;
  exact_seconds start_seconds = pieces_start_seconds(run);
  piece_grid hops = grid_of(run, *run.opts.hop, start, start_seconds);
  tick_count stop = end >= 0 ? end : file_end;
  exact_seconds hop_seconds{run.opts.hop->nanoseconds, 1'000'000'000};
  std::vector<interval> pieces;
  int64_t count = hops.count_to(stop);
  for (int64_t k = 0; k < std::min(count, run.opts.max_pieces); k++) {
    tick_count from = hops.boundary(k);
    if (k > 0 && from <= pieces.back().start_tick)
      fatal("-hop starts pieces less than one tick apart, at tick " + std::to_string(from));
    std::optional<exact_seconds> from_seconds;
    if (run.opts.hop->unit == options::piece_length::seconds)
      from_seconds = plus_multiple(start_seconds, k, hop_seconds);
    tick_count to =
        grid_of(run, *run.opts.every, from, from_seconds.value_or(run.tempo.tick_to_seconds(from))).boundary(1);
    if (to <= from) fatal("-every makes a piece shorter than one tick, at tick " + std::to_string(from));
    pieces.push_back({from, to < stop ? to : end});
  }
  check_piece_count(run, "-hop", *run.opts.hop, count);
  if (run.plan.trim)
    for (interval& p : pieces) {  // each narrowed as its single cut narrows it
      run.bounds = p;
      trim_interval(run);
      p = run.bounds;
    }
  return pieces;
}

// Each of -hop's pieces written as the single cut with its bounds, the tracks read anew for each.
exact_seconds write_hop_pieces(run_context& run, piece_outputs& outputs, std::vector<piece>& written) {
  tick_count file_end = file_end_of(run);
  std::vector<interval> pieces = hop_bounds(run, file_end);
  int64_t tracks_at = run.in.position();
  exact_seconds total = run.tempo.tick_to_seconds(0);  // 0 in the unit of the map, which every length shares
  for (int64_t k = 1; k <= static_cast<int64_t>(pieces.size()); k++) {
    if (!run.in.seek(tracks_at)) input_error("cannot return to the first track", tracks_at);
    run.bounds = pieces[static_cast<size_t>(k - 1)];
    run.notes_out = 0;
    total.units += write_piece_as_cut(run, k, "", file_end, tracks_at, outputs, written).units;
  }
  return total;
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
exact_seconds commit_pieces(run_context& run, const piece_plan& plan, piece_outputs& outputs,
                            std::vector<piece>& written, int64_t tracks_at) {
  warn_silent_pieces(run, plan, tracks_at);
  exact_seconds total = run.tempo.tick_to_seconds(0);  // 0 in the unit of the map, which every length shares
  for (int64_t k = 1; k <= plan.count; k++) {
    piece made{outputs.name(k), 0.0, {}};
    outputs.commit(k, made);
    exact_seconds seconds = plan.seconds(run.tempo, k);
    run.texts.say(piece_line(made.name, seconds, plan.label(k)));
    made.seconds = seconds.to_double();
    written.push_back(std::move(made));
    total.units += seconds.units;
  }
  return total;
}

// The header, the tracks and the interval, as a cut sets them; -hop's lengths checked.
void set_up_split(run_context& run) {
  read_header(run);
  if (run.plan.selects_tracks) select_tracks(run);
  set_up_interval(run);
  if (!run.opts.hop) return;
  using length = options::piece_length;
  if (run.opts.hop->unit == length::markers) fatal("-hop needs a length such as 10s, 8bars, 16beats or 1920ticks");
  if (run.opts.every->unit == length::markers) fatal("-hop goes with -every of a length, not with -every marker");
}

}  // namespace

std::vector<planned_piece> plan_split(run_context& run, tick_count& file_end) {
  set_up_split(run);
  std::vector<planned_piece> pieces;
  if (run.opts.hop) {
    file_end = file_end_of(run);
    for (const interval& bounds : hop_bounds(run, file_end)) pieces.push_back({bounds, ""});
    return pieces;
  }
  piece_plan plan = plan_pieces(run);
  file_end = plan.file_end;
  for (int64_t k = 1; k <= plan.count; k++) pieces.push_back({plan.bounds(k), plan.label(k)});
  return pieces;
}

exact_seconds split_sequence(run_context& run, piece_outputs& outputs, std::vector<piece>& written) {
  set_up_split(run);
  if (run.opts.hop) return write_hop_pieces(run, outputs, written);
  piece_plan plan = plan_pieces(run);
  if (plan.count == 1) return write_single_piece(run, plan, outputs, written);
  int64_t tracks_at = run.in.position();
  placed_tracks placed = plan_track_threads(run, outputs.takes_chunks_at_once(plan.count));
  piece_chunks* chunks = &outputs.begin_all(run, plan.count);
  if (placed.threads == 0 || !split_tracks_on_threads(run, plan, placed, *chunks)) {
    if (placed.threads > 0) {  // the chunks read anew, and the notes they hold
      chunks = &outputs.begin_all(run, plan.count);
      for (int64_t k = 0; k < plan.count; k++) plan.sounding[static_cast<size_t>(k)].store(false);
    }
    split_tracks(run, plan, *chunks);
  }
  return commit_pieces(run, plan, outputs, written, tracks_at);
}

}  // namespace tracksnip
