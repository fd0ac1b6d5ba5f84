// Times in ticks: a position from a track's start, or the span between two, as a 64-bit count.
#pragma once

#include <cstdint>

namespace tracksnip {

// A track chunk holds at most 2^32 bytes and each delta time read from it at most 2^31 ticks
// either way, so that the times of a track stay inside +-2^62.
using tick_count = int64_t;

// Beyond every time a track can reach: the limit of a reading that goes on to the track's end.
inline constexpr tick_count beyond_every_tick = tick_count{1} << 62;

// The count times from low on hold t (none when count is 0), in one comparison.
inline bool in_stretch(tick_count t, tick_count low, uint64_t count) {
  return static_cast<uint64_t>(t) - static_cast<uint64_t>(low) < count;
}

// The times from low to high, both included, as in_stretch counts them: 0 when high is below low.
inline uint64_t stretch_count(tick_count low, tick_count high) {
  return high < low ? 0 : static_cast<uint64_t>(high) - static_cast<uint64_t>(low) + 1;
}

}  // namespace tracksnip
