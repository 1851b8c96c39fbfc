// File: web/marker_text.cpp
//
// The marker text helpers, built on the text primitives.

#include "web/marker_text.h"

namespace {

// The escape a caller writes for a double quote inside a marker: "#" and the GBK text for
// "quote mark".
const Text kQuoteEscape = "#\xD2\xFD\xBA\xC5";
const Text kQuote = "\"";

// Returns `marker` with every quote escape replaced by a double quote, compared byte for byte.
Text UnescapeMarker(const Text& marker) {
  return TextReplace(marker, kQuoteEscape, kQuote, 0, std::nullopt, /*caseSensitive=*/true);
}

}  // namespace

Text TextBetween(const Text& text, const Text& startMarker, const Text& endMarker, int start,
                 bool ignoreCase) {
  const Text workingStart = UnescapeMarker(startMarker);
  const Text workingEnd = UnescapeMarker(endMarker);

  int from = TextFind(text, workingStart, start, ignoreCase);
  if (from == -1) {
    return {};
  }
  // First byte behind the start marker's occurrence.
  from += TextLength(workingStart);

  const int to = TextFind(text, workingEnd, from, ignoreCase);
  if (to == -1) {
    return {};
  }
  return TextMid(text, from, to - from);
}

Text TextAfterColon(const Text& text) {
  const int colon = TextFind(text, ":");
  if (colon == -1) {
    return {};
  }
  return TrimBoth(TextRight(text, TextLength(text) - colon));
}

Text TextLeftOf(const Text& text, const Text& marker, int start, bool ignoreCase) {
  if (start <= 0) {
    start = 1;
  }
  const int found = TextFind(text, marker, start, ignoreCase);
  if (found == -1) {
    return {};
  }
  return TextLeft(text, found - 1);
}
