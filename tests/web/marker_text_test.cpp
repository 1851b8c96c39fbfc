// Tests of the marker text helpers: TextBetween(), TextAfterColon() and TextLeftOf().

#include "web/marker_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// The escape that stands for a double quote in a marker of TextBetween().
const Text kQuoteEscape = "#\xD2\xFD\xBA\xC5";

TEST(TextBetween, FirstStartMarkerAndFirstEndMarkerBehindIt) {
  const struct {
    Text text, startMarker, endMarker;
    Text want;
  } cases[] = {
      {"f(1)+g(2)", "(", ")", "1"},
      {"k='v'", "'", "'", "v"},
      {"<b>bold</b> and <b>more</b>", "<b>", "</b>", "bold"},
      {"User-Agent: x\r\nAccept: y", "User-Agent: ", "\r\n", "x"},
      // The end marker is searched behind the start marker only.
      {"b)a(", "(", ")", ""},
      {"x)(y)", "(", ")", "y"},
      // Nothing between the markers, or a start marker that ends the text.
      {"()", "(", ")", ""},
      {"abc(", "(", ")", ""},
      {"abc", "(", ")", ""},
      {"a(bc", "(", ")", ""},
      {"", "(", ")", ""},
      // The end marker never overlaps the start marker's occurrence.
      {"aaa", "aa", "a", ""},
      {"aaaa", "aa", "a", ""},
      {"aaba", "aa", "a", "b"},
      // Markers match only where a character begins: "\xD6(" is one character.
      {"\xD6(x)(y)", "(", ")", "y"},
      {"(\xD6)x)", "(", ")", "\xD6)x"},
      {"(\xD6\xD0)", "(", ")", "\xD6\xD0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " | " + c.startMarker + " | " + c.endMarker);
    EXPECT_EQ(TextBetween(c.text, c.startMarker, c.endMarker), c.want);
  }
}

TEST(TextBetween, QuoteEscapeInMarkers) {
  const struct {
    Text text, startMarker, endMarker;
    bool ignoreCase;
    Text want;
  } cases[] = {
      {"<a value=\"42\" x>", "value=" + kQuoteEscape, kQuoteEscape, false, "42"},
      {"\"a\" \"b\"", kQuoteEscape, kQuoteEscape, false, "a"},
      {"id=\"" + kQuoteEscape + "\"", "id=" + kQuoteEscape, kQuoteEscape, false, kQuoteEscape},
      // The escape in the searched text is never matched: the marker has become a quote.
      {"value=" + kQuoteEscape + "42" + kQuoteEscape, "value=" + kQuoteEscape, kQuoteEscape, false,
       ""},
      {"value=" + kQuoteEscape + "42\"", "value=", kQuoteEscape, false, kQuoteEscape + "42"},
      // Two escapes in one marker, and an escape around other text.
      {"x=\"\"y\"\"", "x=" + kQuoteEscape + kQuoteEscape, kQuoteEscape, false, "y"},
      // The escape is replaced byte for byte also when the searches ignore case.
      {"V=\"9\"", "v=" + kQuoteEscape, kQuoteEscape, true, "9"},
      // A cut escape is no escape.
      {"a#\xD2\xFDxy", "a#\xD2\xFD", "y", false, "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextBetween(c.text, c.startMarker, c.endMarker, 0, c.ignoreCase), c.want);
  }
}

TEST(TextBetween, StartPositionEmptyMarkersAndCase) {
  const struct {
    const char* name;
    Text text, startMarker, endMarker;
    int start;
    bool ignoreCase;
    Text want;
  } cases[] = {
      {"start skips the first pair", "(a)(b)", "(", ")", 2, false, "b"},
      {"start on the marker", "(a)(b)", "(", ")", 4, false, "b"},
      {"start 1", "(a)(b)", "(", ")", 1, false, "a"},
      {"start 0", "(a)(b)", "(", ")", 0, false, "a"},
      {"negative start", "(a)(b)", "(", ")", -7, false, "a"},
      {"INT_MIN start", "(a)(b)", "(", ")", INT_MIN, false, "a"},
      {"start at the last byte", "(a)(b)", "(", ")", 6, false, ""},
      {"start beyond the end", "(a)(b)", "(", ")", 7, false, ""},
      {"INT_MAX start", "(a)(b)", "(", ")", INT_MAX, false, ""},
      {"empty start marker beyond the end", "abc", "", "c", 4, false, ""},
      {"empty start marker", "abc", "", "c", 0, false, "ab"},
      {"empty start marker, start above 1", "abcabc", "", "c", 5, false, "ab"},
      {"empty start marker, end marker first", "abc", "", "a", 0, false, ""},
      {"empty end marker", "abc", "a", "", 0, false, ""},
      {"both markers empty", "abc", "", "", 0, false, ""},
      {"empty text, empty markers", "", "", "", 0, false, ""},
      {"case counts", "user-agent: x\r\n", "User-Agent: ", "\r\n", 0, false, ""},
      {"ignore case", "user-agent: x\r\n", "User-Agent: ", "\r\n", 0, true, "x"},
      {"ignore case on the end marker", "<B>x</B>", "<b>", "</b>", 0, true, "x"},
      {"ignore case folds ASCII only", "\xC4\xE3=1;", "\xC4\xC3=", ";", 0, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextBetween(c.text, c.startMarker, c.endMarker, c.start, c.ignoreCase), c.want);
  }
}

TEST(TextAfterColon, TextBehindTheFirstColonTrimmed) {
  const struct {
    Text text;
    Text want;
  } cases[] = {
      {"Host: example.com", "example.com"},
      {"a:b:c", "b:c"},
      {"User-Agent:Mozilla/5.0 (X11)", "Mozilla/5.0 (X11)"},
      {"no colon", ""},
      {"abc:", ""},
      {":", ""},
      {"", ""},
      {": ", ""},
      {":x", "x"},
      // CR LF stay, and a text of several lines runs on to its end.
      {"Host: x\r\n", "x\r\n"},
      {"User-Agent: a\r\nAccept: b", "a\r\nAccept: b"},
      // Only spaces go: the full-width one too, TAB not.
      {"Host:\xA1\xA1x\xA1\xA1", "x"},
      {"Host: \xA1\xA1 x  ", "x"},
      {"Host:\tx\t", "\tx\t"},
      {"Host: a b ", "a b"},
      // "\xD6:" is one character, so it holds no colon.
      {"\xD6: x", ""},
      {"\xD6\xD0: x", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextAfterColon(c.text), c.want);
  }
}

TEST(TextLeftOf, TextInFrontOfTheMarker) {
  const struct {
    const char* name;
    Text text, marker;
    int start;
    bool ignoreCase;
    Text want;
  } cases[] = {
      {"set-cookie line", "Set-Cookie: a=1", ": ", 0, false, "Set-Cookie"},
      {"first occurrence", "a=1=2", "=", 0, false, "a"},
      {"marker at the beginning", ": a", ": ", 0, false, ""},
      {"missing marker", "abc", "x", 0, false, ""},
      {"empty marker", "abc", "", 0, false, ""},
      {"empty text", "", ":", 0, false, ""},
      {"empty text and marker", "", "", 0, false, ""},
      {"marker at the end", "abc:", ":", 0, false, "abc"},
      {"start position", "a:b:c", ":", 3, false, "a:b"},
      {"start on the marker", "a:b:c", ":", 2, false, "a"},
      {"start 1", "a:b:c", ":", 1, false, "a"},
      {"start 0", "a:b:c", ":", 0, false, "a"},
      {"negative start", "a:b:c", ":", -5, false, "a"},
      {"INT_MIN start", "a:b:c", ":", INT_MIN, false, "a"},
      {"no marker behind start", "a:b:c", ":", 5, false, ""},
      {"start beyond the end", "a:b:c", ":", 6, false, ""},
      {"INT_MAX start", "a:b:c", ":", INT_MAX, false, ""},
      {"case counts", "Set-Cookie: x", "COOKIE", 0, false, ""},
      {"ignore case", "Set-Cookie: x", "COOKIE", 0, true, "Set-"},
      {"no quote escape", "a\"b", kQuoteEscape, 0, false, ""},
      {"marker after a lead byte is inside its character", "\xD6: x: y", ": ", 0, false, "\xD6: x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextLeftOf(c.text, c.marker, c.start, c.ignoreCase), c.want);
  }
}

// Odd bytes, lone lead bytes and extreme positions: each result is a piece of the text.
TEST(MarkerText, OddInputStaysInsideTheText) {
  const Text texts[] = {
      "",
      "\xFF",
      "\x80",
      "a\xD6",
      "\xD6:",
      ":\xD6",
      "(\xD6",
      "(\xD6)",
      "\x81:\x81 \x81(\x81)",
      "\x01\x02:\x7F\xFE\xFF()",
      "::::",
      "((((",
      "#\xD2\xFD\xBA",
      "\xA1\xA1:\xA1",
  };
  const Text markers[] = {"", "(", ")", ":", "\xD6", "\x80", kQuoteEscape, "\xA1\xA1"};
  const int starts[] = {INT_MIN, -1, 0, 1, 2, 3, 100, INT_MAX};
  for (const Text& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_NE(text.find(TextAfterColon(text)), Text::npos);
    for (const Text& a : markers) {
      for (const int start : starts) {
        const Text left = TextLeftOf(text, a, start, start % 2 == 0);
        EXPECT_EQ(text.compare(0, left.size(), left), 0);
        for (const Text& b : markers) {
          EXPECT_NE(text.find(TextBetween(text, a, b, start, start % 2 != 0)), Text::npos);
        }
      }
    }
  }
}

}  // namespace
