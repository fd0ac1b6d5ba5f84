// -trim: the look-ahead pass that narrows the interval to the sound of the selection.
#pragma once

#include <vector>

#include "cli/run.h"

namespace tracksnip {

// Reads the selected tracks from the first one on, up to the end bound, narrows run.bounds to
// the span of their selected channels' notes, and returns the input to the first track. An
// input the pass cannot read leaves the bounds as they are: the copy reads the same bytes and
// reports what is wrong with them.
void trim_interval(run_context& run);
// The same for every piece of a split at once: the pieces' bounds as each single run's pass
// narrows them (as they are when the input cannot be read).
std::vector<interval> trim_pieces(run_context& run, std::vector<interval> pieces);

}  // namespace tracksnip
