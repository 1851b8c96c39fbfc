// File: text/text.cpp
//
// The text primitives. Every routine works on the text up to its first NUL (Chars()), and every
// scan over characters goes through NextChar(), the one place that knows how GBK bytes pair up.
// The searches (TextFind, TextFindLast, TextReplace, TextPieces) go through SubTextSearch, which
// costs time linear in the text however the text and the sub-text repeat themselves.

#include "text/text.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace {

// The bytes of `text` in front of its first NUL.
std::string_view Chars(const Text& text) {
  const std::size_t nul = text.find('\0');
  return nul == Text::npos ? std::string_view(text) : std::string_view(text.data(), nul);
}

std::uint8_t Byte(std::string_view s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

// A byte of 0x80 or above that is the last byte of the text: half of a character.
bool IsLoneHighByte(std::string_view s, std::size_t i) {
  return Byte(s, i) >= 0x80 && i + 1 == s.size();
}

// The length of the character that begins at `i`: two bytes for a byte of 0x80 or above that has
// a byte behind it, else one. (`s` never holds a NUL, so "a byte behind it" is "not NUL".)
std::size_t NextChar(std::string_view s, std::size_t i) {
  return (Byte(s, i) >= 0x80 && i + 1 < s.size()) ? 2 : 1;
}

bool IsSpaceChar(std::string_view s, std::size_t i, std::size_t length) {
  if (length == 1) return s[i] == ' ';
  return Byte(s, i) == 0xA1 && Byte(s, i + 1) == 0xA1;
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A sub-text prepared for a search. The text is read once, byte by byte, against the sub-text's
// border table (Knuth-Morris-Pratt: for each q, the length of the longest proper prefix of the
// sub-text's first q + 1 bytes that is also a suffix of them), so that after a mismatch or a match
// the search goes on without reading a byte twice. A match counts only where a character begins;
// those positions are stepped through alongside the matches, never behind them, so a search costs
// time linear in the text and the sub-text whatever bytes they hold.
class SubTextSearch {
 public:
  SubTextSearch(std::string_view sub, bool ignoreCase) : ignoreCase_(ignoreCase) {
    if (ignoreCase_) {
      folded_.assign(sub);
      for (char& c : folded_) c = FoldAscii(c);
      sub_ = folded_;
    } else {
      sub_ = sub;
    }
    // The first byte can be looked for with memchr() unless it is a letter that case folds.
    skipToFirstByte_ = !ignoreCase_ || !(sub_[0] >= 'a' && sub_[0] <= 'z');
    border_.assign(sub_.size(), 0);
    std::size_t q = 0;
    for (std::size_t i = 1; i < sub_.size(); ++i) {
      while (q > 0 && sub_[i] != sub_[q]) q = border_[q - 1];
      if (sub_[i] == sub_[q]) ++q;
      border_[i] = q;
    }
  }
  SubTextSearch(const SubTextSearch&) = delete;
  SubTextSearch& operator=(const SubTextSearch&) = delete;

  // Calls `at(i)` for every position i at or after `from` where a scan beginning at `from` tries a
  // match (character by character; a lone high byte at the end of `s` ends the scan) and the
  // sub-text stands wholly in front of `limit`, overlapping matches included, in order, until `at`
  // returns false.
  template <typename Visit>
  void ForEach(std::string_view s, std::size_t from, std::size_t limit, Visit at) const {
    const std::size_t m = sub_.size();
    std::size_t q = 0;            // bytes of the sub-text matched in front of j
    std::size_t boundary = from;  // a character start, never behind the last match checked
    for (std::size_t j = from; j < limit; ++j) {
      if (q == 0 && skipToFirstByte_) {
        const void* hit = std::memchr(s.data() + j, sub_[0], limit - j);
        if (hit == nullptr) return;
        j = static_cast<std::size_t>(static_cast<const char*>(hit) - s.data());
      }
      const char c = ignoreCase_ ? FoldAscii(s[j]) : s[j];
      while (q > 0 && sub_[q] != c) q = border_[q - 1];
      if (sub_[q] == c) ++q;
      if (q < m) continue;
      const std::size_t start = j + 1 - m;
      while (boundary < start) boundary += NextChar(s, boundary);
      if (boundary == start && !IsLoneHighByte(s, start) && !at(start)) return;
      q = border_[m - 1];
    }
  }

  // Returns the first position that ForEach() over the whole of `s` visits, or npos.
  std::size_t FindFrom(std::string_view s, std::size_t from) const {
    std::size_t found = std::string_view::npos;
    ForEach(s, from, s.size(), [&](std::size_t i) {
      found = i;
      return false;
    });
    return found;
  }

 private:
  bool ignoreCase_;
  std::string folded_;    // the folded sub-text, when case is ignored
  std::string_view sub_;  // the bytes to match: the caller's sub-text, or folded_
  bool skipToFirstByte_ = false;
  std::vector<std::size_t> border_;
};

// Rebuilds `text` character by character: `map` gets each whole character and appends what it
// becomes. A lone high byte at the end is appended as it is unless `dropLoneHighByte`.
template <typename Map>
Text MapChars(const Text& text, bool dropLoneHighByte, Map map) {
  const std::string_view s = Chars(text);
  Text out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    if (IsLoneHighByte(s, i)) {
      if (!dropLoneHighByte) out += s[i];
      break;
    }
    const std::size_t length = NextChar(s, i);
    map(s.substr(i, length), out);
    i += length;
  }
  return out;
}

// Copies the text and changes its one-byte letters in place, stepping over characters as MapChars()
// does; a lone high byte at the end is no letter and stays.
Text MapAsciiLetters(const Text& text, char from, char to) {
  Text out(Chars(text));
  const std::string_view s = out;
  for (std::size_t i = 0; i < s.size(); i += NextChar(s, i)) {
    if (out[i] >= from && out[i] <= from + 25) out[i] = static_cast<char>(out[i] - from + to);
  }
  return out;
}

std::size_t ClampCount(int n, std::size_t size) {
  return n <= 0 ? 0 : std::min(static_cast<std::size_t>(n), size);
}

}  // namespace

int TextLength(const Text& text) { return static_cast<int>(Chars(text).size()); }

Text TextLeft(const Text& text, int n) {
  const std::string_view s = Chars(text);
  return Text(s.substr(0, ClampCount(n, s.size())));
}

Text TextRight(const Text& text, int n) {
  const std::string_view s = Chars(text);
  return Text(s.substr(s.size() - ClampCount(n, s.size())));
}

Text TextMid(const Text& text, int position, int n) {
  const std::string_view s = Chars(text);
  if (position <= 0 || static_cast<std::size_t>(position) > s.size() || n <= 0) return {};
  return Text(s.substr(static_cast<std::size_t>(position) - 1, static_cast<std::size_t>(n)));
}

int TextFind(const Text& text, const Text& sub, int start, bool ignoreCase) {
  const std::string_view s = Chars(text);
  const std::string_view needle = Chars(sub);
  const std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (from >= s.size()) return -1;
  if (needle.empty()) return 1;
  const std::size_t found = SubTextSearch(needle, ignoreCase).FindFrom(s, from);
  return found == std::string_view::npos ? -1 : static_cast<int>(found) + 1;
}

int TextFindLast(const Text& text, const Text& sub, std::optional<int> before, bool ignoreCase) {
  const std::string_view all = Chars(text);
  if (before && *before <= 1) return -1;
  // Only the bytes in front of `before` are searched.
  const std::size_t limit =
      before ? std::min(static_cast<std::size_t>(*before) - 1, all.size()) : all.size();
  const std::string_view needle = Chars(sub);
  if (limit == 0) return -1;
  if (needle.empty()) return 1;
  int last = -1;
  // Characters are stepped over the whole text: cutting it at `before` must not turn the first
  // byte of a character into a lone byte that stops the scan early.
  SubTextSearch(needle, ignoreCase).ForEach(all, 0, limit, [&](std::size_t i) {
    last = static_cast<int>(i) + 1;
    return true;
  });
  return last;
}

std::vector<int> TextFindAll(const Text& text, const Text& sub) {
  const std::string_view s = Chars(text);
  const std::string_view needle = Chars(sub);
  std::vector<int> positions;
  if (needle.empty()) return positions;
  SubTextSearch(needle, /*ignoreCase=*/false).ForEach(s, 0, s.size(), [&](std::size_t i) {
    positions.push_back(static_cast<int>(i) + 1);
    return true;
  });
  return positions;
}

Text TextReplace(const Text& text, const Text& oldText, const Text& newText, int start,
                 std::optional<int> count, bool caseSensitive) {
  const std::string_view s = Chars(text);
  const std::string_view needle = Chars(oldText);
  const std::string_view replacement = Chars(newText);
  const std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (s.empty() || needle.empty() || from >= s.size() || (count && *count <= 0)) return Text(s);

  const SubTextSearch search(needle, !caseSensitive);
  std::size_t remaining = count ? static_cast<std::size_t>(*count) : s.size() + 1;
  Text out;
  out.reserve(s.size());  // enough unless the replacements make the text longer
  out.append(s.substr(0, from));
  std::size_t copied = from;  // bytes of `s` already in `out`; the scan resumes here
  while (remaining > 0) {
    const std::size_t i = search.FindFrom(s, copied);
    if (i == std::string_view::npos) break;
    out.append(s.substr(copied, i - copied));
    out.append(replacement);
    copied = i + needle.size();
    --remaining;
  }
  out.append(s.substr(copied));
  return out;
}

std::vector<std::string_view> TextPieces(const Text& text, const Text& delimiter,
                                         std::optional<int> maxItems) {
  const std::string_view s = Chars(text);
  const std::string_view delim = Chars(delimiter);
  const std::size_t limit = maxItems ? ClampCount(*maxItems, std::numeric_limits<int>::max())
                                     : std::numeric_limits<std::size_t>::max();
  std::vector<std::string_view> pieces;
  if (s.empty() || limit == 0) return pieces;
  if (delim.empty()) {
    pieces.push_back(s);
    return pieces;
  }
  const SubTextSearch search(delim, /*ignoreCase=*/false);
  std::size_t pieceStart = 0;  // the scan resumes here, behind each delimiter
  while (pieces.size() < limit) {
    const std::size_t i = search.FindFrom(s, pieceStart);
    if (i == std::string_view::npos) break;
    pieces.push_back(s.substr(pieceStart, i - pieceStart));
    pieceStart = i + delim.size();
  }
  if (pieceStart < s.size() && pieces.size() < limit) pieces.push_back(s.substr(pieceStart));
  return pieces;
}

TextList TextSplit(const Text& text, const Text& delimiter, std::optional<int> maxItems) {
  const std::vector<std::string_view> pieces = TextPieces(text, delimiter, maxItems);
  return TextList(pieces.begin(), pieces.end());
}

Text TrimBoth(const Text& text) {
  const std::string_view s = Chars(text);
  std::size_t first = s.size();  // first byte of the first character that is no space
  std::size_t end = 0;           // one behind the last character that is no space
  std::size_t i = 0;
  while (i < s.size() && !IsLoneHighByte(s, i)) {
    const std::size_t length = NextChar(s, i);
    if (!IsSpaceChar(s, i, length)) {
      first = std::min(first, i);
      end = i + length;
    }
    i += length;
  }
  return first < end ? Text(s.substr(first, end - first)) : Text();
}

Text RemoveAllSpaces(const Text& text) {
  return MapChars(text, /*dropLoneHighByte=*/true, [](std::string_view c, Text& out) {
    if (!IsSpaceChar(c, 0, c.size())) out += c;
  });
}

Text ToUpperAscii(const Text& text) { return MapAsciiLetters(text, 'a', 'A'); }

Text ToLowerAscii(const Text& text) { return MapAsciiLetters(text, 'A', 'a'); }

std::int32_t TextToInt(const Text& text) {
  // Full-width forms first: A3 A1..A3 FE are the ASCII characters 0x21..0x7E, A1 A1 the space.
  const Text halfWidth =
      MapChars(text, /*dropLoneHighByte=*/false, [](std::string_view c, Text& out) {
        if (c.size() == 2 && Byte(c, 0) == 0xA3 && Byte(c, 1) >= 0xA1 && Byte(c, 1) <= 0xFE) {
          out += static_cast<char>(Byte(c, 1) - 0x80);
        } else if (c.size() == 2 && Byte(c, 0) == 0xA1 && Byte(c, 1) == 0xA1) {
          out += ' ';
        } else {
          out += c;
        }
      });
  const std::string_view s = halfWidth;
  std::size_t i = 0;
  while (i < s.size() && std::strchr(" \t\n\v\f\r", s[i]) != nullptr) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::uint32_t value = 0;  // wraps modulo 2^32, as 32-bit arithmetic does
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    value = value * 10u + static_cast<std::uint32_t>(s[i] - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

ByteBuffer TextToBytes(const Text& text) {
  const std::string_view s = Chars(text);
  return ByteBuffer(s.begin(), s.end());
}

Text BytesToText(const ByteBuffer& bytes) {
  const auto nul = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  return Text(bytes.begin(), nul);
}

Text SpaceText(int n) { return Text(ClampCount(n, std::numeric_limits<int>::max()), ' '); }

ByteBuffer ZeroBytes(int n) {
  return ByteBuffer(ClampCount(n, std::numeric_limits<int>::max()), std::uint8_t{0});
}

ByteBuffer BytesLeft(const ByteBuffer& bytes, int n) {
  return ByteBuffer(bytes.begin(),
                    bytes.begin() + static_cast<std::ptrdiff_t>(ClampCount(n, bytes.size())));
}

int BytesLength(const ByteBuffer& bytes) { return static_cast<int>(bytes.size()); }
