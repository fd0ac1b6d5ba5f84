// Rounding, sums and texts of exact times.
#include "tempo/exact_seconds.h"

#include <numeric>

namespace tracksnip {

// Works on times as 128-bit counts of a fraction of a second, in integers except where a double is
// asked for. Texts are made from the rounded count, and sums first bring both times to a common
// unit. Division in C++ truncates toward zero, so a negative inexact quotient is lowered by one
// here: -7 / 2 gives -3, then -4.
__int128 floor_div(__int128 n, __int128 d) {
  __int128 q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}

__int128 exact_seconds::rounded(int64_t scale, ties rule) const {
  __int128 n = units * scale;
  __int128 q = n / per_second, r = n % per_second;
  if (r < 0) r = -r;
  bool tie = 2 * r == per_second;
  // q is truncated, so the correction moves away from zero, and its sign comes from n because q
  // may be 0. 2.5 becomes 2 with ties to even and 3 with ties away from zero.
  if (2 * r > per_second || (tie && (rule == ties::away_from_zero || q % 2 != 0))) q += n < 0 ? -1 : 1;
  return q;
}

__int128 exact_seconds::whole_seconds() const { return floor_div(units, per_second); }

// Below 2^53 both numbers are doubles as they are, and their quotient is rounded once.
double exact_seconds::to_double() const {
  constexpr __int128 exact_limit = __int128{1} << 53;
  if (units > -exact_limit && units < exact_limit)
    return static_cast<double>(static_cast<int64_t>(units)) / static_cast<double>(per_second);
  __int128 whole = units / per_second, rest = units % per_second;
  return static_cast<double>(whole) + static_cast<double>(static_cast<int64_t>(rest)) / static_cast<double>(per_second);
}

std::optional<exact_seconds> plus_multiple(const exact_seconds& a, int64_t n, const exact_seconds& b) {
  int64_t unit = 0;
  // Dividing by the gcd before multiplying gives the least common multiple without a larger
  // product in between: 480 and 720 give 2 × 720 = 1440.
  if (__builtin_mul_overflow(a.per_second / std::gcd(a.per_second, b.per_second), b.per_second, &unit))
    return std::nullopt;
  __int128 left = 0, step = 0, right = 0, sum = 0;
  if (__builtin_mul_overflow(a.units, unit / a.per_second, &left) ||
      __builtin_mul_overflow(b.units, unit / b.per_second, &step) || __builtin_mul_overflow(step, n, &right) ||
      __builtin_add_overflow(left, right, &sum))
    return std::nullopt;
  return exact_seconds{sum, unit};
}

std::string fixed_text(const exact_seconds& time, int decimals) {
  __int128 scale = 1;
  for (int i = 0; i < decimals; i++) scale *= 10;
  __int128 n = time.rounded(static_cast<int64_t>(scale), exact_seconds::ties::to_even);
  if (n < 0) n = -n;
  std::string digits;
  // Digits come out lowest first, and running to i == decimals pads with zeros: n = 5 at 2
  // decimals gives 0.05.
  for (int i = 0; i <= decimals || n > 0; i++, n /= 10) {
    if (i == decimals && decimals > 0) digits.insert(digits.begin(), '.');
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(n % 10)));
  }
  return time.units < 0 ? "-" + digits : digits;
}

}  // namespace tracksnip
