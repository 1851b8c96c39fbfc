// File: tests/support/reference_scan.h
//
// Plain reference scans of the text primitives' searches, for tests and fuzz targets: each tries
// one character position at a time, exactly as the stepping rules of text/text.h say, with no
// cleverness, so that the real routines can be compared with them.

#ifndef TESTS_SUPPORT_REFERENCE_SCAN_H_
#define TESTS_SUPPORT_REFERENCE_SCAN_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace reference {

inline unsigned char ByteAt(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

// ScanStarts()
// The 0-based positions a scan that begins at `from` tries, stepping a character at a time: two
// bytes for a byte of 0x80 or above with a byte behind it, else one; a byte of 0x80 or above that
// is the last byte ends the scan.
inline std::vector<std::size_t> ScanStarts(std::string_view s, std::size_t from) {
  std::vector<std::size_t> starts;
  std::size_t i = from;
  while (i < s.size()) {
    const bool high = ByteAt(s, i) >= 0x80;
    if (high && i + 1 == s.size()) break;
    starts.push_back(i);
    i += high ? 2 : 1;
  }
  return starts;
}

inline char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// True when `sub` stands at `i` in `s`, ASCII letters folded when `ignoreCase`.
inline bool StandsAt(std::string_view s, std::size_t i, std::string_view sub, bool ignoreCase) {
  if (i + sub.size() > s.size()) return false;
  for (std::size_t k = 0; k < sub.size(); ++k) {
    if (ignoreCase ? Fold(s[i + k]) != Fold(sub[k]) : s[i + k] != sub[k]) return false;
  }
  return true;
}

// Reference of TextFind(): the first start a scan from `start` tries at which `sub` stands.
inline int ReferenceFind(std::string_view s, std::string_view sub, int start, bool ignoreCase) {
  const std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (from >= s.size()) return -1;
  if (sub.empty()) return 1;
  for (const std::size_t i : ScanStarts(s, from)) {
    if (StandsAt(s, i, sub, ignoreCase)) return static_cast<int>(i) + 1;
  }
  return -1;
}

// Reference of TextFindLast(): the last start of a scan over the whole text at which `sub` stands
// and ends in front of `before`.
inline int ReferenceFindLast(std::string_view s, std::string_view sub, std::optional<int> before,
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

// Reference of TextReplace(): a scan from `start` that replaces each occurrence and goes on behind
// it, stepping characters from there.
inline Text ReferenceReplace(std::string_view s, std::string_view oldText, std::string_view newText,
                             int start, std::optional<int> count, bool caseSensitive) {
  const std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (s.empty() || oldText.empty() || from >= s.size() || (count && *count <= 0)) return Text(s);
  long remaining = count ? *count : std::numeric_limits<long>::max();
  Text out(s.substr(0, from));
  std::size_t i = from;
  while (i < s.size() && remaining > 0) {
    const bool high = ByteAt(s, i) >= 0x80;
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

// Reference of TextSplit().
inline TextList ReferenceSplit(std::string_view s, std::string_view delimiter,
                               std::optional<int> maxItems = std::nullopt) {
  TextList items;
  const std::size_t limit =
      !maxItems ? SIZE_MAX : (*maxItems <= 0 ? 0 : static_cast<std::size_t>(*maxItems));
  if (s.empty() || limit == 0) return items;
  if (delimiter.empty()) return {Text(s)};
  std::size_t pieceStart = 0;
  std::size_t i = 0;
  while (i < s.size() && items.size() < limit) {
    const bool high = ByteAt(s, i) >= 0x80;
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

}  // namespace reference

#endif  // TESTS_SUPPORT_REFERENCE_SCAN_H_
