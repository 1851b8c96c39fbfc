// File: web/page_text.h
//
// Two one-call conveniences on top of the request routine.

#ifndef WEB_PAGE_TEXT_H_
#define WEB_PAGE_TEXT_H_

#include "text/text.h"

// FetchPageText()
// GETs `url` through HttpRequest() with every optional argument absent and returns the body up
// to its first zero byte, with no character-set conversion. Empty when the request fails, when
// the body is empty and when it begins with a zero byte.
[[nodiscard]] Text FetchPageText(const Text& url);

// HtmlToText()
// Sets `html` as the inner HTML of an HTML document's body and returns the body's outer text in
// the local code page (GBK). Empty when the document object cannot be made or read.
[[nodiscard]] Text HtmlToText(const Text& html);

#endif  // WEB_PAGE_TEXT_H_
