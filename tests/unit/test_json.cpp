// The JSON writer: file text escaped so that the output is always valid UTF-8 JSON whatever the
// bytes, numbers in fixed decimals, and the layout of members and elements.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/json.h"
#include "common/text.h"

using namespace tracksnip;

static std::string as_json_string(std::string_view bytes) {
  json_writer j;
  j.string(bytes);
  return j.take();
}

TEST(Json, StringsFromTheFile) {
  using namespace std::string_literals;
  struct {
    // Held as std::string and not as a pointer, since one case has a zero byte inside: its s
    // literal carries the length 3, where a plain C string would stop after the a.
    std::string bytes;
    const char* json;
  } cases[] = {
      {"Piano", R"("Piano")"},
      {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
      {"a\nb\tc\r\x01\x1f\x7f", R"("a\nb\tc\u000D\u0001\u001F\u007F")"},
      {"a\0b"s, R"("a\u0000b")"},
      {"Gr\xc3\xbc\xc3\x9f \xe2\x99\xab \xf0\x9f\x8e\xb9",
       "\"Gr\xc3\xbc\xc3\x9f \xe2\x99\xab \xf0\x9f\x8e\xb9\""},  // valid UTF-8 stays
      {"Gr\xfc\xdf", R"("Gr\u00FC\u00DF")"},                     // Latin-1 bytes
      {"\xc0\xaf", R"("\u00C0\u00AF")"},                         // an overlong slash
      {"\xed\xa0\x80", R"("\u00ED\u00A0\u0080")"},               // a surrogate
      {"\xf4\x90\x80\x80", R"("\u00F4\u0090\u0080\u0080")"},     // past U+10FFFF
      {"\xe2\x82 x", R"("\u00E2\u0082 x")"},                     // a sequence cut short
      {"\xe2\x82", R"("\u00E2\u0082")"},                         // cut short by the end
      {"\xc2\x85|\xe2\x80\xa8", R"("\u0085|\u2028")"},           // C1 control, line separator
      {"\x80\xbf", R"("\u0080\u00BF")"},                         // continuation bytes alone
  };
  for (const auto& c : cases) EXPECT_EQ(as_json_string(c.bytes), c.json) << c.json;
}

TEST(Json, Numbers) {
  struct {
    double x;
    int decimals;
    const char* json;
  } cases[] = {
      {2.5, 6, "2.5"},
      {1.0, 6, "1"},
      {9.3333336, 6, "9.333334"},
      {-0.0000001, 6, "0"},
      {120.0, 3, "120"},
      {76.9230769, 3, "76.923"},
      {std::numeric_limits<double>::infinity(), 3, "null"},
      {std::nan(""), 3, "null"},
  };
  for (const auto& c : cases) {
    json_writer j;
    j.number(c.x, c.decimals);
    EXPECT_EQ(j.take(), c.json) << c.x;
  }
  json_writer j;
  j.number(INT64_MIN);
  EXPECT_EQ(j.take(), "-9223372036854775808");
}

TEST(Json, OuterMembersAndTheirArraysElementsOneToALine) {
  json_writer j;
  j.begin_object().key("a").number(int64_t{1}).key("list").begin_array();
  j.begin_object()
      .key("x")
      .begin_array()
      .number(int64_t{1})
      .number(int64_t{2})
      .end_array()
      .key("y")
      .null()
      .end_object();
  j.boolean(true).end_array().key("none").begin_array().end_array().key("o").begin_object().end_object().end_object();
  EXPECT_EQ(j.take(),
            "{\n"
            "  \"a\": 1,\n"
            "  \"list\": [\n"
            "    {\"x\": [1, 2], \"y\": null},\n"
            "    true\n"
            "  ],\n"
            "  \"none\": [],\n"
            "  \"o\": {}\n"
            "}");
}

TEST(Json, OnOneLine) {
  json_writer j;
  j.begin_object().key("a").number(int64_t{1}).key("list").begin_array();
  j.begin_object().key("x").string("two\nlines").end_object().boolean(true).end_array();
  j.key("none").begin_array().end_array().end_object();
  EXPECT_EQ(on_one_line(j.take() + "\n"), "{\"a\": 1, \"list\": [{\"x\": \"two\\nlines\"}, true], \"none\": []}");
}

TEST(Text, CharactersOfFileText) {
  // E2 99 AB gives 0x2000 + 0x19 * 64 + 0x2B = 0x266B.
  file_char c = char_at("\xe2\x99\xab", 0);
  EXPECT_EQ(c.code, U'\u266B');
  EXPECT_EQ(c.length, 3u);
  EXPECT_TRUE(c.utf8);
  // E9 would lead a three-byte sequence, but the text ends after it, so it is taken as one Latin-1
  // byte with utf8 false.
  c = char_at("\xe9t\xe9", 2);
  EXPECT_EQ(c.code, U'\u00E9');
  EXPECT_FALSE(c.utf8);
  std::string out;
  // One code for each UTF-8 length, from one byte to four.
  for (char32_t code : {U'A', U'\u00E9', U'\u266B', U'\U0001F3B9'}) append_utf8(out, code);
  EXPECT_EQ(out, "A\xc3\xa9\xe2\x99\xab\xf0\x9f\x8e\xb9");
}
