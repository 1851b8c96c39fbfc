// File: platform/automation/html_document.h
//
// The HTML document class of this platform's object layer. Members, looked up by name without
// regard to ASCII case:
//   document: write (method: appends its text arguments to the document and parses what has been
//             written since the document was opened), close (method: ends the writing; the next
//             write opens a new, empty document), body (property read: the body element).
//   element:  innerHTML (property write: parses the text as a fragment in the element's context
//             and replaces the element's children with it), outerText (property read: the
//             element's rendered text, see rendered_text.h).
// A new document is the empty document: an html element with an empty head and body.

#ifndef PLATFORM_AUTOMATION_HTML_DOCUMENT_H_
#define PLATFORM_AUTOMATION_HTML_DOCUMENT_H_

#include <string_view>

#include "platform/automation/automation.h"

namespace automation {

// The class identifier of the HTML document.
inline constexpr std::string_view kHtmlDocumentClassId = "{25336920-03F9-11CF-8FD0-00AA00686F13}";

// NewHtmlDocument()
// Returns a new, empty HTML document object.
[[nodiscard]] ObjectRef NewHtmlDocument();

}  // namespace automation

#endif  // PLATFORM_AUTOMATION_HTML_DOCUMENT_H_
