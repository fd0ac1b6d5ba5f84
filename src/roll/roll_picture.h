// The piano roll as an SVG picture: time across in bars, one row per track with its notes by
// pitch and its drums in a lane of their own, what a cut would take marked over it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/interval.h"
#include "listing/listing.h"
#include "roll/note_cells.h"

namespace tracksnip {

// The widths a roll may be drawn at, in pixels.
inline constexpr int narrowest_roll = 400, widest_roll = 10000;
// The columns of time that the notes take in a roll width pixels wide.
int note_columns(int width);
// The tracks that get a row: the first so many (and of them those that hold notes).
inline constexpr int most_roll_tracks = 64;

// What a cut's options mark on the roll.
struct roll_marks {
  std::optional<interval> shaded;      // the cut's interval (an end of -1: the file's end)
  std::vector<tick_count> boundaries;  // -every: each piece's start, then the last piece's end
  std::vector<bool> tracks_left_out;   // track i (from 0) is not written; empty: none
  std::array<bool, 16> channels_kept{};
};

// The picture, width pixels wide, of the listed file whose first tracks' notes are in cells
// (cells[i] for track i + 1; those beyond, or null, not drawn).
std::string roll_picture(const listing& file, const std::vector<const note_cells*>& cells, const roll_marks& marks,
                         int width);

}  // namespace tracksnip
