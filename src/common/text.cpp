// The UTF-8 reading of file text: the well-formed sequences of the Unicode standard (no
// overlong forms, no surrogates, nothing above U+10FFFF).
#include "common/text.h"

namespace tracksnip {

// Decodes file text one character at a time, encodes code points as UTF-8 and prepares text for
// messages. char_at reports a length of at least 1, so a caller that advances by it, as
// shown_in_message does, reaches the end even through invalid bytes.
file_char char_at(std::string_view text, size_t at) {
  auto byte = [&](size_t i) -> unsigned {
    return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0;  // 0 continues nothing
  };
  unsigned lead = byte(0);
  file_char latin1{lead, 1, false};
  if (lead < 0x80) return file_char{lead, 1, true};
  size_t length;
  char32_t code;
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // shorter forms are overlong
    if (lead == 0xED) high = 0x9F;  // above are the surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // above is past U+10FFFF
  } else {
    return latin1;
  }
  for (size_t i = 1; i < length; i++) {
    unsigned b = byte(i);
    // Giving up consumes the lead byte alone, so the next call starts at the byte after it and may
    // find a valid character there.
    if (b < low || b > high) return latin1;
    // The narrowed range holds for the second byte only; later ones may be anything from 0x80 to
    // 0xBF.
    low = 0x80;
    high = 0xBF;
    // Each byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    code = code << 6 | (b & 0x3F);
  }
  return file_char{code, length, true};
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // The top five bits go in the lead byte and the low six in the next: 0xE9 gives C3 A9.
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Text with its printable characters as they are and every other byte as \xNN, at most most
// characters of it, then "…".
static std::string shown(std::string_view text, size_t most) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  size_t at = 0;
  for (size_t count = 0; at < text.size() && count < most; count++) {
    file_char c = char_at(text, at);
    if (c.utf8 && !is_control(c.code)) {
      out.append(text.substr(at, c.length));
    } else {
      for (size_t i = 0; i < c.length; i++) {
        unsigned char b = static_cast<unsigned char>(text[at + i]);
        out += {'\\', 'x', hex[b >> 4], hex[b & 15]};
      }
    }
    at += c.length;
  }
  if (at < text.size()) out += "\u2026";
  return out;
}

std::string shown_in_message(std::string_view text) { return shown(text, 60); }

std::string shown_file_name(std::string_view name) { return shown(name, name.size()); }

}  // namespace tracksnip
