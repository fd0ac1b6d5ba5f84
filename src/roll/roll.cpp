// The roll's run: the cut's marks from its plan, the listing's reading with the notes' cells
// watching every track, and the picture.
#include "roll/roll.h"

#include <memory>
#include <string>
#include <vector>

#include "common/errors.h"
#include "cut/copy.h"
#include "cut/trim.h"
#include "listing/reader.h"
#include "roll/note_cells.h"
#include "roll/roll_picture.h"
#include "split/split.h"

namespace tracksnip {

namespace {

// The cells of the first tracks, one for each, that the listing's reader hands their messages to.
class roll_watcher : public listing_watcher {
 public:
  explicit roll_watcher(int cells_per_key) {
    for (int i = 0; i < most_roll_tracks; i++) tracks.push_back(std::make_unique<note_cells>(cells_per_key));
  }
  track_watcher* watch_track(int number) override {
    if (number < 1 || number > most_roll_tracks) return nullptr;
    note_cells& cells = *tracks[static_cast<size_t>(number - 1)];
    cells.clear();
    return &cells;
  }
  // The cells of the tracks listed, their notes closed at each track's end.
  std::vector<const note_cells*> close(const listing& file) {
    std::vector<const note_cells*> cells;
    for (size_t i = 0; i < file.tracks.size() && i < tracks.size(); i++) {
      tracks[i]->close(file.tracks[i].end);
      cells.push_back(tracks[i].get());
    }
    return cells;
  }

 private:
  std::vector<std::unique_ptr<note_cells>> tracks;
};

// What the cut's options would take, read as the cut reads it: the interval (the pieces' span
// with -every, whose boundaries come from the split's grid), the tracks and the channels.
roll_marks cut_marks(run_context& run) {
  roll_marks marks;
  marks.channels_kept = run.channel_mask;
  if (run.plan.replace) fatal("-roll draws the song and -replace patches a byte: give one of them");
  if (!run.plan.cuts && !run.opts.every) return marks;
  if (run.opts.every) {
    tick_count file_end = 0;
    std::vector<planned_piece> pieces = plan_split(run, file_end);
    for (const planned_piece& p : pieces) marks.boundaries.push_back(p.bounds.start_tick);
    tick_count end = pieces.back().bounds.end_tick < 0 ? file_end : pieces.back().bounds.end_tick;
    marks.boundaries.push_back(end);
    marks.shaded = interval{pieces.front().bounds.start_tick, end};
  } else {
    read_header(run);
    if (run.plan.selects_tracks) select_tracks(run);
    if (run.opts.start || run.opts.end || run.plan.trim) {
      set_up_interval(run);
      if (run.plan.trim) trim_interval(run);
      marks.shaded = run.bounds;
    }
  }
  if (run.plan.selects_tracks)
    for (int i = 0; i < run.header.ntrks; i++) marks.tracks_left_out.push_back(!run.track_selected(i));
  return marks;
}

// The listing's warnings, the first most_warnings of them and how many more: a file of many
// damaged tracks would fill the screen, and its listing shows them all.
void say_warnings(messages& texts, const std::vector<std::string>& warnings) {
  constexpr size_t most_warnings = 20;
  for (size_t i = 0; i < warnings.size() && i < most_warnings; i++) texts.warn("warning: " + warnings[i]);
  if (warnings.size() > most_warnings)
    texts.warn("warning: and " + std::to_string(warnings.size() - most_warnings) +
               " more, which tracksnip -list shows");
}

}  // namespace

std::string roll_sequence(run_context& run, int width, bool& damaged) {
  if (width < narrowest_roll || width > widest_roll)
    fatal("a piano roll is " + std::to_string(narrowest_roll) + " to " + std::to_string(widest_roll) +
          " pixels wide, not " + std::to_string(width));
  int64_t start = run.in.position();
  roll_marks marks = cut_marks(run);
  if (!run.in.seek(start)) input_error("cannot return to the start of the input", start);
  open_riff_midi(run.in);
  roll_watcher watcher(2 * note_columns(width));
  listing file = read_listing(run.in, run.msg, &watcher);
  say_warnings(run.texts, file.warnings);
  damaged = file.damaged;
  return roll_picture(file, watcher.close(file), marks, width);
}

}  // namespace tracksnip
