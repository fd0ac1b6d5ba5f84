// The texts of an SVG file: file text made fit for XML, and lengths in tenths of a pixel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tracksnip {

// File text as an SVG text element shows it: printable (see listing/text_format.h), at most
// width characters, with &, <, > and " escaped.
std::string svg_text(std::string_view bytes, size_t width);
// A length given in tenths of a pixel, as SVG writes it: 125 is "12.5", 120 is "12".
std::string tenths(int64_t t);

}  // namespace tracksnip
