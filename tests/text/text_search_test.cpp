// Tests of the searches in the text primitives (TextFind, TextFindLast, TextFindAll, TextReplace,
// TextSplit) against a plain scan that tries one character position at a time, as the stepping
// rules say: every short text over a small alphabet, and texts that repeat themselves, where a
// search that reuses what it has read can go wrong.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/reference_scan.h"
#include "text/text.h"

namespace {

using reference::ReferenceFind;
using reference::ReferenceFindLast;
using reference::ReferenceReplace;
using reference::ReferenceSplit;
using reference::ScanStarts;
using reference::StandsAt;

// Every search of `sub` in `text` under a few starts, limits and case switches.
void ExpectSameAsPlainScan(const Text& text, const Text& sub) {
  // Built only when an assertion fails: the loops below run this for many thousand pairs.
  const auto where = [&] { return "text \"" + text + "\", sub \"" + sub + "\""; };
  const int length = static_cast<int>(text.size());
  for (const bool ignoreCase : {false, true}) {
    for (const int start : {0, 2, 3, length}) {
      ASSERT_EQ(TextFind(text, sub, start, ignoreCase), ReferenceFind(text, sub, start, ignoreCase))
          << where();
      ASSERT_EQ(TextReplace(text, sub, "#", start, std::nullopt, !ignoreCase),
                ReferenceReplace(text, sub, "#", start, std::nullopt, !ignoreCase))
          << where();
    }
    for (const std::optional<int> before :
         {std::optional<int>(), std::optional<int>(3), std::optional<int>(length),
          std::optional<int>(length + 1)}) {
      ASSERT_EQ(TextFindLast(text, sub, before, ignoreCase),
                ReferenceFindLast(text, sub, before, ignoreCase))
          << where();
    }
    ASSERT_EQ(TextReplace(text, sub, "<>", 0, 1, !ignoreCase),
              ReferenceReplace(text, sub, "<>", 0, 1, !ignoreCase))
        << where();
  }
  std::vector<int> all;
  if (!sub.empty()) {
    for (const std::size_t i : ScanStarts(text, 0)) {
      if (StandsAt(text, i, sub, false)) all.push_back(static_cast<int>(i) + 1);
    }
  }
  ASSERT_EQ(TextFindAll(text, sub), all) << where();
  for (const std::optional<int> maxItems : {std::optional<int>(), std::optional<int>(2)}) {
    ASSERT_EQ(TextSplit(text, sub, maxItems), ReferenceSplit(text, sub, maxItems)) << where();
  }
}

// All texts of up to `length` characters drawn from `alphabet`.
std::vector<Text> AllTexts(const std::vector<Text>& alphabet, int length) {
  std::vector<Text> texts = {""};
  std::vector<Text> shorter = {""};
  for (int n = 1; n <= length; ++n) {
    std::vector<Text> longer;
    for (const Text& t : shorter) {
      for (const Text& c : alphabet) longer.push_back(t + c);
    }
    texts.insert(texts.end(), longer.begin(), longer.end());
    shorter = std::move(longer);
  }
  return texts;
}

// Letters of both cases, and a byte of 0x80 or above that pairs with whatever follows it.
TEST(TextSearch, EveryShortTextAgreesWithThePlainScan) {
  const std::vector<Text> alphabet = {"a", "A", "b", "\xB0"};
  const std::vector<Text> texts = AllTexts(alphabet, 5);
  const std::vector<Text> subs = AllTexts(alphabet, 3);
  for (const Text& text : texts) {
    for (const Text& sub : subs) {
      ExpectSameAsPlainScan(text, sub);
      if (HasFatalFailure()) return;
    }
  }
}

// Texts that repeat a short pattern, searched for pieces of themselves: many partial matches and
// overlapping occurrences, some of them starting on the second byte of a character.
TEST(TextSearch, RepetitiveTextsAgreeWithThePlainScan) {
  std::mt19937 random(12345);
  const Text pieces[] = {"a",
                         "b",
                         "ab",
                         "aab",
                         "\xB0",
                         "\xB0"
                         "a",
                         "A",
                         "\xB0\xB0"};
  for (int round = 0; round < 1500; ++round) {
    Text pattern;
    const int patternPieces = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < patternPieces; ++i) pattern += pieces[random() % 8];
    Text text;
    while (text.size() < 40) text += pattern;
    if (random() % 2 == 0) text += pieces[random() % 8];
    const std::size_t from = random() % text.size();
    const std::size_t size = 1 + random() % 12;
    Text sub = text.substr(from, size);
    if (random() % 3 == 0) sub.back() = 'b';
    ExpectSameAsPlainScan(text, sub);
    if (HasFatalFailure()) return;
  }
}

// A long text with a long near miss: the answers that a search reading each byte once must give.
TEST(TextSearch, LongNearMisses) {
  const Text text = Text(5000, 'a') + "b" + Text(5000, 'a');
  const Text sub = Text(1000, 'a') + "b";
  EXPECT_EQ(TextFind(text, sub), 4001);
  EXPECT_EQ(TextFind(text, sub, 4002), -1);
  EXPECT_EQ(TextFindLast(text, sub), 4001);
  EXPECT_EQ(TextFindLast(text, Text(1000, 'a')), 9002);
  EXPECT_EQ(TextFind(text, Text(5001, 'a')), -1);
  // Two empty pieces, the a's in front of the b with it, an empty piece, the last 1000 a's.
  EXPECT_EQ(TextSplit(text, Text(2000, 'a')),
            (TextList{"", "", Text(1000, 'a') + "b", "", Text(1000, 'a')}));
  EXPECT_EQ(TextReplace(Text(10, 'a'), "aaa", "b"), "bbba");
  // On the second byte of every character: never found.
  Text gbk;
  for (int i = 0; i < 3000; ++i) gbk += "\xB0x";
  Text sub2;
  for (int i = 0; i < 500; ++i) sub2 += "x\xB0";
  EXPECT_EQ(TextFind(gbk, sub2), -1);
  EXPECT_EQ(TextFind("a" + gbk, sub2), -1);
  EXPECT_EQ(TextFind(gbk.substr(1), sub2), 1);
}

}  // namespace
