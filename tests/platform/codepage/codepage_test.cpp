// File: tests/platform/codepage/codepage_test.cpp
//
// Tests of the GBK <-> Unicode conversions.

#include "platform/codepage/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(GbkToUtf16, DecodesCharactersAndReplacesBadBytes) {
  const struct {
    std::string gbk;
    std::u16string utf16;
  } cases[] = {
      // Plain and two-byte characters.
      {"", u""},
      {"abc", u"abc"},
      {"\xD6\xD0\xCE\xC4", u"\u4E2D\u6587"},
      {"a\xA1\xA1z", u"a\u3000z"},  // full-width space
      {"\x80", u"\u20AC"},          // the euro sign of code page 936
      // A NUL is a character like any other here.
      {"a\0b"s, u"a\0b"s},
      // Bytes that begin no character: each becomes U+FFFD; a following ASCII byte survives.
      {"\xFF", u"\uFFFD"},
      {"x\x81", u"x\uFFFD"},            // lead byte at the very end
      {"\x81\x20y", u"\uFFFD y"},       // lead byte with an ASCII second byte
      {"\xFF\xD6\xD0", u"\uFFFD\u4E2D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gbk);
    EXPECT_EQ(codepage::GbkToUtf16(c.gbk), c.utf16);
  }
}

TEST(Utf16ToGbk, EncodesAndTurnsWhatGbkCannotHoldIntoQuestionMarks) {
  const struct {
    std::u16string utf16;
    std::string gbk;
  } cases[] = {
      {u"", ""},
      {u"abc", "abc"},
      {u"\u4E2D\u6587", "\xD6\xD0\xCE\xC4"},
      {u"\u20AC", "\x80"},
      {u"a\0b"s, "a\0b"s},
      // No Hangul, no no-break space, nothing outside the Basic Multilingual Plane.
      {u"a\uAC00b", "a?b"},
      {u"\u00A0", "?"},
      {u"x\U0001F600y", "x?y"},         // one character, one "?", although two code units
      {u"\U0001F600\U0001F600", "??"},
      // Lone surrogates.
      {u"a\xD800" u"b", "a?b"},
      {u"a\xDC00", "a?"},
      {u"\xD800", "?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(codepage::Utf16ToUtf8(c.utf16));
    EXPECT_EQ(codepage::Utf16ToGbk(c.utf16), c.gbk);
  }
}

TEST(GbkToUtf8, RoundTripsThroughUtf8) {
  const struct {
    std::string gbk;
    std::string utf8;
  } cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},
      {"\xFF", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gbk);
    EXPECT_EQ(codepage::GbkToUtf8(c.gbk), c.utf8);
  }
}

TEST(Utf8ToGbk, ReplacesUnmappableAndInvalidInput) {
  const struct {
    std::string utf8;
    std::string gbk;
  } cases[] = {
      {"", ""},
      {"\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4"},
      {"a\xEA\xB0\x80z", "a?z"},          // U+AC00
      {"\xF0\x9F\x98\x80", "?"},          // U+1F600, four bytes, one "?"
      {"a\xFFz", "a?z"},                  // not UTF-8 at all
      {"a\xE4\xB8", "a?"},                // cut short at the end
      {"\xC0\xAF", "??"},                 // overlong form: two bad bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(codepage::Utf8ToGbk(c.utf8), c.gbk);
  }
}

TEST(Utf8ToUtf16, ConvertsBothWays) {
  EXPECT_EQ(codepage::Utf8ToUtf16("a\xE4\xB8\xAD\xF0\x9F\x98\x80"), u"a\u4E2D\U0001F600");
  EXPECT_EQ(codepage::Utf8ToUtf16("a\xFF"), u"a\uFFFD");
  EXPECT_EQ(codepage::Utf16ToUtf8(u"a\u4E2D\U0001F600"), "a\xE4\xB8\xAD\xF0\x9F\x98\x80");
  EXPECT_EQ(codepage::Utf16ToUtf8(u"a\xDC00"), "a\xEF\xBF\xBD");
}

TEST(Utf16ToGbk, LongInputGrowsTheOutput) {
  // Every character takes two bytes in GBK, more than the first guess of the output size.
  const std::u16string many(100000, u'\u4E2D');
  std::string expected;
  for (int i = 0; i < 100000; ++i) expected += "\xD6\xD0";
  EXPECT_EQ(codepage::Utf16ToGbk(many), expected);
  const std::string bad(100000, '\xFF');
  EXPECT_EQ(codepage::GbkToUtf16(bad), std::u16string(100000, u'\uFFFD'));
}

}  // namespace
