// The texts of the options' values as the command line gives them: track and channel lists,
// ticks, decimal numbers, seconds (also m:ss and h:mm:ss), bar positions and piece lengths.
// A text that is not such a value is refused with a bad_value that says what was expected.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tracksnip/tracksnip.h"

namespace tracksnip {

// A value refused: its message, without "Error: ".
struct bad_value {
  std::string text;
};
[[noreturn]] void refuse(const std::string& text);

// A whole number of 0 or more, all digits, that fits in a signed 32-bit value; -1 otherwise.
long long whole_number(const std::string& text);
// Digits with an optional fraction: a decimal number of 0 or more.
bool is_decimal(const std::string& text);
// The seconds of a decimal number (is_decimal holds) in nanoseconds, exactly, rounded down:
// digits past the ninth decimal are dropped, and a time past INT64_MAX nanoseconds is that many.
int64_t decimal_nanoseconds(const std::string& text);
// Minutes and seconds, m:ss or h:mm:ss with a decimal fraction of a second (1:30, 1:30.25,
// 0:01:30), the minutes and seconds fields below 60: the time in nanoseconds as
// decimal_nanoseconds gives it, or -1 for a text not so written.
int64_t clock_nanoseconds(const std::string& text);

// Each refuses a text that is not its kind of value, naming option in the message.
// Numbers and ranges separated by commas, "1,3-5,9", in the order given.
std::vector<int> number_list(const char* option, const std::string& text);
// A number list of channels, 1 to 16.
std::vector<int> channel_list(const char* option, const std::string& text);
int32_t ticks(const char* option, const std::string& text);
// A number of pieces, 1 or more (up to 2^31 - 1).
int64_t piece_count(const char* option, const std::string& text);
// A width in pixels: a whole number (the library checks its range).
int pixels(const char* option, const std::string& text);
float decimal(const char* option, const std::string& text);
// Seconds as a decimal number, or as minutes and seconds, exactly (see parse_seconds).
bound::seconds seconds(const char* option, const std::string& text);
// A bar from 1, or bar:beat with the beat from 1 (a fraction allowed).
bound::bar bar_position(const char* option, const std::string& text);
// -every's length: a number and its unit (10s, 1.5beats, 8bars, 1920ticks; also singular, and
// sec, secs or seconds), or minutes and seconds (1:30, 0:07.5). More than 0, and a whole number
// of bars or ticks; or marker, for pieces from marker to marker. A text it refuses is named as option's value.
options::piece_length piece_length_value(const std::string& text, const std::string& option = "-every");

}  // namespace tracksnip
