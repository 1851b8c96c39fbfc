// Tests of the text primitives: positions, character stepping, case folding and spaces.

#include "text/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace {

// "\xD6\xD0\xCE\xC4" is a two-character GBK text; "\xA1\xA1" is the full-width space.
const Text kChinese = "\xD6\xD0\xCE\xC4";

TEST(TextLength, CountsBytesUpToTheFirstNul) {
  EXPECT_EQ(TextLength(""), 0);
  EXPECT_EQ(TextLength("abc"), 3);
  EXPECT_EQ(TextLength(kChinese), 4);
  EXPECT_EQ(TextLength(std::string("ab\0cd", 5)), 2);
}

TEST(TextLeftRightMid, CountBytesAndClamp) {
  const struct {
    Text got, want;
  } cases[] = {
      {TextLeft("abc", 2), "ab"},
      {TextLeft("abc", 0), ""},
      {TextLeft("abc", -1), ""},
      {TextLeft("abc", 3), "abc"},
      {TextLeft("abc", INT_MAX), "abc"},
      {TextLeft(kChinese, 1), "\xD6"},  // a character can be cut in half
      {TextRight("abc", 2), "bc"},
      {TextRight("abc", 0), ""},
      {TextRight("abc", INT_MIN), ""},
      {TextRight("abc", 9), "abc"},
      {TextMid("abcde", 2, 3), "bcd"},
      {TextMid("abcde", 4, 9), "de"},
      {TextMid("abcde", 5, 1), "e"},
      {TextMid("abcde", 6, 1), ""},
      {TextMid("abcde", 0, 2), ""},
      {TextMid("abcde", -3, 2), ""},
      {TextMid("abcde", 2, 0), ""},
      {TextMid("abcde", 2, INT_MAX), "bcde"},
      {TextMid("abcde", INT_MAX, INT_MAX), ""},
      {TextMid("", 1, 1), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(TextFind, PositionsStartsAndCase) {
  const struct {
    Text text, sub;
    int start;
    bool ignoreCase;
    int want;
  } cases[] = {
      {"abcabc", "c", 0, false, 3},
      {"abcabc", "c", 4, false, 6},
      {"abcabc", "c", 6, false, 6},
      {"abcabc", "c", 7, false, -1},  // start beyond the length
      {"abcabc", "c", -5, false, 3},  // start of 1 or less: from the beginning
      {"abcabc", "x", 0, false, -1},
      {"abc", "abcd", 0, false, -1},
      // An empty sub-text is found at 1 whenever the searched part is not empty.
      {"abc", "", 0, false, 1},
      {"abc", "", 3, false, 1},
      {"abc", "", 4, false, -1},
      {"", "", 0, false, -1},
      {"", "a", 0, false, -1},
      // Only ASCII letters fold, and only when asked.
      {"ABC", "b", 0, false, -1},
      {"ABC", "b", 0, true, 2},
      {"User-Agent:", "user-agent:", 0, true, 1},
      {"[", "{", 0, true, -1},
      {"\x81\x41", "\x81\x61", 0, true, 1},  // second bytes fold too
      {"\x81\x41", "\x81\x61", 0, false, -1},
      {"\xC1", "\xE1", 0, true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.sub + " from " + std::to_string(c.start));
    EXPECT_EQ(TextFind(c.text, c.sub, c.start, c.ignoreCase), c.want);
  }
}

TEST(TextFind, StepsOverDoubleByteCharacters) {
  const struct {
    Text text, sub;
    int start;
    int want;
  } cases[] = {
      {kChinese, "\xD0\xCE", 0, -1},  // would begin on a second byte
      {kChinese, "\xCE\xC4", 0, 3},
      {kChinese, "\xD0", 0, -1},
      {"\x80;", ";", 0, -1},  // 0x80 takes the next byte along
      {"\x7F;", ";", 0, 2},
      {"\xD6\xD0"
       "a",
       "\xD0"
       "a",
       2, 2},                     // stepping counts from the start position
      {"ab\x81", "\x81", 0, -1},  // a lone high byte at the end stops the scan
      {"a\x81", "a", 0, 1},
      {std::string("a\x81\0;", 4), ";", 0, -1},  // the text ends at its NUL
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sub);
    EXPECT_EQ(TextFind(c.text, c.sub, c.start), c.want);
  }
}

TEST(TextFindLast, BeforePositionAndOverlaps) {
  const std::optional<int> absent;
  const struct {
    Text text, sub;
    std::optional<int> before;
    bool ignoreCase;
    int want;
  } cases[] = {
      {"a.b.c", ".", absent, false, 4},
      {"a.b.c", ".", 5, false, 4},  // the dot at 4 ends in front of 5
      {"a.b.c", ".", 4, false, 2},  // a dot at `before` itself is not found
      {"a.b.c", ".", 2, false, -1},
      {"a.b.c", ".", 1, false, -1},
      {"a.b.c", ".", 0, false, -1},  // 0 differs from an absent `before`
      {"a.b.c", ".", -1, false, -1},
      {"a.b.c", ".", 6, false, 4},
      {"a.b.c", ".", INT_MAX, false, 4},
      {"aaa", "aa", absent, false, 2},  // overlapping occurrences count
      {"xAx", "a", absent, true, 2},
      {"xAx", "a", absent, false, -1},
      {"abc", "", absent, false, 1},
      {"abc", "", 2, false, 1},
      {"", "", absent, false, -1},
      {"x\xD6\xD0", "\xD0", absent, false, -1},
      {"\xD6\xD0.\xD6\xD0", ".", 4, false, 3},
      {"\xD6\xD0\xD6\xD0", "\xD6\xD0", 4, false, 1},  // cut inside a character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.sub + " before " +
                 (c.before ? std::to_string(*c.before) : "-"));
    EXPECT_EQ(TextFindLast(c.text, c.sub, c.before, c.ignoreCase), c.want);
  }
}

TEST(TextReplace, CaseStartCountAndOverlap) {
  const std::optional<int> all;
  const struct {
    Text text, oldText, newText;
    int start;
    std::optional<int> count;
    bool caseSensitive;
    Text want;
  } cases[] = {
      {"aXbxc", "x", "", 0, all, false, "abc"},  // case-insensitive by default
      {"aXbxc", "x", "", 0, all, true, "aXbc"},
      {"Set-Cookie: a=set-cookie:b", "Set-Cookie:", "", 0, all, false, " a=b"},
      {"xaxbx", "x", "-", 3, all, true, "xa-b-"},  // bytes in front of start stay
      {"xaxbx", "x", "-", 5, all, true, "xaxb-"},
      {"xaxbx", "x", "-", 6, all, true, "xaxbx"},  // start beyond the length
      {"xaxbx", "x", "-", -4, all, true, "-a-b-"},
      {"xaxbx", "x", "-", 0, 1, true, "-axbx"},
      {"xaxbx", "x", "-", 0, 2, true, "-a-bx"},
      {"xaxbx", "x", "-", 0, 0, true, "xaxbx"},
      {"xaxbx", "x", "-", 0, -1, true, "xaxbx"},
      {"aaaa", "aa", "a", 0, all, true, "aa"},  // never overlapping
      {"aaa", "aa", "b", 0, all, true, "ba"},
      {"ab", "a", "aa", 0, all, true, "aab"},  // inserted text is not searched again
      {"abc", "", "x", 0, all, true, "abc"},
      {"", "a", "x", 0, all, true, ""},
      {kChinese, "\xD0\xCE", "X", 0, all, true, kChinese},
      {"#\xD2\xFD\xBA\xC5"
       "a#\xD2\xFD\xBA\xC5",
       "#\xD2\xFD\xBA\xC5", "\"", 0, all, true, "\"a\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.oldText);
    EXPECT_EQ(TextReplace(c.text, c.oldText, c.newText, c.start, c.count, c.caseSensitive), c.want);
  }
}

TEST(TextSplit, EmptyPiecesAndLimits) {
  const std::optional<int> none;
  const struct {
    Text text, delimiter;
    std::optional<int> maxItems;
    TextList want;
  } cases[] = {
      {"a;;b", ";", none, {"a", "", "b"}},
      {"a;b;", ";", none, {"a", "b"}},  // no empty last item
      {";a", ";", none, {"", "a"}},
      {";", ";", none, {""}},
      {";;", ";", none, {"", ""}},
      {"", ";", none, {}},
      {"abc", "", none, {"abc"}},
      {"a,b", ",", none, {"a", "b"}},
      {"a; b; ", "; ", none, {"a", "b"}},
      {"a\r\n\r\nb\r\n", "\r\n", none, {"a", "", "b"}},
      {"a,b,c", ",", 2, {"a", "b"}},
      {"a,b,c", ",", 3, {"a", "b", "c"}},
      {"a,b,c", ",", 0, {}},
      {"\x80;b", ";", none, {"\x80;b"}},  // 0x80 hides the delimiter after it
      {"\xD6\xD0;\xCE\xC4", ";", none, {"\xD6\xD0", "\xCE\xC4"}},
      {"a;\x81", ";", none, {"a", "\x81"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.delimiter);
    EXPECT_EQ(TextSplit(c.text, c.delimiter, c.maxItems), c.want);
  }
  EXPECT_EQ(TextSplit("a,b"), (TextList{"a", "b"}));  // "," when no delimiter is given
}

TEST(Spaces, TrimBothAndRemoveAllSpaces) {
  const struct {
    Text text, trimmed, removed;
  } cases[] = {
      {"  a b  ", "a b", "ab"},
      {"\xA1\xA1"
       "a\xA1\xA1",
       "a", "a"},                   // the full-width space
      {"\ta\t", "\ta\t", "\ta\t"},  // TAB is no space
      {"\r\n a \r\n", "\r\n a \r\n", "\r\na\r\n"},
      {"a\x81", "a", "a"},  // a final lone high byte goes
      {" \x81", "", ""},
      {"", "", ""},
      {"   ", "", ""},
      {"\xB0\xA1\xA1\xA1", "\xB0\xA1", "\xB0\xA1"},  // A1 A1 only at a character boundary
      {"\xB0\xA1\xA1 ", "\xB0\xA1\xA1 ", "\xB0\xA1\xA1 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TrimBoth(c.text), c.trimmed);
    EXPECT_EQ(RemoveAllSpaces(c.text), c.removed);
  }
}

TEST(CaseFolding, AsciiOnlyAndWholeCharacters) {
  EXPECT_EQ(ToUpperAscii("abC-z\xD6\x61"), "ABC-Z\xD6\x61");  // 0x61 is a second byte here
  EXPECT_EQ(ToLowerAscii("ABc-Z\x81\x41"), "abc-z\x81\x41");
  EXPECT_EQ(ToLowerAscii("[@`{\xC1"), "[@`{\xC1");
  EXPECT_EQ(ToUpperAscii("a\xE1"), "A\xE1");
  EXPECT_EQ(ToUpperAscii(""), "");
}

TEST(TextToInt, FullWidthDigitsSignsAndWrapping) {
  const struct {
    Text text;
    int want;
  } cases[] = {
      {"81/x", 81},
      {" -5", -5},
      {"abc", 0},
      {"", 0},
      {"+7", 7},
      {"- 5", 0},
      {"\t\n\v\f\r 12", 12},
      {"\xA3\xB1\xA3\xB2", 12},  // full-width digits
      {"\xA1\xA1\xA3\xAD"
       "3",
       -3},  // full-width space and minus
      {"2147483647", 2147483647},
      {"2147483648", INT_MIN},  // wraps in 32 bits
      {"4294967296", 0},
      {"4294967297", 1},
      {"-2147483648", INT_MIN},
      {"99999999999999999999", 1661992959},
      {"8080/x", 8080},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToInt(c.text), c.want);
  }
}

TEST(Bytes, ConversionsAndBuffers) {
  EXPECT_EQ(TextToBytes("ab"), (ByteBuffer{'a', 'b'}));
  EXPECT_EQ(TextToBytes(""), ByteBuffer{});
  EXPECT_EQ(BytesToText({'a', 0, 'b'}), "a");
  EXPECT_EQ(BytesToText({0, 'a'}), "");
  EXPECT_EQ(BytesToText({'a', 'b'}), "ab");
  EXPECT_EQ(BytesToText({}), "");
  EXPECT_EQ(SpaceText(3), "   ");
  EXPECT_EQ(SpaceText(0), "");
  EXPECT_EQ(SpaceText(INT_MIN), "");
  EXPECT_EQ(SpaceText(5000).size(), 5000u);
  EXPECT_EQ(ZeroBytes(2), (ByteBuffer{0, 0}));
  EXPECT_EQ(ZeroBytes(-1), ByteBuffer{});
  EXPECT_EQ(BytesLeft({1, 2, 3}, 2), (ByteBuffer{1, 2}));
  EXPECT_EQ(BytesLeft({1, 2, 3}, 0), ByteBuffer{});
  EXPECT_EQ(BytesLeft({1, 2, 3}, 7), (ByteBuffer{1, 2, 3}));
  EXPECT_EQ(BytesLength({}), 0);
  EXPECT_EQ(BytesLength({1, 2}), 2);
}

// Arbitrary bytes, lone high bytes and extreme arguments give a value and never crash or hang.
TEST(TextPrimitives, AnyInputGivesAValue) {
  Text bytes;
  for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
  const Text inputs[] = {"", "\x80", "\xFF\xFF", bytes, bytes + "\x81", "\xA1\xA1\xA1"};
  const int numbers[] = {INT_MIN, -1, 0, 1, 2, 255, INT_MAX};
  for (const Text& text : inputs) {
    for (int n : numbers) {
      EXPECT_LE(TextLength(TextMid(text, n, n)), TextLength(text));
      EXPECT_GE(TextFind(text, "\x81", n), -1);
      EXPECT_GE(TextFindLast(text, "\xA1", n), -1);
      EXPECT_LE(TextLength(TextReplace(text, "\xA1", "", n, n)), TextLength(text));
      EXPECT_LE(TextSplit(text, "\xA1", n).size(), text.size());
    }
    EXPECT_LE(TextLength(TrimBoth(text)), TextLength(text));
    EXPECT_LE(TextLength(RemoveAllSpaces(text)), TextLength(text));
    EXPECT_EQ(TextLength(ToUpperAscii(text)), TextLength(text));
    (void)TextToInt(text);
  }
}

}  // namespace
