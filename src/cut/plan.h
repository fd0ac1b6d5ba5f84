// What a run does, decided once from its options before the input is read: the mode, the
// selections, and the passes over the input that the copy needs first. Every step of the run
// reads this plan.
#pragma once

#include <optional>
#include <variant>

#include "common/interval.h"
#include "tracksnip/tracksnip.h"

namespace tracksnip {

// The bound b as a Unit (bound::ticks, bound::seconds, ...), or null when it is unset or in
// another unit.
template <class Unit>
const Unit* bound_as(const std::optional<bound>& b) {
  return b ? std::get_if<Unit>(&b->at) : nullptr;
}

struct run_plan {
  bool replace = false;           // -replace: every track unchanged but one byte
  bool selects_tracks = false;    // a track list or a track exclusion
  bool selects_channels = false;  // a channel list or a channel exclusion
  bool seconds_bound = false;     // an end in seconds: every track goes through the filter
  bool beat_bound = false;        // an end in beats, turned into ticks once the division is read
  // The first track's tempo and bar maps are read before the copy: for bounds in seconds, in bars
  // or at markers, and for -trim.
  bool prescan = false;
  bool survey = false;  // bounds in bars or at markers: every track surveyed before the copy
  bool trim = false;    // the interval narrowed to the selection's sound before the copy
  // Anything but a plain copy of the file: a listing then lists what the cut writes.
  bool cuts = false;

  // Whether the tracks are copied byte for byte, once the bounds are in ticks: no bound (an
  // unset bound, and -from 0 or -to 0 alone, count as none; two bounds set are a cut however
  // large they are), no channel selection and no bound in seconds.
  bool verbatim(const interval& ticks) const;
  // The plan of the same options with the bounds given in ticks, as a split's pieces are cut.
  run_plan in_ticks() const {
    run_plan p = *this;
    p.seconds_bound = false;
    return p;
  }
};

run_plan plan_run(const options& o);

}  // namespace tracksnip
