// A JSON writer: one value built in order into a string, with the commas and line breaks placed
// for the caller. Members of the outermost object and elements of the arrays directly in it stand
// one to a line; anything deeper stays on its line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tracksnip {

class json_writer {
 public:
  json_writer& begin_object();
  json_writer& end_object();
  json_writer& begin_array();
  json_writer& end_array();
  // An object member's name; its value follows.
  json_writer& key(std::string_view name);
  // A string of file text (see common/text.h): valid UTF-8 as it is, control characters as
  // escapes, and every byte outside valid UTF-8 as the escape of its Latin-1 character, \u00XX.
  json_writer& string(std::string_view text);
  json_writer& number(int64_t n);
  // x with the given decimals, trailing zeros dropped; null when x is not finite.
  json_writer& number(double x, int decimals);
  // A number already written in fixed decimals ("12.500000"), trailing zeros dropped.
  json_writer& decimal(std::string_view digits);
  json_writer& boolean(bool b);
  json_writer& null();

  // The text written since the last take, handed over, so that a long value can go out in pieces
  // as it is written; together they are complete once every container has ended.
  std::string take() { return std::exchange(out, std::string()); }

 private:
  struct level {
    bool empty = true;
  };
  void before_value();
  void open(char bracket);
  void close(char bracket);
  bool breaks_lines() const { return levels.size() <= 2; }

  std::string out;
  std::vector<level> levels;
  bool after_key = false;
};

// A JSON text of json_writer's on one line, as JSON Lines hold a value: each line break of its
// layout, with the indent after it, becomes a space, or nothing inside the brackets' ends. (A
// string holds no line break but as the escape \n.)
std::string on_one_line(std::string_view json);

}  // namespace tracksnip
