// File: web/item_list.h
//
// Treating a text as a sequence of items: dropping repeated items from a delimited text, cutting a
// text into its characters, and looking a text up in a list. Items are equal when their bytes are
// equal: case-sensitive, nothing trimmed or folded; the empty text equals an absent one.

#ifndef WEB_ITEM_LIST_H_
#define WEB_ITEM_LIST_H_

#include <optional>

#include "text/text.h"

// RemoveDuplicateItems()
// Returns the items of `text` in the order of their first occurrence, each once, joined again.
// With a `delimiter` (also an empty one) the items are the pieces TextSplit() cuts at it (an
// empty text has none; a delimiter at the very end adds no empty item; a leading or doubled
// delimiter gives an empty item, kept once like any other) and they are joined with the
// delimiter. Without one, the items are the characters of SplitCharacters() and they are joined
// with nothing. Runs in time linear in the size of the text. Arguments are not changed.
// Example: RemoveDuplicateItems("x; y; x; ", "; ") gives "x; y"; RemoveDuplicateItems("hello")
// gives "helo".
[[nodiscard]] Text RemoveDuplicateItems(const Text& text,
                                        const std::optional<Text>& delimiter = std::nullopt);

// SplitCharacters()
// Cuts `text` into its characters and returns their number (0 for the empty text). A character is
// a byte of 0x81 or above with the byte after it (whatever that is), a CR with a directly
// following LF, or any other single byte; the last byte of the text always stands alone. 0x80
// stands alone. When `list` is given, its old items are dropped and it receives the characters in
// order; a null `list` gives the count alone.
[[nodiscard]] int SplitCharacters(const Text& text, TextList* list = nullptr);

// FindInList()
// Returns the 1-based position of the first item of `list` equal to `text` byte for byte, or -1
// (always for an empty list).
[[nodiscard]] int FindInList(const TextList& list, const Text& text);

#endif  // WEB_ITEM_LIST_H_
