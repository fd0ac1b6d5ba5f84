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
static int32_t bar_tick(const bar_map& bars, const options::bar_bound& b, bool end, int64_t bars_in_file) {
  if (b.bar > bars_in_file) {
    char text[64];
    std::snprintf(text, sizeof text, "the file has only %lld bars", static_cast<long long>(bars_in_file));
    fatal(text);
  }
  double tick = b.beat > 0 ? bars.tick_of(b.bar, b.beat) : bars.tick_of(end ? b.bar + 1 : b.bar);
  return static_cast<int32_t>(std::clamp(std::floor(tick), 0.0, 2147483647.0));
}

void convert_musical_bounds(run_context& run) {
  const options& o = run.opts;
  bool in_bars = o.start_bar || o.end_bar;
  if (!in_bars && !o.start_marker && !o.end_marker) return;
  if (in_bars && !run.bars.has_bars()) fatal("bar positions need a division in ticks per quarter note");
  file_survey survey = survey_tracks(run.in, run.msg, run.header.ntrks);
  if (o.start_marker) run.bounds.start_tick = marker_tick(survey, *o.start_marker);
  if (o.end_marker) run.bounds.end_tick = marker_tick(survey, *o.end_marker);
  if (in_bars) {
    int64_t bars_in_file = survey.length > 0 ? run.bars.at(survey.length - 1).bar : 1;
    if (o.start_bar) run.bounds.start_tick = bar_tick(run.bars, *o.start_bar, false, bars_in_file);
    if (o.end_bar) run.bounds.end_tick = bar_tick(run.bars, *o.end_bar, true, bars_in_file);
  }
}

}  // namespace tracksnip
