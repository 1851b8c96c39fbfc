// File: platform/automation/rendered_text.h
//
// Not the interface: the rendered text of an element (what the HTML standard's innerText and
// outerText getters give), under the default rendering of elements, without a style sheet.
//
// What it follows:
// - Elements that are not rendered give nothing: head, title, base, link, meta, style, script,
//   template, noembed, noframes, area, param, datalist, rp, basefont, any element with the
//   "hidden" attribute, a dialog that is not open, and the content of a details element that is
//   not open apart from its summary.
// - Block-level elements (div, h1-h6, ul, ol, li, table, caption, blockquote, pre, ...) give a
//   required line break before and after; p gives two. Runs of required line breaks become as
//   many line breaks as the largest of them asks for, and none remain at the start or the end.
// - br gives a line break; table cells of one row are separated by a tab, rows of one table by
//   a line break.
// - White space (space, tab, line feed, carriage return) collapses to one space within a line
//   and goes at the start and the end of each line, across inline elements; in pre, listing,
//   xmp, plaintext and textarea it stays as it is.
// - A select gives the text of its options, one per line. Images, inputs and other replaced
//   elements give no text but separate the white space around them. In SVG only the text of
//   "text" elements counts.
// - Line breaks in the result are CR LF.

#ifndef PLATFORM_AUTOMATION_RENDERED_TEXT_H_
#define PLATFORM_AUTOMATION_RENDERED_TEXT_H_

#include <cstdint>
#include <string>

#include "platform/automation/html_dom.h"

namespace automation::detail {

// RenderedText()
// Returns the rendered text of the element `element` of `dom`, in UTF-8. An element that is not
// being rendered (hidden, or inside an element that is not rendered) gives all the text of its
// descendants instead.
[[nodiscard]] std::string RenderedText(const Dom& dom, std::int32_t element);

}  // namespace automation::detail

#endif  // PLATFORM_AUTOMATION_RENDERED_TEXT_H_
