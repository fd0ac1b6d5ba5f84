// The texts of the options' values read into numbers, lists, bounds and lengths.
#include "api/option_values.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "common/text.h"

namespace tracksnip {

// Turns the text given for an option into a checked value, in two layers. The lower readers, such
// as whole_number and clock_nanoseconds, report an unfit text by -1, false or an empty optional,
// and those that take an option's name turn that into a bad_value thrown through refuse.
// parse_piece_length catches the throw and hands back its message instead. Seconds are kept as
// whole nanoseconds, so no floating-point rounding enters them.
void refuse(const std::string& text) { throw bad_value{text}; }

// A value as a message quotes it: shown safely, and an empty one named as such.
static std::string as_given(const std::string& text) {
  return text.empty() ? "an empty value" : shown_in_message(text);
}

long long whole_number(const std::string& text) {
  // At most ten characters keep std::stoll within its range; leading zeros count towards the ten.
  // 2147483647 passes and 2147483648 gives -1.
  if (text.empty() || text.size() > 10) return -1;
  for (char c : text)
    if (c < '0' || c > '9') return -1;
  long long n = std::stoll(text);
  return n <= INT32_MAX ? n : -1;
}

// A range ends at the largest track a file can have, so that a huge one costs nothing (its end is still checked).
std::vector<int> number_list(const char* option, const std::string& text) {
  std::vector<int> numbers;
  auto wrong = [&] { refuse(std::string(option) + " needs a list of numbers such as 1,3-5, not " + as_given(text)); };
  size_t at = 0;
  do {
    size_t comma = text.find(',', at);
    std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    size_t dash = item.find('-');
    long long first = whole_number(item.substr(0, dash));
    long long last = dash == std::string::npos ? first : whole_number(item.substr(dash + 1));
    if (first < 0 || last < first) wrong();
    for (long long n = first; n <= last && n <= 65536; n++) numbers.push_back(static_cast<int>(n));
    if (last > 65536) numbers.push_back(static_cast<int>(last));
    at = comma == std::string::npos ? std::string::npos : comma + 1;
  } while (at != std::string::npos);
  return numbers;
}

int32_t ticks(const char* option, const std::string& text) {
  long long n = whole_number(text);
  if (n < 0) refuse(std::string(option) + " needs a whole number of ticks (0 or more), not " + as_given(text));
  return static_cast<int32_t>(n);
}

int64_t piece_count(const char* option, const std::string& text) {
  long long n = whole_number(text);
  if (n < 1) refuse(std::string(option) + " needs a whole number of pieces (1 or more), not " + as_given(text));
  return n;
}

int pixels(const char* option, const std::string& text) {
  long long n = whole_number(text);
  if (n < 0) refuse(std::string(option) + " needs a whole number of pixels, such as 1600, not " + as_given(text));
  return static_cast<int>(n);
}

bool is_decimal(const std::string& text) {
  // A stray character puts points at 2, and nothing brings it below that again. So 5. and .5 pass,
  // while a lone point, -1 and 1e3 do not.
  size_t digits = 0, points = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      digits++;
    else if (c == '.')
      points++;
    else
      points = 2;
  }
  return digits > 0 && points <= 1;
}

float decimal(const char* option, const std::string& text) {
  if (!is_decimal(text)) refuse(std::string(option) + " needs a number of 0 or more, not " + as_given(text));
  return std::strtof(text.c_str(), nullptr);
}

// The digits are read into a number that stops growing past INT64_MAX, where the time would be
// clamped anyway.
int64_t decimal_nanoseconds(const std::string& text) {
  constexpr __int128 most = INT64_MAX;
  __int128 n = 0;
  int decimals = -1;  // digits after the point, once there is one
  for (char c : text) {
    if (c == '.') {
      decimals = 0;
    } else if (decimals < 9) {
      // Once past INT64_MAX, n stays at one above it whatever digits follow; the 128-bit type
      // holds the product before it is clamped. While decimals is -1, each digit before the point
      // is taken.
      n = std::min(n * 10 + (c - '0'), most + 1);
      if (decimals >= 0) decimals++;
    }
  }
  // Scales to nanoseconds: 1.25 leaves n at 125 with two decimals, and seven more tens give
  // 1,250,000,000.
  for (int d = std::max(decimals, 0); d < 9; d++) n *= 10;
  return static_cast<int64_t>(std::min(n, most));
}

int64_t clock_nanoseconds(const std::string& text) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos) return -1;
  std::string head = text.substr(0, colon), tail = text.substr(colon + 1);
  if (!is_decimal(tail) || tail.size() < 2) return -1;
  int64_t sec = decimal_nanoseconds(tail);
  size_t first = head.find(':');
  // 1:02:03.5 has the head 1:02, so 1 hour and 2 minutes. A third colon would stay in this minutes
  // text, which whole_number refuses.
  long long minutes = whole_number(head.substr(first == std::string::npos ? 0 : first + 1));
  long long hours = first == std::string::npos ? 0 : whole_number(head.substr(0, first));
  // Without hours the minutes may pass 59: 90:00 is taken, 1:90:00 is not.
  if (minutes < 0 || hours < 0 || sec >= 60'000'000'000 || (first != std::string::npos && minutes >= 60)) return -1;
  __int128 total = (__int128{hours} * 3600 + minutes * 60) * 1'000'000'000 + sec;
  return static_cast<int64_t>(std::min(total, __int128{INT64_MAX}));
}

bound::seconds seconds(const char* option, const std::string& text) {
  std::optional<bound::seconds> time = parse_seconds(text);
  if (!time) refuse(std::string(option) + " needs a number of 0 or more, not " + as_given(text));
  return *time;
}

std::optional<bound::seconds> parse_seconds(const std::string& text) {
  if (text.find(':') == std::string::npos)
    return is_decimal(text) ? std::optional(bound::seconds{decimal_nanoseconds(text)}) : std::nullopt;
  int64_t ns = clock_nanoseconds(text);
  return ns < 0 ? std::nullopt : std::optional(bound::seconds{ns});
}

bound::bar bar_position(const char* option, const std::string& text) {
  auto wrong = [&] {
    refuse(std::string(option) + " needs a bar number from 1 or bar:beat such as 9:2.5, not " + as_given(text));
  };
  size_t colon = text.find(':');
  bound::bar b;
  b.number = whole_number(text.substr(0, colon));
  if (b.number < 1) wrong();
  if (colon != std::string::npos) {
    std::string beat = text.substr(colon + 1);
    if (beat.empty() || beat.find_first_not_of("0123456789.") != std::string::npos) wrong();
    b.beat = decimal(option, beat);
    if (b.beat < 1) wrong();
  }
  return b;
}

std::vector<int> channel_list(const char* option, const std::string& text) {
  std::vector<int> channels = number_list(option, text);
  for (int c : channels)
    if (c < 1 || c > 16) refuse("channels are numbered 1 to 16, not " + std::to_string(c));
  return channels;
}

options::piece_length piece_length_value(const std::string& text, const std::string& option) {
  using length = options::piece_length;
  static const struct {
    const char* suffix;
    length::unit_kind unit;
    bool whole;
  } units[] = {// a longer suffix before one it ends with
               {"ticks", length::ticks, true},      {"tick", length::ticks, true},    {"beats", length::beats, false},
               {"beat", length::beats, false},      {"bars", length::bars, true},     {"bar", length::bars, true},
               {"seconds", length::seconds, false}, {"secs", length::seconds, false}, {"sec", length::seconds, false},
               {"s", length::seconds, false}};
  auto wrong = [&] {
    refuse(option + " needs a length such as 10s, 8bars, 16beats or 1920ticks, not " + as_given(text));
  };
  length piece;
  piece.text = text;
  if (text == "marker") {
    piece.unit = length::markers;
    return piece;
  }
  if (text.find(':') != std::string::npos) {
    piece.nanoseconds = clock_nanoseconds(text);
  } else {
    auto unit =
        std::find_if(std::begin(units), std::end(units), [&](const auto& u) { return text.ends_with(u.suffix); });
    if (unit == std::end(units)) wrong();
    std::string number = text.substr(0, text.size() - std::strlen(unit->suffix));
    if (unit->whole ? whole_number(number) < 0 : !is_decimal(number)) wrong();
    piece.unit = unit->unit;
    if (piece.unit == length::seconds)
      piece.nanoseconds = decimal_nanoseconds(number);
    else
      piece.amount = std::strtod(number.c_str(), nullptr);
  }
  if (piece.unit == length::seconds ? piece.nanoseconds <= 0 : !(piece.amount > 0)) wrong();
  return piece;
}

}  // namespace tracksnip
