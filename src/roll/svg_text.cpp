// File text escaped for XML, and tenths of a pixel in decimals.
#include "roll/svg_text.h"

#include "listing/text_format.h"

namespace tracksnip {

std::string svg_text(std::string_view bytes, size_t width) {
  std::string out;
  for (char c : printable(bytes, width)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string tenths(int64_t t) {
  std::string text = std::to_string(t / 10);
  if (t < 0 && t > -10) text = "-" + text;
  int64_t fraction = t % 10 < 0 ? -(t % 10) : t % 10;
  if (fraction != 0) text += "." + std::to_string(fraction);
  return text;
}

}  // namespace tracksnip
