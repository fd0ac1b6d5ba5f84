// -trim for a split: every piece narrowed to the sound of the selection in one pass.
#pragma once

#include <vector>

#include "common/interval.h"
#include "cut/run.h"

namespace tracksnip {

// The pieces' bounds as each single run's trim pass narrows them (as they are when the input
// cannot be read); the input returns to the first track.
std::vector<interval> trim_pieces(run_context& run, std::vector<interval> pieces);

}  // namespace tracksnip
