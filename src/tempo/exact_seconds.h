// Times in seconds held exactly: a whole number of units, each a fixed fraction of a second.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tracksnip {

// units / per_second seconds, per_second more than 0. The tempo map gives every time of a file in
// one unit of its own, so that two of them subtract exactly.
struct exact_seconds {
  __int128 units = 0;
  int64_t per_second = 1;

  // How a time halfway between two results rounds.
  enum class ties { away_from_zero, to_even };
  // A whole number of 1/scale seconds, the nearest (scale at most 10^9).
  __int128 rounded(int64_t scale, ties rule) const;
  // The whole seconds at or before this time.
  __int128 whole_seconds() const;
  // The nearest double, for a caller that takes seconds as a real number.
  double to_double() const;
};

// Two times in the same unit, later minus earlier.
inline exact_seconds operator-(const exact_seconds& later, const exact_seconds& earlier) {
  return {later.units - earlier.units, later.per_second};
}
// a + n × b, in the least common multiple of their units; std::nullopt when it does not fit.
std::optional<exact_seconds> plus_multiple(const exact_seconds& a, int64_t n, const exact_seconds& b);
// The time with the given decimals, the nearest with ties to even as printf rounds a double,
// "-" before a time below 0 (also one that rounds to 0): 10.000000 at 6.
std::string fixed_text(const exact_seconds& time, int decimals);
// n / d rounded toward minus infinity; d more than 0.
__int128 floor_div(__int128 n, __int128 d);

}  // namespace tracksnip
