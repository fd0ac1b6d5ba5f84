// The split mode: the cut in consecutive pieces, each track read once and each event handed to
// the pieces it belongs to; piece k is the file that a cut with the piece's bounds in ticks writes.
#pragma once

#include <string>
#include <vector>

#include "cut/run.h"
#include "split/piece_outputs.h"

namespace tracksnip {

// Reads the input that run has attached and writes its pieces to outputs, once every track is
// read; says each piece's name and length in seconds, and adds the piece to written once it is
// in place. Returns the lengths added up.
exact_seconds split_sequence(run_context& run, piece_outputs& outputs, std::vector<piece>& written);

// A piece of a split as -list shows it: its bounds in ticks (an end of -1: with the file) and
// the marker it starts at ("" for none).
struct planned_piece {
  interval bounds;
  std::string label;
};
// Reads the input that run has attached as far as the plan needs and returns the pieces that
// split_sequence would write, with the file's end, for a piece that ends with it, in file_end.
std::vector<planned_piece> plan_split(run_context& run, tick_count& file_end);

}  // namespace tracksnip
