// Bounds in bars and at markers. They need the whole file surveyed first (its length and the
// markers of every track), so they are turned into ticks once the first track's maps are read.
#include "cut/bounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/errors.h"
#include "cut/survey.h"

namespace tracksnip {

// The tick of the earliest marker with this text (a tie goes to the lower track).
static int32_t marker_tick(const file_survey& survey, const std::string& text) {
  for (const marker& m : survey.markers)
    if (m.text == text) return m.tick;
  std::string known;
  for (const marker& m : survey.markers) known += (known.empty() ? "\"" : ", \"") + m.text + "\"";
  fatal("no marker \"" + text + "\" in the file (" + (known.empty() ? "it has none" : "markers: " + known) + ")");
}

// The tick where a bar bound lies: a beat of a bar, or for a whole bar at the end the start of
// the next one, so that -tobar 16 holds bar 16. A fraction of a tick is dropped.
static int32_t bar_tick(const bar_map& bars, const bound::bar& b, bool end, int64_t bars_in_file) {
  if (b.number > bars_in_file) {
    char text[64];
    std::snprintf(text, sizeof text, "the file has only %lld bars", static_cast<long long>(bars_in_file));
    fatal(text);
  }
  double tick = b.beat > 0 ? bars.tick_of(b.number, b.beat) : bars.tick_of(end ? b.number + 1 : b.number);
  return static_cast<int32_t>(std::clamp(std::floor(tick), 0.0, 2147483647.0));
}

void convert_musical_bounds(run_context& run) {
  if (!run.plan.survey) return;
  const auto* start_bar = bound_as<bound::bar>(run.opts.start);
  const auto* end_bar = bound_as<bound::bar>(run.opts.end);
  const auto* start_marker = bound_as<bound::marker_name>(run.opts.start);
  const auto* end_marker = bound_as<bound::marker_name>(run.opts.end);
  bool in_bars = start_bar || end_bar;
  if (in_bars && !run.bars.has_bars()) fatal("bar positions need a division in ticks per quarter note");
  int reading = run.current_track;
  file_survey survey = survey_tracks(run.in, run.msg, run.header.ntrks, run.current_track);
  run.current_track = reading;
  if (start_marker) run.bounds.start_tick = marker_tick(survey, start_marker->text);
  if (end_marker) run.bounds.end_tick = marker_tick(survey, end_marker->text);
  if (in_bars) {
    int64_t bars_in_file = survey.length > 0 ? run.bars.at(survey.length - 1).bar : 1;
    if (start_bar) run.bounds.start_tick = bar_tick(run.bars, *start_bar, false, bars_in_file);
    if (end_bar) run.bounds.end_tick = bar_tick(run.bars, *end_bar, true, bars_in_file);
  }
}

}  // namespace tracksnip
