// The JSON writer's layout and its escaping of strings and numbers.
#include "common/json.h"

#include <cmath>
#include <cstdio>

#include "common/decimal.h"
#include "common/text.h"

namespace tracksnip {

// Puts the comma and line break (or space) due before a member or element.
void json_writer::before_value() {
  // A value right after its key takes no separator, since key already placed the member's comma
  // and line break before the name.
  if (after_key) {
    after_key = false;
    return;
  }
  if (levels.empty()) return;
  level& current = levels.back();
  if (!current.empty) out += ',';
  // levels counts the open containers, so an element of an array in the outermost object is
  // indented by four spaces.
  if (breaks_lines())
    out.append("\n").append(2 * levels.size(), ' ');
  else if (!current.empty)
    out += ' ';
  current.empty = false;
}

void json_writer::open(char bracket) {
  before_value();
  out += bracket;
  levels.push_back(level{});
}

void json_writer::close(char bracket) {
  // A container must be open here. Its flag is read before the pop discards it.
  bool was_empty = levels.back().empty;
  levels.pop_back();
  // After the pop, fewer than two levels means the closed container had its items on separate
  // lines, so its bracket gets a line too, indented like its parent's items. An empty one stays as
  // [].
  if (!was_empty && levels.size() < 2) out.append("\n").append(2 * levels.size(), ' ');
  out += bracket;
}

json_writer& json_writer::begin_object() {
  open('{');
  return *this;
}
json_writer& json_writer::end_object() {
  close('}');
  return *this;
}
json_writer& json_writer::begin_array() {
  open('[');
  return *this;
}
json_writer& json_writer::end_array() {
  close(']');
  return *this;
}

json_writer& json_writer::key(std::string_view name) {
  string(name);
  out += ": ";
  // Set after the name is written; set earlier, the name itself would use it up and lose its
  // comma.
  after_key = true;
  return *this;
}

static void append_escape(std::string& out, char32_t c) {
  char text[8];
  std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(c));
  out += text;
}

json_writer& json_writer::string(std::string_view text) {
  before_value();
  out += '"';
  for (size_t at = 0; at < text.size();) {
    file_char c = char_at(text, at);
    if (c.code == '"' || c.code == '\\') {
      out.append("\\").append(1, static_cast<char>(c.code));
    } else if (c.code == '\n') {
      out += "\\n";
    } else if (c.code == '\t') {
      out += "\\t";
    } else if (!c.utf8 || is_control(c.code) || c.code == 0x2028 || c.code == 0x2029) {
      append_escape(out, c.code);  // the line separators too, which JavaScript reads as line ends
    } else {
      out.append(text.substr(at, c.length));
    }
    at += c.length;
  }
  out += '"';
  return *this;
}

json_writer& json_writer::number(int64_t n) {
  before_value();
  out += std::to_string(n);
  return *this;
}

json_writer& json_writer::number(double x, int decimals) {
  // Tested before before_value, because null places its own separator and a second comma would
  // break the text.
  if (!std::isfinite(x)) return null();
  before_value();
  out += decimal_text(x, decimals);
  return *this;
}

json_writer& json_writer::decimal(std::string_view digits) {
  before_value();
  out += without_trailing_zeros(digits);
  return *this;
}

json_writer& json_writer::boolean(bool b) {
  before_value();
  out += b ? "true" : "false";
  return *this;
}

json_writer& json_writer::null() {
  before_value();
  out += "null";
  return *this;
}

std::string on_one_line(std::string_view json) {
  std::string line;
  line.reserve(json.size());
  for (size_t at = 0; at < json.size(); at++) {
    if (json[at] != '\n') {
      line += json[at];
      continue;
    }
    while (at + 1 < json.size() && json[at + 1] == ' ') at++;
    bool opens = !line.empty() && (line.back() == '{' || line.back() == '[');
    bool closes = at + 1 < json.size() && (json[at + 1] == '}' || json[at + 1] == ']');
    if (!opens && !closes && at + 1 < json.size()) line += ' ';
  }
  return line;
}

}  // namespace tracksnip
