// The ranges of characters that take no column or two: the combining marks of the common scripts
// (a mark of another script counts as one column), the characters of no width, and the East
// Asian wide and fullwidth blocks, each block whole.
#include "common/columns.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace tracksnip {

namespace {

struct char_range {
  char32_t first, last;
};

constexpr char_range no_width[] = {
    // combining diacritical marks, Cyrillic ones, Hebrew points and accents
    {0x0300, 0x036F},
    {0x0483, 0x0489},
    {0x0591, 0x05BD},
    {0x05BF, 0x05BF},
    {0x05C1, 0x05C2},
    {0x05C4, 0x05C5},
    {0x05C7, 0x05C7},
    // Arabic
    {0x0610, 0x061A},
    {0x064B, 0x065F},
    {0x0670, 0x0670},
    {0x06D6, 0x06DC},
    {0x06DF, 0x06E4},
    {0x06E7, 0x06E8},
    {0x06EA, 0x06ED},
    // Devanagari
    {0x0900, 0x0902},
    {0x093A, 0x093A},
    {0x093C, 0x093C},
    {0x0941, 0x0948},
    {0x094D, 0x094D},
    {0x0951, 0x0957},
    {0x0962, 0x0963},
    // Thai
    {0x0E31, 0x0E31},
    {0x0E34, 0x0E3A},
    {0x0E47, 0x0E4E},
    // Hangul vowels and final consonants, which join the syllable before
    {0x1160, 0x11FF},
    // combining diacritical marks extended and supplement
    {0x1AB0, 0x1AFF},
    {0x1DC0, 0x1DFF},
    // zero-width space, joiners, direction marks, word joiner, invisible operators
    {0x200B, 0x200F},
    {0x2060, 0x2064},
    // combining marks for symbols, ideographic tone marks, kana voicing marks
    {0x20D0, 0x20FF},
    {0x302A, 0x302D},
    {0x3099, 0x309A},
    // variation selectors, combining half marks, zero-width no-break space
    {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F},
    {0xFEFF, 0xFEFF},
    {0xE0100, 0xE01EF},
};

constexpr char_range two_wide[] = {
    {0x1100, 0x115F},    // Hangul initial consonants
    {0x2329, 0x232A},    // angle brackets
    {0x2E80, 0x303E},    // CJK radicals, ideographic description, CJK symbols and punctuation
    {0x3041, 0x3247},    // kana, bopomofo, Hangul compatibility jamo, CJK strokes, enclosed CJK
    {0x3250, 0x33FF},    // more enclosed CJK (after the circled numbers on black squares), CJK compatibility
    {0x3400, 0x4DBF},    // CJK ideographs extension A
    {0x4E00, 0x9FFF},    // CJK unified ideographs
    {0xA000, 0xA4CF},    // Yi
    {0xA960, 0xA97F},    // Hangul jamo extended A
    {0xAC00, 0xD7A3},    // Hangul syllables
    {0xF900, 0xFAFF},    // CJK compatibility ideographs
    {0xFE10, 0xFE19},    // vertical forms
    {0xFE30, 0xFE6F},    // CJK compatibility forms, small form variants
    {0xFF00, 0xFF60},    // fullwidth forms
    {0xFFE0, 0xFFE6},    // fullwidth signs
    {0x17000, 0x18CFF},  // Tangut
    {0x1B000, 0x1B2FF},  // kana supplement and extensions, Nushu
    {0x1F300, 0x1F64F},  // pictographs and emoticons
    {0x1F900, 0x1F9FF},  // supplemental pictographs
    {0x20000, 0x2FFFD},  // CJK ideographs extensions B to F, compatibility supplement
    {0x30000, 0x3FFFD},  // CJK ideographs extensions G and on
};

template <size_t N>
bool in(const char_range (&ranges)[N], char32_t c) {
  const char_range* r = std::lower_bound(std::begin(ranges), std::end(ranges), c,
                                         [](const char_range& a, char32_t x) { return a.last < x; });
  return r != std::end(ranges) && r->first <= c;
}

}  // namespace

int terminal_columns(char32_t c) {
  if (c < 0x300) return 1;
  if (in(no_width, c)) return 0;
  return in(two_wide, c) ? 2 : 1;
}

}  // namespace tracksnip
