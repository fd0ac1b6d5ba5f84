// Where the pieces of a split lie: the grid of boundaries that -every draws over the interval.
#pragma once

#include <cstdint>
#include <vector>

#include "tempo/bar_map.h"
#include "tempo/tempo_map.h"

namespace tracksnip {

// The units a piece's length is given in; beats are quarter notes.
enum class piece_unit { seconds, beats, bars, ticks };

// Where the pieces of a split lie: piece k (from 1) spans the ticks from boundary(k - 1) to
// boundary(k), each boundary the end of one piece and the start of the next.
class piece_grid {
 public:
  // Pieces of amount units (of nanoseconds, for seconds) from start_tick on. Seconds count from
  // start_seconds (the start's time) and are turned into ticks through the tempo map, exactly
  // as a bound in seconds, beats through the division, bars through the bar map from the
  // start's place in its bar (a fraction of a tick dropped, as a bar bound drops it). Fatal for
  // a unit the file gives no measure of.
  piece_grid(piece_unit unit, double amount, int64_t nanoseconds, tick_count start_tick,
             const exact_seconds& start_seconds, const tempo_map& map, const bar_map& bars, int division);
  // Pieces at the given boundaries, in rising order, the first the start.
  piece_grid(std::vector<tick_count> boundaries, const tempo_map& map, const bar_map& bars);
  // boundary(0) is the start; a boundary past the last tick a track can reach is beyond_every_tick.
  tick_count boundary(int64_t k) const;
  // The pieces needed to reach end: every piece that starts before end, at least one; found
  // without making them.
  int64_t count_to(tick_count end) const;
  // Fatal when one of the first count pieces (all but the last, which the end closes) would be
  // shorter than a tick.
  void check_lengths(int64_t count) const;

 private:
  const tempo_map& tempo;
  const bar_map& bars;
  piece_unit unit;
  double amount;
  exact_seconds piece_seconds;
  tick_count start_tick;
  exact_seconds start_seconds;
  double piece_ticks = 0.0;       // beats and ticks: the ticks of one piece
  bar_position start_place{};     // bars: where the start lies in its bar
  std::vector<tick_count> given;  // the boundaries given, if any
};

}  // namespace tracksnip
