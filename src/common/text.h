// Text from a MIDI file, whose bytes declare no encoding: read as UTF-8 where they form valid
// UTF-8, and byte by byte as Latin-1 where they do not, so that no byte is lost or passed on raw.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tracksnip {

// One character of such text.
struct file_char {
  char32_t code;  // its code point (a byte outside valid UTF-8 is the Latin-1 character)
  size_t length;  // the bytes it takes
  bool utf8;      // the bytes are valid UTF-8
};

// The character that starts at byte at of text (at < text.size()).
file_char char_at(std::string_view text, size_t at);

// C0 and C1 control characters and DEL: written as escapes or shown as stand-ins, never raw.
inline bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Appends c in UTF-8.
void append_utf8(std::string& out, char32_t c);

// Text from the file as a message shows it: its printable characters as they are, every other
// byte as \xNN, and at most 60 characters of it, then "…".
std::string shown_in_message(std::string_view text);

// A file's name as a message shows it: the same, but whole.
std::string shown_file_name(std::string_view name);

}  // namespace tracksnip
