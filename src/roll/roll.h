// -roll: the input read once as a listing reads it, each track's notes gathered into its cells on
// the way, and drawn as a piano roll, with what a cut's options would take marked over it.
#pragma once

#include <string>

#include "cut/run.h"

namespace tracksnip {

// Reads the input that run has attached and returns its piano roll, width pixels wide (from
// narrowest_roll to widest_roll). A damaged file is drawn as far as it can be read, its
// warnings said, and damaged set.
std::string roll_sequence(run_context& run, int width, bool& damaged);

}  // namespace tracksnip
