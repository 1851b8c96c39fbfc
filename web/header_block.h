// File: web/header_block.h
//
// The normal form of a request header block. A header block is a text of header lines separated
// by CR LF (a lone CR or LF is an ordinary byte inside a line); each header is written as its name,
// ": " and its value. The request routine passes every block it sends through NormalizeHeaders(),
// and adds a further line to the result by appending CR LF and the line.

#ifndef WEB_HEADER_BLOCK_H_
#define WEB_HEADER_BLOCK_H_

#include "text/text.h"

// NormalizeHeaders()
// Returns `block` in normal form: the lines that hold ": " somewhere, in their order, joined by
// CR LF with none after the last; the empty text when no line holds ": ". Every other line
// (empty, without a colon, or with no space behind its colons) is dropped.
// Each kept line is cut at every ": "; its name is the first piece and its value the second when
// there are exactly two pieces, else empty (an empty last piece does not count, so a line ending
// in ": " keeps the value in front of it). The first byte of each "-"-separated word of the name
// is upper-cased when it is an ASCII lower-case letter; a name ending in "-" loses that last "-".
// Nothing is trimmed, merged or reordered, and no other byte changes. The block is cut into lines
// at every CR LF byte pair, also one behind a lone lead byte, so the result never ends with CR LF
// and no line of it holds one; the searches inside a line step over GBK two-byte characters whole.
[[nodiscard]] Text NormalizeHeaders(const Text& block);

// CapitalizeFirst()
// Returns `text` with its first byte upper-cased when it is an ASCII lower-case letter (a-z); any
// other first byte, including the first byte of a GBK two-byte character, stays. The empty text
// gives the empty text.
[[nodiscard]] Text CapitalizeFirst(const Text& text);

#endif  // WEB_HEADER_BLOCK_H_
