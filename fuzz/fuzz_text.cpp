// File: fuzz/fuzz_text.cpp
//
// Fuzz target for the text primitives. Each input is cut into texts, positions, counts and
// switches; every primitive runs on them and the properties below are checked: the searches agree
// with a plain scan one position at a time, a split joined again gives back the text, trimming
// twice changes nothing, case mapping keeps every byte it must keep, and so on.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "text/text.h"

namespace {

using fuzz::Require;
using fuzz::Visible;

// A space is either the byte ' ' or the byte pair 0xA1 0xA1 starting at i when both bytes are
// present. i must be below s.size().
bool IsSpaceAt(std::string_view s, std::size_t i) {
  if (s[i] == ' ') return true;
  return i + 1 < s.size() && fuzz::ByteAt(s, i) == 0xA1 && fuzz::ByteAt(s, i + 1) == 0xA1;
}

// True when `part` is a run of bytes somewhere in `whole`.
bool IsPiece(std::string_view part, std::string_view whole) {
  return whole.find(part) != std::string_view::npos;
}

// kept clamps n to the range 0 up to the visible length. With "hello", n=3 gives "hel" and "llo",
// n=9 gives the whole text, and n=-1 gives "". TextMid's position is 1-based: "hello" with
// position 2 and n 3 gives "ell", and position 5 gives "o", cut at the end.
void CheckCutting(const Text& text, int n, int position) {
  const std::string_view s = Visible(text);
  const int length = static_cast<int>(s.size());
  Require(TextLength(text) == length, "TextLength counts the bytes in front of the first NUL");

  const std::size_t kept =
      n <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), s.size());
  Require(TextLeft(text, n) == s.substr(0, kept), "TextLeft gives the first n bytes, clamped");
  Require(TextRight(text, n) == s.substr(s.size() - kept), "TextRight gives the last n bytes");

  const Text mid = TextMid(text, position, n);
  if (position <= 0 || position > length || n <= 0) {
    Require(mid.empty(), "TextMid out of range gives the empty text");
  } else {
    Require(mid == s.substr(static_cast<std::size_t>(position) - 1, static_cast<std::size_t>(n)),
            "TextMid gives n bytes from the position, cut at the end");
  }
}

// Positions are 1-based and -1 means not found. An empty needle is exempt from the start bound.
// TextFindAll is compared with a case-sensitive scan over character starts only, so an occurrence
// that begins at the second byte of a character is not listed.
void CheckSearches(const Text& text, const Text& sub, int start, std::optional<int> before,
                   bool ignoreCase) {
  const std::string_view s = Visible(text);
  const std::string_view needle = Visible(sub);

  const int found = TextFind(text, sub, start, ignoreCase);
  Require(found == fuzz::ReferenceFind(s, needle, start, ignoreCase),
          "TextFind agrees with a scan one character at a time");
  if (found != -1) {
    Require(found >= 1 && (needle.empty() || found >= start),
            "TextFind finds nothing in front of the start");
    Require(fuzz::StandsAt(s, static_cast<std::size_t>(found) - 1, needle, ignoreCase),
            "TextFind's position holds the sub-text");
  }

  std::vector<int> all;
  if (!needle.empty()) {
    for (const std::size_t i : fuzz::ScanStarts(s, 0)) {
      if (fuzz::StandsAt(s, i, needle, false)) all.push_back(static_cast<int>(i) + 1);
    }
  }
  Require(TextFindAll(text, sub) == all, "TextFindAll gives every position a scan finds");

  const int last = TextFindLast(text, sub, before, ignoreCase);
  Require(last == fuzz::ReferenceFindLast(s, needle, before, ignoreCase),
          "TextFindLast agrees with a scan one character at a time");
  if (last != -1 && !needle.empty()) {
    Require(fuzz::StandsAt(s, static_cast<std::size_t>(last) - 1, needle, ignoreCase),
            "TextFindLast's position holds the sub-text");
    if (before) {
      // The condition amounts to last + needle.size() <= before. With "abab", "ab" and before 4, a
      // match at 3 would need 5 <= 4, so only the match at 1 may come back.
      Require(last - 1 + static_cast<int>(needle.size()) <= *before - 1,
              "TextFindLast's occurrence lies wholly in front of `before`");
    }
  }
  // Without a bound, both searches cover the whole text, so one finds a match exactly when the
  // other does.
  if (!before) {
    Require((TextFindLast(text, sub, std::nullopt, ignoreCase) == -1) ==
                (TextFind(text, sub, 0, ignoreCase) == -1),
            "TextFind and TextFindLast over the whole text agree on whether there is a match");
  }
}

// The reference is given the visible parts of all three texts. Replacing oldText by itself and
// replacing with a count of 0 must both return the visible text unchanged, whatever start is.
void CheckReplace(const Text& text, const Text& oldText, const Text& newText, int start,
                  std::optional<int> count, bool caseSensitive) {
  const std::string_view s = Visible(text);
  const Text replaced = TextReplace(text, oldText, newText, start, count, caseSensitive);
  Require(replaced == fuzz::ReferenceReplace(s, Visible(oldText), Visible(newText), start, count,
                                             caseSensitive),
          "TextReplace agrees with a scan one character at a time");
  Require(TextReplace(text, oldText, oldText, start, count, /*caseSensitive=*/true) == s,
          "replacing a text by itself changes nothing");
  Require(TextReplace(text, oldText, newText, start, 0, caseSensitive) == s,
          "a count of 0 replaces nothing");

  // Replacing every occurrence is splitting at it and joining with the new text; a last
  // occurrence at the very end leaves no piece behind it.
  if (!s.empty() && !Visible(oldText).empty()) {
    const TextList pieces = TextSplit(text, oldText);
    const Text all = TextReplace(text, oldText, newText, 0, std::nullopt, /*caseSensitive=*/true);
    const Text joined = fuzz::Join(pieces, Visible(newText));
    // "a,b," split at "," gives "a" and "b", which join with ";" to "a;b". Replacing every ","
    // gives "a;b;", so an occurrence at the end accounts for the second form.
    Require(all == joined || all == joined + Text(Visible(newText)),
            "TextReplace of every occurrence is TextSplit joined with the new text");
  }
}

// With no limit, every item is expected. A limit of 0 or below gives none, and any other limit
// gives min(items, limit): with 3 items, a limit of 2 keeps the first 2.
void CheckSplit(const Text& text, const Text& delimiter, std::optional<int> maxItems) {
  const std::string_view s = Visible(text);
  const std::string_view d = Visible(delimiter);
  const TextList items = TextSplit(text, delimiter);
  Require(items == fuzz::ReferenceSplit(s, d),
          "TextSplit agrees with a scan one character at a time");
  if (s.empty()) {
    Require(items.empty(), "an empty text gives no items");
  } else if (d.empty()) {
    Require(items.size() == 1 && items[0] == s, "an empty delimiter gives the whole text");
  } else {
    const Text joined = fuzz::Join(items, d);
    // "a;b;" split at ";" gives "a" and "b", which join to "a;b", and adding ";" gives back the
    // text. A final empty piece is the only item that may be dropped.
    Require(joined == s || joined + Text(d) == s,
            "the items joined again give back the text, less a final delimiter");
    if (!items.empty()) {
      Require(!items.back().empty() || joined + Text(d) == s,
              "the piece behind the last delimiter is an item only when it is not empty");
    }
  }
  const TextList limited = TextSplit(text, delimiter, maxItems);
  const std::size_t want =
      !maxItems ? items.size()
                : (*maxItems <= 0 ? 0 : std::min<std::size_t>(items.size(), *maxItems));
  Require(limited.size() == want, "a limit keeps at most that many items");
  for (std::size_t i = 0; i < limited.size(); ++i) {
    Require(limited[i] == items[i], "the items under a limit are the first items");
  }
}

// TrimBoth must leave a run of the text's own bytes with no space in front, and must keep a text
// whole only when it starts with no space. ScanStarts visits character starts only, so the check
// on compact skips the second byte of a pair.
void CheckSpaces(const Text& text) {
  const std::string_view s = Visible(text);
  const Text trimmed = TrimBoth(text);
  Require(TrimBoth(trimmed) == trimmed, "TrimBoth is idempotent");
  Require(IsPiece(trimmed, s), "TrimBoth gives a run of the text's own bytes");
  if (!trimmed.empty()) {
    Require(!IsSpaceAt(trimmed, 0), "TrimBoth leaves no leading space");
  }
  if (trimmed.size() == s.size()) {
    Require(s.empty() || !IsSpaceAt(s, 0), "a text that TrimBoth keeps whole starts with no space");
  }

  const Text compact = RemoveAllSpaces(text);
  Require(RemoveAllSpaces(compact) == compact, "RemoveAllSpaces is idempotent");
  Require(compact.size() <= s.size(), "RemoveAllSpaces never adds bytes");
  for (const std::size_t i : fuzz::ScanStarts(compact, 0)) {
    Require(!IsSpaceAt(compact, i), "RemoveAllSpaces leaves no space at a character");
  }
  // Trimming first must not change the result, because RemoveAllSpaces takes out the spaces at the
  // ends as well.
  Require(RemoveAllSpaces(trimmed) == compact, "trimming first does not change what is removed");
}

// Non-letter bytes, which include every byte of 0x80 or above, must stay as they were. Letters may
// change only where a character starts, so a second byte that happens to be a letter keeps its
// case.
void CheckCase(const Text& text) {
  const std::string_view s = Visible(text);
  const Text upper = ToUpperAscii(text);
  const Text lower = ToLowerAscii(text);
  Require(upper.size() == s.size() && lower.size() == s.size(), "case mapping keeps the length");
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool letter = (s[i] >= 'a' && s[i] <= 'z') || (s[i] >= 'A' && s[i] <= 'Z');
    if (!letter) {
      Require(upper[i] == s[i] && lower[i] == s[i], "case mapping changes letters only");
    }
  }
  // Letters are ASCII, so the characters stay where they were and the mappings compose.
  Require(ToUpperAscii(lower) == upper && ToLowerAscii(upper) == lower,
          "ToUpperAscii and ToLowerAscii undo each other's letters");
  std::vector<bool> characterStart(s.size(), false);
  for (const std::size_t i : fuzz::ScanStarts(s, 0)) characterStart[i] = true;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (characterStart[i]) {
      Require(!(upper[i] >= 'a' && upper[i] <= 'z'), "ToUpperAscii leaves no lower-case letter");
      Require(!(lower[i] >= 'A' && lower[i] <= 'Z'), "ToLowerAscii leaves no upper-case letter");
    } else {
      Require(upper[i] == s[i] && lower[i] == s[i], "the second byte of a character never changes");
    }
  }
  // A scan tries the first byte unless the text is one lone byte of 0x80 or above.
  Require(
      TextFind(upper, lower, 0, /*ignoreCase=*/true) == (fuzz::ScanStarts(s, 0).empty() ? -1 : 1),
      "the two cases match when case is ignored");
}

// The text is read again with a "-", a "+" or white space in front, and each reading must match
// value as stated. negated is computed in unsigned arithmetic so that negating -2147483648 wraps:
// it gives 2147483648 as a uint32 and casts back to -2147483648.
void CheckNumbers(const Text& text) {
  const std::string_view s = Visible(text);
  const std::int32_t value = TextToInt(text);
  if (!s.empty() && s[0] >= '0' && s[0] <= '9') {
    const std::uint32_t negated = 0u - static_cast<std::uint32_t>(value);
    Require(TextToInt("-" + Text(s)) == static_cast<std::int32_t>(negated),
            "a minus sign negates the number, wrapping in 32 bits");
    Require(TextToInt("+" + Text(s)) == value, "a plus sign changes nothing");
    Require(TextToInt(" \t\r\n" + Text(s)) == value, "leading white space is skipped");
  }
  std::size_t digits = 0;
  while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9') ++digits;
  // (Full-width digits count too, so the plain reading holds for ASCII texts.)
  if (digits > 0 && digits <= 9 && fuzz::IsAscii(s)) {
    // At most 9 digits keeps std::stoi inside int, since 999999999 fits in 32 bits.
    Require(value == std::stoi(std::string(s.substr(0, digits))), "decimal digits are read");
  }
  // A first byte that is not a digit, white space, a sign, 0xA1 or 0xA3 must read as 0. For
  // example, "x12" gives 0.
  if (digits == 0 && !s.empty() &&
      std::string_view(" \t\n\v\f\r+-").find(s[0]) == std::string_view::npos &&
      fuzz::ByteAt(s, 0) != 0xA1 && fuzz::ByteAt(s, 0) != 0xA3) {
    Require(value == 0, "no digits read as 0");
  }
}

// raw keeps every byte, NULs included, so BytesToText must stop at the first NUL while BytesLeft
// clamps against the full raw size.
void CheckBytes(const Text& text, int n) {
  const std::string_view s = Visible(text);
  const ByteBuffer bytes = TextToBytes(text);
  Require(bytes.size() == s.size(), "TextToBytes keeps the visible bytes");
  Require(BytesToText(bytes) == s, "BytesToText undoes TextToBytes");
  Require(BytesLength(bytes) == static_cast<int>(s.size()), "BytesLength counts the bytes");

  const ByteBuffer raw(text.begin(), text.end());
  Require(BytesToText(raw) == s, "BytesToText stops at the first NUL");
  const ByteBuffer left = BytesLeft(raw, n);
  const std::size_t kept =
      n <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), raw.size());
  Require(left == ByteBuffer(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(kept)),
          "BytesLeft gives the first n bytes, clamped");

  // n % 4096 keeps the buffers small. A negative n leaves a remainder of 0 or below, which must
  // give an empty result, so n = -5 gives small = -5 and "".
  const int small = n % 4096;
  const std::size_t wanted = small <= 0 ? 0 : static_cast<std::size_t>(small);
  Require(SpaceText(small) == std::string(wanted, ' '), "SpaceText gives n spaces");
  Require(ZeroBytes(small) == ByteBuffer(wanted, std::uint8_t{0}), "ZeroBytes gives n zeros");
}

}  // namespace

// length is the visible size that PickInt draws positions around, and count is drawn near 4, so
// small limits are common. position doubles as the search and replace start, and count as the
// split limit.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const Text text = input.ConsumeRandomLengthString();
  const Text sub = input.ConsumeRandomLengthString();
  const Text other = input.ConsumeRandomLengthString();
  const int length = static_cast<int>(Visible(text).size());
  const int n = fuzz::PickInt(input, length);
  const int position = fuzz::PickInt(input, length);
  const std::optional<int> before = fuzz::PickOptionalInt(input, length);
  const std::optional<int> count = fuzz::PickOptionalInt(input, 4);
  const bool ignoreCase = input.ConsumeBool();

  CheckCutting(text, n, position);
  CheckSearches(text, sub, position, before, ignoreCase);
  CheckReplace(text, sub, other, position, count, ignoreCase);
  CheckSplit(text, sub, count);
  CheckSpaces(text);
  CheckCase(text);
  CheckNumbers(text);
  CheckBytes(text, n);
  return 0;
}
