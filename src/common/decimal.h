// Numbers in fixed decimals with the trailing zeros dropped, as the listings print them.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tracksnip {

// A number in fixed decimals without the zeros that end its fraction: 2.5, 120; never "-0".
inline std::string without_trailing_zeros(std::string_view digits) {
  if (digits.find('.') != std::string_view::npos) {
    digits.remove_suffix(digits.size() - digits.find_last_not_of('0') - 1);
    if (digits.back() == '.') digits.remove_suffix(1);
  }
  return digits == "-0" ? "0" : std::string(digits);
}

// x with at most decimals digits after the point: 2.5, 120, 76.923; never "-0".
inline std::string decimal_text(double x, int decimals) {
  char text[400];  // room for any double in fixed notation
  std::snprintf(text, sizeof text, "%.*f", decimals, x);
  return without_trailing_zeros(text);
}

}  // namespace tracksnip
