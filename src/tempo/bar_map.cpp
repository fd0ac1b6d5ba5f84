// Meters from time signatures, and the conversions between ticks and bar positions over them.
#include "tempo/bar_map.h"

#include <algorithm>
#include <cmath>

#include "smf/header.h"

namespace tracksnip {

// Denominators up to 2^8 (a 256th note): beyond any written meter, and short enough a beat
// that bar numbers stay far inside 64 bits.
static constexpr int max_denominator_power = 8;

static meter make_meter(tick_count tick, int64_t bar, int numerator, int denominator_power, int quarter_ticks,
                        bool stated) {
  int denominator = 1 << denominator_power;
  return meter{tick, bar, numerator, denominator, 4.0 * quarter_ticks / denominator, stated};
}

// An SMPTE division becomes 0 here, so has_bars() is false and the conversions return before they
// divide by a bar's length. The 4/4 pushed now keeps segments from being empty, which back() and
// std::prev rely on.
bar_map::bar_map(int division) : quarter_ticks(smpte_division(division) ? 0 : division) {
  segments.push_back(make_meter(0, 1, 4, 2, quarter_ticks, false));
}

void bar_map::add_time_signature(tick_count tick, int numerator, int denominator_power) {
  meter& last = segments.back();
  bool sets_meter = numerator >= 1 && denominator_power >= 0 && denominator_power <= max_denominator_power;
  if (!sets_meter || tick < last.tick) {
    rejected.push_back(ignored_signature{tick, numerator, denominator_power, sets_meter});
    return;
  }
  if (tick == last.tick) {
    last = make_meter(tick, last.bar, numerator, denominator_power, quarter_ticks, true);
    return;
  }
  int64_t bar = 0;
  if (has_bars()) {
    bar_extent e = extent(tick);
    bar = e.start == static_cast<double>(tick) ? e.bar : e.bar + 1;  // inside a bar, the signature ends it early
  }
  segments.push_back(make_meter(tick, bar, numerator, denominator_power, quarter_ticks, true));
}

bar_map::meter_iterator bar_map::following(tick_count tick) const {
  return std::upper_bound(segments.begin() + 1, segments.end(), tick,
                          [](tick_count t, const meter& m) { return t < m.tick; });
}

bar_extent bar_map::extent_before(meter_iterator next, tick_count tick) const {
  const meter& m = *std::prev(next);
  double length = m.bar_ticks();
  double whole_bars = std::floor((static_cast<double>(tick) - static_cast<double>(m.tick)) / length);
  double start = static_cast<double>(m.tick) + whole_bars * length;
  double end = start + length;
  if (next != segments.end() && end > static_cast<double>(next->tick)) end = static_cast<double>(next->tick);
  return bar_extent{m.bar + static_cast<int64_t>(whole_bars), start, end};
}

bar_extent bar_map::extent(tick_count tick) const {
  if (!has_bars()) return bar_extent{0, -HUGE_VAL, HUGE_VAL};
  return extent_before(following(tick), tick);
}

bar_position bar_map::at(tick_count tick) const {
  if (!has_bars()) return bar_position{0, 0.0};
  meter_iterator next = following(tick);
  bar_extent e = extent_before(next, tick);
  return bar_position{e.bar, 1.0 + (static_cast<double>(tick) - e.start) / std::prev(next)->beat_ticks};
}

double bar_map::tick_of(int64_t bar, double beat) const {
  if (!has_bars()) return 0.0;
  auto next =
      std::upper_bound(segments.begin() + 1, segments.end(), bar, [](int64_t b, const meter& m) { return b < m.bar; });
  const meter& m = *std::prev(next);
  return static_cast<double>(m.tick) + static_cast<double>(bar - m.bar) * m.bar_ticks() + (beat - 1.0) * m.beat_ticks;
}

}  // namespace tracksnip
