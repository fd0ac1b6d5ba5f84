// plan_run: the options read once into what the run does.
#include "cut/plan.h"

namespace tracksnip {

template <class Unit>
static bool either_in(const options& o) {
  return bound_as<Unit>(o.start) != nullptr || bound_as<Unit>(o.end) != nullptr;
}

run_plan plan_run(const options& o) {
  run_plan p;
  p.replace = o.replace.has_value();
  p.selects_tracks = !o.tracks.empty() || !o.exclude_tracks.empty();
  p.selects_channels = !o.channels.empty() || !o.exclude_channels.empty();
  p.seconds_bound = either_in<bound::seconds>(o);
  p.beat_bound = either_in<bound::beats>(o);
  p.survey = either_in<bound::bar>(o) || either_in<bound::marker_name>(o);
  p.trim = o.trim;
  p.prescan = p.seconds_bound || p.survey || p.trim;
  p.cuts = p.selects_tracks || p.selects_channels || o.start || o.end || p.replace || o.chase || o.restrike || o.trim ||
           o.nofiller;
  return p;
}

// The bounds add up below 0 when one of them is unset (-1) and the other unset or at 0, or when
// one lies beyond the ticks an option takes (INT32_MIN) and the other is set; two that lie
// beyond, or one beyond and one unset, still ask for a cut.
bool run_plan::verbatim(const interval& ticks) const {
  bool both_set = ticks.start_tick >= 0 && ticks.end_tick >= 0;
  tick_count sum = ticks.start_tick + ticks.end_tick;
  return sum < 0 && sum >= INT32_MIN && !both_set && !selects_channels && !seconds_bound;
}

}  // namespace tracksnip
