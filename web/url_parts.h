// File: web/url_parts.h
//
// Taking a URL apart for the request routine: the host to connect to, the port and the object
// name (path, query and fragment). These are plain text searches, not a URL grammar: the host is
// whatever stands between the scheme marker and the next "/", so user information, a port, or a
// query that no "/" precedes belongs to it, and a URL without a scheme is read as an "http://" one.
// Only "http://" and "https://" are known as schemes.
//
// The routines never change the URL and keep nothing between calls; positions inside are 1-based
// byte positions and GBK two-byte characters are stepped over whole by the text primitives.

#ifndef WEB_URL_PARTS_H_
#define WEB_URL_PARTS_H_

#include <optional>

#include "text/text.h"

// UrlDomain()
// Returns the host of `url` with its ASCII letters in lower case (other bytes unchanged), or the
// empty text. Without the port unless `keepPort` is true: the host then ends in front of its first
// ":" (the empty text when it begins with one).
//
// Without `labelCount` (the form the request routine uses): a URL starting "https://" gives the
// text between that marker and the next "/"; any other URL gives the text between its first
// "http://" (put in front when there is none) and the next "/". `root` then keeps the last two
// dot-separated labels (a host of one label stays as it is; a dot at the very end is lost).
//
// With `labelCount` k, whatever its value (a negative one acts as 0): every "http://" and
// "https://" is removed, the host ends in front of the first "/", and dots are counted from the
// end, ignoring one at the very last byte. The result is the text behind the (k+2)-th dot from the
// end, or with `root` behind the (k+1)-th; a host with fewer dots stays whole. So k = 0 keeps two
// labels, with `root` one. A port rides on the last label.
[[nodiscard]] Text UrlDomain(const Text& url, bool root = false, bool keepPort = false,
                             std::optional<int> labelCount = std::nullopt);

// UrlPort()
// Returns the port of `url`: the number behind the last ":" of UrlDomain(url, keepPort = true),
// read as TextToInt() reads it (0 when it does not start with a number; no range check). Without
// a colon it is 443 when the lower-cased URL starts with the five letters "https", else 80.
[[nodiscard]] int UrlPort(const Text& url);

// UrlPath()
// Returns the object name of `url` in the URL's own case: everything from the first "/" at or
// behind the first occurrence of the host (found without regard to case) to the end, query and
// fragment included; "/" when there is no such "/". The result always begins with "/".
[[nodiscard]] Text UrlPath(const Text& url);

#endif  // WEB_URL_PARTS_H_
