// File: text/text.h
//
// The value types every module shares and the text primitives over them.
//
// A `Text` holds GBK bytes: a byte of 0x80 or above followed by a byte that is not NUL forms one
// two-byte character. A `Text` behaves like a NUL-terminated string: every primitive reads it up
// to its first NUL byte (a `std::string` that holds a NUL is cut there), and the empty text
// stands for the absent one.
//
// Rules shared by the primitives:
// - Positions are 1-based byte positions, lengths and counts are byte counts (a two-byte
//   character counts as two). Integers are 32-bit signed.
// - Every primitive returns a new value and changes none of its arguments.
// - Character stepping (TextFind, TextFindLast, TextReplace, TextSplit): a scan tries a match at
//   its position, then advances by one character, counted from where the scan begins. A match
//   never begins on the second byte of a two-byte character; a lone byte of 0x80 or above at the
//   very end stops the scan. The bytes of a candidate match are compared as plain bytes.
// - Case-insensitive comparison folds the ASCII letters A-Z and a-z only, over every byte of the
//   sub-text (the second bytes of two-byte characters too). No locale is consulted.
// - Space means the byte 0x20 and the full-width space A1 A1 at a character boundary; TAB, CR
//   and LF are not spaces.

#ifndef TEXT_TEXT_H_
#define TEXT_TEXT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A byte string in the local code page (GBK).
using Text = std::string;
// An owned run of bytes: response bodies, POST data given as bytes.
using ByteBuffer = std::vector<std::uint8_t>;
// An ordered list of texts.
using TextList = std::vector<Text>;

// TextLength()
// Returns the number of bytes in front of the first NUL (the whole size when there is none).
[[nodiscard]] int TextLength(const Text& text);

// TextLeft()
// Returns the first `n` bytes; n <= 0 gives the empty text, n at or above the length the whole
// text. A two-byte character can be cut in half.
[[nodiscard]] Text TextLeft(const Text& text, int n);

// TextRight()
// Returns the last `n` bytes, under the rules of TextLeft().
[[nodiscard]] Text TextRight(const Text& text, int n);

// TextMid()
// Returns `n` bytes from the 1-based `position`, cut at the end of the text. A position of 0 or
// less, a position beyond the length, or n <= 0 give the empty text.
[[nodiscard]] Text TextMid(const Text& text, int position, int n);

// TextFind()
// Returns the 1-based position of the first occurrence of `sub` that begins at or after `start`,
// or -1. A start of 1 or less searches from the beginning; a start beyond the length gives -1.
// `ignoreCase` folds ASCII letters. An empty `sub` gives 1 whenever the searched part (from
// `start` on) is not empty, also when start is above 1, and -1 otherwise.
[[nodiscard]] int TextFind(const Text& text, const Text& sub, int start = 0,
                           bool ignoreCase = false);

// TextFindLast()
// Returns the 1-based position of the last occurrence of `sub` that lies wholly in front of
// position `before` (its last byte at before - 1 or earlier), or -1. An absent `before` searches
// the whole text; before <= 1 gives -1 (so 0 and absent differ); before above the length searches
// the whole text. The scan runs forward with character stepping and keeps the last match, so
// overlapping occurrences count. An empty `sub` gives 1 when the searched part is not empty.
[[nodiscard]] int TextFindLast(const Text& text, const Text& sub,
                               std::optional<int> before = std::nullopt, bool ignoreCase = false);

// TextFindAll()
// Returns the 1-based positions of every occurrence of `sub` in order, overlapping ones included:
// each position that a scan from the beginning tries, stepping character by character, and at
// which `sub` stands, as TextFindLast() sees them. An empty `sub` gives none. Reads the text once,
// so that a caller that walks from occurrence to occurrence need not search again for each.
[[nodiscard]] std::vector<int> TextFindAll(const Text& text, const Text& sub);

// TextReplace()
// Returns a copy of `text` in which the occurrences of `oldText`, found left to right from
// `start` with character stepping, are replaced by `newText`; the scan resumes behind each
// replaced occurrence, so replacements never overlap and inserted text is never searched again.
// A start of 1 or less starts at the beginning; the bytes in front of a later start are copied
// unchanged; a start beyond the length leaves the text unchanged. An absent `count` replaces every
// occurrence, a count above 0 the first `count`, 0 or less none. `caseSensitive` true compares
// bytes exactly; false (the default) folds ASCII letters. An empty text or empty `oldText` gives
// the text unchanged.
[[nodiscard]] Text TextReplace(const Text& text, const Text& oldText, const Text& newText = {},
                               int start = 0, std::optional<int> count = std::nullopt,
                               bool caseSensitive = false);

// TextSplit()
// Returns the pieces of `text` between occurrences of `delimiter`, left to right, compared byte
// for byte with character stepping. An empty text gives no items; an empty delimiter gives the
// whole text as one item. Leading and inner empty pieces are empty items; the piece behind the
// last delimiter is an item only when it is not empty ("a;;b" gives a, "", b; "a;b;" gives a, b).
// An absent `maxItems` means no limit; otherwise at most that many items (none for 0 or less).
[[nodiscard]] TextList TextSplit(const Text& text, const Text& delimiter = ",",
                                 std::optional<int> maxItems = std::nullopt);

// TextPieces()
// Returns views into `text` of the items that TextSplit(text, delimiter, maxItems) gives, in
// order: the same split without a copy of each item, for callers that walk the items of a big
// text. The views are valid as long as `text` is unchanged.
[[nodiscard]] std::vector<std::string_view> TextPieces(const Text& text, const Text& delimiter,
                                                       std::optional<int> maxItems = std::nullopt);

// TrimBoth()
// Removes the leading and the trailing run of spaces, and a final lone byte of 0x80 or above.
[[nodiscard]] Text TrimBoth(const Text& text);

// RemoveAllSpaces()
// Removes every space, and a final lone byte of 0x80 or above.
[[nodiscard]] Text RemoveAllSpaces(const Text& text);

// ToUpperAscii() / ToLowerAscii()
// Turn the ASCII letters a-z into A-Z (or A-Z into a-z). Two-byte characters are stepped over
// whole from the beginning, so their second bytes never change.
[[nodiscard]] Text ToUpperAscii(const Text& text);
[[nodiscard]] Text ToLowerAscii(const Text& text);

// TextToInt()
// Reads a decimal integer: the full-width forms A3 A1 to A3 FE count as 0x21 to 0x7E and A1 A1 as
// a space; leading white space (space, TAB, LF, VT, FF, CR) is skipped, one optional sign read,
// then the digits up to the first other byte. No digits give 0; the value wraps in 32 bits.
// "81/x" gives 81, " -5" gives -5, "abc" gives 0.
[[nodiscard]] std::int32_t TextToInt(const Text& text);

// TextToBytes()
// Returns the bytes of the text, without the terminating NUL.
[[nodiscard]] ByteBuffer TextToBytes(const Text& text);

// BytesToText()
// Returns the bytes up to, not including, the first NUL byte; all of them when there is none.
[[nodiscard]] Text BytesToText(const ByteBuffer& bytes);

// SpaceText() / ZeroBytes()
// Return `n` bytes 0x20 / `n` zero bytes; n <= 0 gives the empty value.
[[nodiscard]] Text SpaceText(int n);
[[nodiscard]] ByteBuffer ZeroBytes(int n);

// BytesLeft()
// Returns the first `n` bytes of the buffer, under the rules of TextLeft().
[[nodiscard]] ByteBuffer BytesLeft(const ByteBuffer& bytes, int n);

// BytesLength()
// Returns the number of bytes in the buffer; 0 for the empty buffer.
[[nodiscard]] int BytesLength(const ByteBuffer& bytes);

#endif  // TEXT_TEXT_H_
