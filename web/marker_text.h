// File: web/marker_text.h
//
// Cutting a piece out of a text by searching for marker texts: the piece between two markers,
// the piece behind the first colon, and the piece in front of a marker. The request routine reads
// its header texts with these, and the URL routines take the host out of a URL with TextBetween().
//
// All three follow the text primitives of text/text.h: 1-based byte positions, searches that step
// over GBK two-byte characters whole, and case folding of the ASCII letters only. None of them
// changes its arguments; a marker that is not found gives the empty text.

#ifndef WEB_MARKER_TEXT_H_
#define WEB_MARKER_TEXT_H_

#include "text/text.h"

// TextBetween()
// Returns the bytes between the first occurrence of `startMarker` at or after `start` and the
// first occurrence of `endMarker` behind it, or the empty text when either is not found. The end
// marker is searched from the first byte behind the start marker, so the two never overlap; an
// end marker that follows the start marker directly gives the empty text.
// In both markers (never in `text`) the five bytes "#\xD2\xFD\xBA\xC5" stand for one double quote,
// so that a caller can write a marker that holds quotes. A `start` of 1 or less searches from the
// beginning; one beyond the end gives the empty text. `ignoreCase` folds ASCII letters in both
// searches. An empty start marker is found at position 1 whenever the text from `start` on is not
// empty; an empty end marker always gives the empty text.
[[nodiscard]] Text TextBetween(const Text& text, const Text& startMarker, const Text& endMarker,
                               int start = 0, bool ignoreCase = false);

// TextAfterColon()
// Returns the bytes behind the first colon with the leading and trailing spaces (0x20 and the
// full-width space A1 A1) removed, or the empty text when `text` holds no colon. TAB, CR and LF
// are kept, so for a text of several lines the result runs on to its end.
[[nodiscard]] Text TextAfterColon(const Text& text);

// TextLeftOf()
// Returns the bytes from the beginning of `text` up to, not including, the first occurrence of
// `marker` at or after `start` (0 or less counts as 1), or the empty text when the marker is not
// found. The result always starts at the beginning of the text, whatever `start` is. An empty
// marker gives the empty text. `ignoreCase` folds ASCII letters in the search.
[[nodiscard]] Text TextLeftOf(const Text& text, const Text& marker, int start = 0,
                              bool ignoreCase = false);

#endif  // WEB_MARKER_TEXT_H_
