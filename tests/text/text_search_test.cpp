// Tests of the searches in the text primitives (TextFind, TextFindLast, TextFindAll, TextReplace,
// TextSplit) against a plain scan that tries one character position at a time, as the stepping
// rules say: every short text over a small alphabet, and texts that repeat themselves, where a
// search that reuses what it has read can go wrong.

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace {

// The positions a scan from `from` tries: a byte of 0x80 or above with a byte behind it is one
// character of two bytes; such a byte at the very end ends the scan.
std::vector<std::size_t> ScanStarts(std::string_view s, std::size_t from) {
  std::vector<std::size_t> starts;
  for (std::size_t i = from; i < s.size();) {
    const bool high = static_cast<unsigned char>(s[i]) >= 0x80;
    if (high && i + 1 == s.size()) break;
    starts.push_back(i);
    i += high ? 2 : 1;
  }
  return starts;
}

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool StandsAt(std::string_view s, std::size_t i, std::string_view sub, bool ignoreCase) {
  if (i + sub.size() > s.size()) return false;
  for (std::size_t k = 0; k < sub.size(); ++k) {
    if (ignoreCase ? Fold(s[i + k]) != Fold(sub[k]) : s[i + k] != sub[k]) return false;
  }
  return true;
}

int PlainFind(std::string_view s, std::string_view sub, int start, bool ignoreCase) {
  const std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (from >= s.size()) return -1;
  if (sub.empty()) return 1;
  for (const std::size_t i : ScanStarts(s, from)) {
    if (StandsAt(s, i, sub, ignoreCase)) return static_cast<int>(i) + 1;
  }
  return -1;
}

int PlainFindLast(std::string_view s, std::string_view sub, std::optional<int> before,
                  bool ignoreCase) {
  if (before && *before <= 1) return -1;
  const std::size_t limit =
      before ? std::min(static_cast<std::size_t>(*before) - 1, s.size()) : s.size();
  if (limit == 0) return -1;
  if (sub.empty()) return 1;
  int last = -1;
  for (const std::size_t i : ScanStarts(s, 0)) {
    if (i + sub.size() <= limit && StandsAt(s, i, sub, ignoreCase)) last = static_cast<int>(i) + 1;
  }
  return last;
}

// Replaces from `start` on; after each replaced occurrence the scan goes on behind it.
Text PlainReplace(std::string_view s, std::string_view oldText, std::string_view newText, int start,
                  std::optional<int> count, bool caseSensitive) {
  const std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (s.empty() || oldText.empty() || from >= s.size() || (count && *count <= 0)) return Text(s);
  int remaining = count ? *count : INT_MAX;
  Text out(s.substr(0, from));
  std::size_t i = from;
  while (i < s.size() && remaining > 0) {
    const bool high = static_cast<unsigned char>(s[i]) >= 0x80;
    if (high && i + 1 == s.size()) break;
    if (StandsAt(s, i, oldText, !caseSensitive)) {
      out += newText;
      i += oldText.size();
      --remaining;
      continue;
    }
    const std::size_t step = high ? 2 : 1;
    out += s.substr(i, step);
    i += step;
  }
  out += s.substr(std::min(i, s.size()));
  return out;
}

TextList PlainSplit(std::string_view s, std::string_view delimiter, std::optional<int> maxItems) {
  TextList items;
  const std::size_t limit = !maxItems ? SIZE_MAX : (*maxItems <= 0 ? 0 : *maxItems);
  if (s.empty() || limit == 0) return items;
  if (delimiter.empty()) return {Text(s)};
  std::size_t pieceStart = 0;
  std::size_t i = 0;
  while (i < s.size() && items.size() < limit) {
    const bool high = static_cast<unsigned char>(s[i]) >= 0x80;
    if (high && i + 1 == s.size()) break;
    if (StandsAt(s, i, delimiter, false)) {
      items.emplace_back(s.substr(pieceStart, i - pieceStart));
      i += delimiter.size();
      pieceStart = i;
      continue;
    }
    i += high ? 2 : 1;
  }
  if (pieceStart < s.size() && items.size() < limit) items.emplace_back(s.substr(pieceStart));
  return items;
}

// Every search of `sub` in `text` under a few starts, limits and case switches.
void ExpectSameAsPlainScan(const Text& text, const Text& sub) {
  // Built only when an assertion fails: the loops below run this for many thousand pairs.
  const auto where = [&] { return "text \"" + text + "\", sub \"" + sub + "\""; };
  const int length = static_cast<int>(text.size());
  for (const bool ignoreCase : {false, true}) {
    for (const int start : {0, 2, 3, length}) {
      ASSERT_EQ(TextFind(text, sub, start, ignoreCase), PlainFind(text, sub, start, ignoreCase))
          << where();
      ASSERT_EQ(TextReplace(text, sub, "#", start, std::nullopt, !ignoreCase),
                PlainReplace(text, sub, "#", start, std::nullopt, !ignoreCase))
          << where();
    }
    for (const std::optional<int> before :
         {std::optional<int>(), std::optional<int>(3), std::optional<int>(length),
          std::optional<int>(length + 1)}) {
      ASSERT_EQ(TextFindLast(text, sub, before, ignoreCase),
                PlainFindLast(text, sub, before, ignoreCase))
          << where();
    }
    ASSERT_EQ(TextReplace(text, sub, "<>", 0, 1, !ignoreCase),
              PlainReplace(text, sub, "<>", 0, 1, !ignoreCase))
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
    ASSERT_EQ(TextSplit(text, sub, maxItems), PlainSplit(text, sub, maxItems)) << where();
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
