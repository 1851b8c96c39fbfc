// File: platform/automation/html_dom.h
//
// Not the interface: the node tree behind the HTML document object, and the parser that fills it
// (gumbo, an HTML5 parser). Nodes live in one vector and point at each other by index, so no
// operation on the tree recurses, however deep it is.

#ifndef PLATFORM_AUTOMATION_HTML_DOM_H_
#define PLATFORM_AUTOMATION_HTML_DOM_H_

#include <gumbo.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace automation::detail {

inline constexpr std::int32_t kNoNode = -1;

// Element flags: the attributes the default rendering looks at.
inline constexpr std::uint8_t kHasHidden = 1;  // the "hidden" attribute
inline constexpr std::uint8_t kHasOpen = 2;    // the "open" attribute (details, dialog)

struct Node {
  enum class Kind : std::uint8_t { kDocument, kElement, kText };
  Kind kind = Kind::kElement;
  std::uint8_t flags = 0;
  GumboNamespaceEnum space = GUMBO_NAMESPACE_HTML;
  GumboTag tag = GUMBO_TAG_UNKNOWN;
  // Text nodes: the characters; elements that gumbo does not know (tag GUMBO_TAG_UNKNOWN): the
  // lower-case local name. A range of Dom::strings.
  std::uint32_t stringStart = 0;
  std::uint32_t stringLength = 0;
  std::int32_t parent = kNoNode;
  std::int32_t firstChild = kNoNode;
  std::int32_t lastChild = kNoNode;
  std::int32_t previous = kNoNode;
  std::int32_t next = kNoNode;
};

// Dom
// A document's nodes; node 0 is the document itself. Text is UTF-8.
struct Dom {
  std::vector<Node> nodes;
  std::string strings;

  Dom();
  // The characters of a text node, or the name of an unknown element.
  [[nodiscard]] std::string_view StringOf(const Node& node) const {
    return std::string_view(strings).substr(node.stringStart, node.stringLength);
  }
  // Appends `node` as the last child of `parent`; returns its index.
  std::int32_t AppendChild(std::int32_t parent, Node node);
  // Unhooks every child of `parent` (they stay in `nodes`, unreachable).
  void RemoveChildren(std::int32_t parent);
  // The body element (or the frameset in its place) of the document, or kNoNode.
  [[nodiscard]] std::int32_t Body() const;
};

// ParseDocument()
// Parses `html` (UTF-8) as a whole document into a new Dom.
[[nodiscard]] Dom ParseDocument(std::string_view html);

// ParseFragmentInto()
// Parses `html` (UTF-8) as a fragment in the context of the element `context` of `dom` and
// appends the resulting nodes as the children of `context`.
void ParseFragmentInto(Dom* dom, std::int32_t context, std::string_view html);

}  // namespace automation::detail

#endif  // PLATFORM_AUTOMATION_HTML_DOM_H_
