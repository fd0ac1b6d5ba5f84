// The boundaries of the pieces of a split, in every unit -every takes.
#include "split/piece_grid.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "common/errors.h"
#include "cut/time_bounds.h"

namespace tracksnip {

piece_grid::piece_grid(piece_unit u, double length, int64_t nanoseconds, tick_count start, const exact_seconds& seconds,
                       const tempo_map& map, const bar_map& bar_lines, int division)
    : tempo(map),
      bars(bar_lines),
      unit(u),
      amount(length),
      piece_seconds{nanoseconds, 1'000'000'000},
      start_tick(start),
      start_seconds(seconds) {
  if (unit == piece_unit::bars && !bars.has_bars()) fatal("bar positions need a division in ticks per quarter note");
  if (unit == piece_unit::bars) start_place = bars.at(start_tick);
  if (unit == piece_unit::beats) check_beat_division(division);
  piece_ticks = unit == piece_unit::beats ? amount * division : amount;
}

piece_grid::piece_grid(std::vector<tick_count> boundaries, const tempo_map& map, const bar_map& bar_lines)
    : tempo(map), bars(bar_lines), unit(piece_unit::ticks), amount(0.0), given(std::move(boundaries)) {
  start_tick = given.front();
}

// A time in seconds too large for 128 bits lies beyond every tick.
tick_count piece_grid::boundary(int64_t k) const {
  if (!given.empty()) return k < static_cast<int64_t>(given.size()) ? given[static_cast<size_t>(k)] : beyond_every_tick;
  if (k == 0) return start_tick;
  if (unit == piece_unit::bars) {
    // Past 2^62 bars, more pieces than a split counts, lies beyond every tick.
    double bar = static_cast<double>(start_place.bar) + static_cast<double>(k) * amount;
    if (bar > 0x1p62) return beyond_every_tick;
    double tick = std::floor(bars.tick_of(static_cast<int64_t>(bar), start_place.beat));
    constexpr double beyond = static_cast<double>(beyond_every_tick);
    return tick >= beyond ? beyond_every_tick : static_cast<tick_count>(std::max(tick, 0.0));
  }
  tick_count tick = no_tick;
  if (unit != piece_unit::seconds)
    tick = to_tick(static_cast<double>(start_tick) + static_cast<double>(k) * piece_ticks);
  else if (std::optional<exact_seconds> time = plus_multiple(start_seconds, k, piece_seconds))
    tick = tempo.seconds_to_tick(*time);
  return tick == no_tick ? beyond_every_tick : tick;
}

// Boundaries never fall as k grows, so the count is found by halving a range of k that the
// boundaries past the last tick close, without visiting the pieces in between.
int64_t piece_grid::count_to(tick_count end) const {
  int64_t reaching = 1;  // boundary(reaching) >= end, once doubled far enough
  while (boundary(reaching) < end && reaching < (int64_t{1} << 62)) reaching *= 2;
  int64_t below = reaching / 2;  // 0, or a k whose boundary lies before end
  while (reaching - below > 1) {
    int64_t middle = below + (reaching - below) / 2;
    (boundary(middle) < end ? below : reaching) = middle;
  }
  return reaching;
}

void piece_grid::check_lengths(int64_t count) const {
  tick_count last = start_tick;
  for (int64_t n = 1; n < count; n++) {
    tick_count next = boundary(n);
    if (next <= last) fatal("-every makes a piece shorter than one tick, at tick " + std::to_string(last));
    last = next;
  }
}

}  // namespace tracksnip
