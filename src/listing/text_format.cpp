// The text listing's formats.
#include "listing/text_format.h"

#include <cmath>
#include <cstdio>

#include "common/columns.h"
#include "common/decimal.h"
#include "common/text.h"

namespace tracksnip {

// The columns a character of file text takes as printable shows it.
static size_t shown_columns(const file_char& c) {
  return is_control(c.code) ? 1 : static_cast<size_t>(terminal_columns(c.code));
}

// Whether text, shown, takes at most width columns; read no further than it must to know.
static bool fits(std::string_view text, size_t width) {
  size_t n = 0;
  for (size_t at = 0; at < text.size() && n <= width;) {
    file_char c = char_at(text, at);
    n += shown_columns(c);
    at += c.length;
  }
  return n <= width;
}

std::string printable(std::string_view bytes, size_t width) {
  std::string out;
  bool cut = !fits(bytes, width);
  size_t used = 0;
  for (size_t at = 0; at < bytes.size();) {
    file_char c = char_at(bytes, at);
    size_t n = shown_columns(c);
    if (cut && used + n + 1 > width) {
      out += '~';
      break;
    }
    if (is_control(c.code))
      out += '?';
    else if (c.utf8)
      out.append(bytes.substr(at, c.length));
    else
      append_utf8(out, c.code);
    used += n;
    at += c.length;
  }
  return out;
}

size_t columns(std::string_view text) {
  size_t n = 0;
  for (size_t at = 0; at < text.size();) {
    file_char c = char_at(text, at);
    n += shown_columns(c);
    at += c.length;
  }
  return n;
}

std::string padded(const std::string& text, size_t width) {
  size_t n = columns(text);
  return n >= width ? text : text + std::string(width - n, ' ');
}

// Counts bytes, so it suits ASCII text such as numbers; padded counts columns.
std::string right_aligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string clock_text(const exact_seconds& seconds) {
  // Rounding comes before the split, so 59.9996 seconds is 60000 ms and shows as 1:00.000, not
  // 0:60.000.
  auto ms = static_cast<long long>(seconds.rounded(1000, exact_seconds::ties::away_from_zero));
  char text[64];
  std::snprintf(text, sizeof text, "%lld:%02lld.%03lld", ms / 60000, ms / 1000 % 60, ms % 1000);
  return text;
}

std::string bpm_text(int32_t us_per_quarter) {
  if (us_per_quarter <= 0) return "tempo 0";
  return decimal_text(60000000.0 / us_per_quarter, 3) + " BPM";
}

std::string minutes_text(int64_t seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  return text;
}

std::string bar_beat_text(bar_position p) {
  long long thousandths = static_cast<long long>(std::floor(p.beat * 1000.0));
  std::string text = std::to_string(p.bar) + ":" + std::to_string(thousandths / 1000);
  // A whole beat skips the trimming, which would turn beat 10 into 1. Otherwise a digit other than
  // 0 follows the point and stops it: 2500 gives "2.500", then "2.5".
  if (thousandths % 1000 != 0) {
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03lld", thousandths % 1000);
    text += fraction;
    text.erase(text.find_last_not_of('0') + 1);
  }
  return text;
}

std::string wrapped(const std::string& prefix, const std::vector<std::string>& pieces) {
  std::string out = prefix, indent(columns(prefix), ' ');
  size_t line = indent.size();
  for (const std::string& piece : pieces) {
    size_t n = columns(piece);
    // A piece's closing space may stand in column 81, since it is stripped at the break. A piece
    // too wide for any line gets one of its own, as the first on a line is not moved.
    if (line > indent.size() && line + n > screen_width + (!piece.empty() && piece.back() == ' ')) {
      while (out.back() == ' ') out.pop_back();
      out += "\n" + indent;
      line = indent.size();
    }
    out += piece;
    line += n;
  }
  while (out.back() == ' ') out.pop_back();
  return out + "\n";
}

std::vector<std::string> listed(std::vector<std::string> items, const char* separator) {
  for (size_t i = 0; i + 1 < items.size(); i++) items[i] += separator;
  return items;
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> pieces;
  for (size_t at = 0; at < text.size();) {
    size_t space = text.find(' ', at);
    // The last word has no space after it: this takes the rest of the text and ends the loop.
    if (space == std::string::npos) space = text.size() - 1;
    pieces.push_back(text.substr(at, space + 1 - at));
    at = space + 1;
  }
  return pieces;
}

}  // namespace tracksnip
