// File: web/cookie_merge.h
//
// Cookie bookkeeping of the web request client and its cookie text format.
//
// A cookie text holds cookie items separated by ";"; the texts the client hands out separate them
// by "; " with nothing after the last. To take a cookie text apart, every space (0x20 and the
// full-width space A1 A1, never TAB, CR or LF) is removed first and the rest is split at every
// ";": a ";" at the very end adds no item, a leading or doubled ";" gives an empty item. An item
// is normally a name, "=" and a value; its name is the part in front of the first "=" with spaces
// trimmed (the whole item when there is no "="). Names compare byte for byte, case-sensitively.
// An item whose last 8 bytes are exactly "=deleted" is a cookie the server deleted. GBK two-byte
// characters are stepped over whole, so a ";" or "=" right behind a byte of 0x80 or above is part
// of that character.

#ifndef WEB_COOKIE_MERGE_H_
#define WEB_COOKIE_MERGE_H_

#include "text/text.h"

// MergeCookies()
// Folds the cookies that were sent (`*previousCookies`) into the cookies received with the
// response (`*receivedCookies`) and returns the merged cookie text: the received items in their
// order, then each previous item whose name no received item and no earlier previous item has,
// without the items that end in "=deleted" (a received one so also keeps the previous cookie of
// its name out), and each byte-identical item once, joined by "; ". Runs in time linear in the
// size of the texts.
// On return `*previousCookies` holds the result and `*receivedCookies` the received text with all
// spaces removed. A null pointer reads as the empty text and what would be written to it is
// dropped.
// Example: previous "a=1; b=2", received "b=9; c=3" give "b=9; c=3; a=1", received "b=9;c=3".
[[nodiscard]] Text MergeCookies(Text* previousCookies, Text* receivedCookies);

// CookieName()
// Returns the name of the cookie `item`: the bytes in front of its first "=", or the whole item
// when it has none, with leading and trailing spaces removed. "=x" and the empty item have the
// empty name.
[[nodiscard]] Text CookieName(const Text& item);

// ListHasCookie()
// Returns true when some item of `items` has the cookie name `name` (byte for byte; the empty
// name matches an item with the empty name); false for an empty list.
[[nodiscard]] bool ListHasCookie(const TextList& items, const Text& name);

#endif  // WEB_COOKIE_MERGE_H_
