// The split mode: the cut in consecutive pieces, each track read once and each event handed to
// the pieces it belongs to; piece k is the file that a cut with the piece's bounds in ticks writes.
#pragma once

#include <vector>

#include "cut/run.h"
#include "split/piece_names.h"

namespace tracksnip {

// Reads the input that run has attached and writes its pieces, named by names, once every track
// is read; says each piece's name and length in seconds, and adds the piece to written once it
// is in place. Returns the lengths added up.
exact_seconds split_sequence(run_context& run, const piece_names& names, bool remove_on_signals,
                             std::vector<piece>& written);

}  // namespace tracksnip
