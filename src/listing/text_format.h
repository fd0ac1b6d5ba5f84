// The formats of the text listing: file text made fit for a terminal, widths in columns,
// times, bar positions, and text laid out in lines of the screen's width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tempo/bar_map.h"
#include "tempo/exact_seconds.h"

namespace tracksnip {

inline constexpr size_t screen_width = 80;

// File text as it may reach a terminal: no control character, a byte outside valid UTF-8 as
// its Latin-1 character, and at most width columns (the last one "~" when it was cut).
std::string printable(std::string_view bytes, size_t width);
// The columns text takes on a terminal: a character takes one, a wide East Asian one two, a
// combining mark none (common/columns.h).
size_t columns(std::string_view text);
std::string padded(const std::string& text, size_t width);
std::string right_aligned(const std::string& text, size_t width);

// m:ss.mmm, the milliseconds the nearest, half of one rounded away from zero
std::string clock_text(const exact_seconds& seconds);
// m:ss of whole seconds
std::string minutes_text(int64_t seconds);
// A tempo in beats per minute, "90 BPM", "112.5 BPM"; "tempo 0" for none.
std::string bpm_text(int32_t us_per_quarter);
// bar:beat, with the beat's fraction cut (not rounded) to three decimals, so that a position
// just before a beat does not show as that beat.
std::string bar_beat_text(bar_position p);

// Pieces of text laid out in lines of the screen's width, each whole on its line: the first
// line after prefix, the others after an indent as wide. A piece ends with its own separator.
std::string wrapped(const std::string& prefix, const std::vector<std::string>& pieces);
// Items as pieces, each but the last followed by separator.
std::vector<std::string> listed(std::vector<std::string> items, const char* separator);
// The words of a text as pieces.
std::vector<std::string> words(const std::string& text);

}  // namespace tracksnip
