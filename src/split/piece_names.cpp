// Piece names. The name comes from the user, so it is never used as a format: the number is
// put in by hand.
#include "split/piece_names.h"

#include "common/errors.h"
#include "common/streams.h"

namespace tracksnip {

// The length of the placeholder at pos: "%d" or "%0Nd"; 0 for anything else.
static size_t placeholder_length(const std::string& pattern, size_t pos) {
  if (pattern.compare(pos, 2, "%d") == 0) return 2;
  bool padded = pos + 3 < pattern.size() && pattern[pos + 1] == '0' && pattern[pos + 2] >= '1' &&
                pattern[pos + 2] <= '9' && pattern[pos + 3] == 'd';
  return padded ? 4 : 0;
}

piece_names::piece_names(const std::string& pattern) {
  if (is_standard_stream(pattern))
    fatal("-every writes one file per piece, so its output cannot be - (standard output)");
  bool placed = false;
  for (size_t pos = 0; pos < pattern.size(); pos++) {
    std::string& text = placed ? after : before;
    if (pattern[pos] != '%') {
      text += pattern[pos];
    } else if (pattern.compare(pos, 2, "%%") == 0) {
      text += '%';
      pos++;
    } else if (size_t length = placeholder_length(pattern, pos); length > 0 && !placed) {
      width = length == 4 ? static_cast<size_t>(pattern[pos + 2] - '0') : 0;
      placed = true;
      pos += length - 1;
    } else {
      placed = false;
      break;
    }
  }
  if (!placed) fatal("the output name needs one %d (or %03d) for the piece number");
}

std::string piece_names::name(int64_t number) const {
  std::string digits = std::to_string(number);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return before + digits + after;
}

}  // namespace tracksnip
