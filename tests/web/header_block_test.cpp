// Tests of header block normalisation: NormalizeHeaders() and CapitalizeFirst().

#include "web/header_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// True when `block` is in normal form: it does not end with CR LF, and every line of it, cut at
// CR LF, holds ": " (so none is empty). Lines are cut as the routine cuts them, stepping over
// two-byte characters.
bool InNormalForm(const Text& block) {
  const int length = TextLength(block);
  if (length >= 2 && TextFindLast(block, "\r\n") == length - 1) {
    return false;
  }
  const TextList lines = TextSplit(block, "\r\n");
  return std::ranges::all_of(lines, [](const Text& line) { return TextFind(line, ": ") != -1; });
}

struct HeaderCase {
  Text block;
  Text want;
};

const HeaderCase kTable[] = {
    {"", ""},
    {"\r\n\r\n", ""},
    {"accept: */*\r\nreferer: example.com\r\n", "Accept: */*\r\nReferer: example.com"},
    {"x-forwarded-for: 192.0.2.1", "X-Forwarded-For: 192.0.2.1"},
    {"USER-AGENT: test", "USER-AGENT: test"},
    {"content-TYPE: text/plain", "Content-TYPE: text/plain"},
    {"1st-line: v", "1st-Line: v"},
    {"a: b\r\n\r\nc: d", "A: b\r\nC: d"},
    {"host: example.com\r\nbad line\r\naccept-language: zh-cn\r\n",
     "Host: example.com\r\nAccept-Language: zh-cn"},
    {"Accept:*/*", ""},
    {"Accept:", ""},
    {"Pragma", ""},
    {"Accept: ", "Accept: "},
    {" accept: x", " accept: x"},
    {"accept : x", "Accept : x"},
    {"accept:  x", "Accept:  x"},
    {": x", ": x"},
    {"x-custom: a: b", "X-Custom: "},
    {"x-custom: a: ", "X-Custom: a"},
    {"x--y: 1", "X--Y: 1"},
    {"-x: 1", "-X: 1"},
    {"x-: 1", "X: 1"},
    {"-: 1", ": 1"},
    {"a: b\nc: d", "A: "},
};

TEST(NormalizeHeaders, Table) {
  for (const auto& c : kTable) {
    SCOPED_TRACE(c.block);
    const Text result = NormalizeHeaders(c.block);
    EXPECT_EQ(result, c.want);
    EXPECT_TRUE(InNormalForm(result));
  }
}

TEST(NormalizeHeaders, MoreLines) {
  const HeaderCase cases[] = {
      // Repeated headers stay, in order; nothing is merged or sorted.
      {"b: 1\r\na: 2\r\nb: 3", "B: 1\r\nA: 2\r\nB: 3"},
      // A lone CR is an ordinary byte of its line.
      {"a: b\rc: d", "A: "},
      {"a: b\r", "A: b\r"},
      {"\r\na: 1", "A: 1"},
      {"a: 1\r\n\r\n\r\nb: 2\r\n\r\n", "A: 1\r\nB: 2"},
      // A colon without a space behind it is an ordinary byte.
      {"a:b: c", "A:b: c"},
      {"a: b:c", "A: b:c"},
      {"\tx: y", "\tx: y"},
      {"x: \xD6\xD0\xCE\xC4", "X: \xD6\xD0\xCE\xC4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    EXPECT_EQ(NormalizeHeaders(c.block), c.want);
  }
}

TEST(NormalizeHeaders, NamesStartingWithTwoByteCharactersStay) {
  const HeaderCase cases[] = {
      {"\xD6\xD0: v", "\xD6\xD0: v"},
      {"\xD6\xD0-\xCE\xC4: v", "\xD6\xD0-\xCE\xC4: v"},
      {"x-\xD6\xD0-y: v", "X-\xD6\xD0-Y: v"},
      // The second byte of a two-byte character is a letter here, and stays lower case.
      {"\x81q: v", "\x81q: v"},
      {"x-\x81q: v", "X-\x81q: v"},
      // The full-width space is a character of its own, no letter.
      {"\xA1\xA1x: v", "\xA1\xA1x: v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    EXPECT_EQ(NormalizeHeaders(c.block), c.want);
  }
}

// GBK blocks used for the properties below.
const Text kGbkBlocks[] = {
    "",
    "a: b",
    "a: b\r\n",
    "accept-language: zh-cn\r\nx-\xD6\xD0: \xCE\xC4\r\nbad\r\n",
    "a: b\r",
    "a: b\r\n\r\n",
    "x--: 1\r\ny: 2",
    "\xD6\xD0\xCE\xC4",
    ": ",
    "\r\n",
    "\r",
};

TEST(NormalizeHeaders, TrailingLineBreakMakesNoDifference) {
  for (const Text& block : kGbkBlocks) {
    SCOPED_TRACE(block);
    EXPECT_EQ(NormalizeHeaders(block + "\r\n"), NormalizeHeaders(block));
  }
}

TEST(NormalizeHeaders, SecondPassChangesOnlyNamesEndingInDash) {
  for (const auto& c : kTable) {
    SCOPED_TRACE(c.block);
    EXPECT_EQ(NormalizeHeaders(c.want), c.want);
  }
  for (const Text& block : kGbkBlocks) {
    SCOPED_TRACE(block);
    const Text once = NormalizeHeaders(block);
    if (once.find("-: ") == Text::npos) {
      EXPECT_EQ(NormalizeHeaders(once), once);
    }
  }
  // A name that ended in "--" ends in "-" after one pass, and loses that after a second.
  const Text once = NormalizeHeaders("x--: 1\r\ny: 2");
  EXPECT_EQ(once, "X-: 1\r\nY: 2");
  EXPECT_EQ(NormalizeHeaders(once), "X: 1\r\nY: 2");
}

TEST(CapitalizeFirst, FirstByteOnly) {
  const struct {
    Text text;
    Text want;
  } cases[] = {
      {"", ""},
      {"a", "A"},
      {"z", "Z"},
      {"abc", "Abc"},
      {"Abc", "Abc"},
      {"aBC", "ABC"},
      {"1a", "1a"},
      {" a", " a"},
      {"`a", "`a"},
      {"{a", "{a"},
      {"\xD6\xD0", "\xD6\xD0"},
      {"\x81q", "\x81q"},
      {"\xFF", "\xFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CapitalizeFirst(c.text), c.want);
  }
}

// Odd bytes and lone lead bytes: every block gives a result in normal form.
TEST(NormalizeHeaders, OddInputGivesNormalForm) {
  const Text blocks[] = {
      "\xFF",
      "\x80: x",
      "\xD6: x",
      "x\xD6: y",
      "x: \xD6",
      "x-\xD6-: y",
      "\r\n\r\n\r\n\r",
      "\n\n\n",
      ": : : : ",
      "-----: -",
      "\x81\r\n: x\r\n\x81",
      "\x01\x02\x7F: \xFE\xFF\r\n",
      "a: b\r\n\xA1\xA1: \xA1\xA1",
  };
  for (const Text& block : blocks) {
    SCOPED_TRACE(block);
    EXPECT_TRUE(InNormalForm(NormalizeHeaders(block)));
  }
}

// A lead byte left alone in front of a line break (a two-byte character cut in half) does not take
// the CR into a character: the line still ends there. Otherwise the two lines would run together
// (losing the second one, or letting a line without ": " through) and the result could end with
// CR LF, so that the request routine's next line would follow an empty one.
TEST(NormalizeHeaders, LoneLeadByteDoesNotHideLineBreak) {
  const HeaderCase cases[] = {
      {"a: \xD6\r\nb: c", "A: \xD6\r\nB: c"},
      {"a: \xD6\r\n", "A: \xD6"},
      {"a: \xD6\r\n\r\nb: c", "A: \xD6\r\nB: c"},
      {"x-forwarded-for: 192.0.2.\xFB\r\nUSER-AGE", "X-Forwarded-For: 192.0.2.\xFB"},
      {"\x81\r\nx: y\r\n\x81", "X: y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    const Text result = NormalizeHeaders(c.block);
    EXPECT_EQ(result, c.want);
    // Cut byte by byte, as the receiver of the headers cuts them: no empty line, none without ": ".
    std::size_t from = 0;
    while (true) {
      const std::size_t lineEnd = result.find("\r\n", from);
      const std::string line =
          result.substr(from, lineEnd == Text::npos ? Text::npos : lineEnd - from);
      EXPECT_NE(line.find(": "), Text::npos) << line;
      if (lineEnd == Text::npos) break;
      from = lineEnd + 2;
    }
  }
}

}  // namespace
