// File: platform/automation/rendered_text.cpp
//
// The rendered text collection: a walk over the tree without recursion that gathers strings and
// required line break counts, with the white-space collapsing of normal flow done on the way.

#include "platform/automation/rendered_text.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace automation::detail {
namespace {

// How an element takes part in the text.
enum class Display {
  kNone,         // not rendered: no text at all
  kInline,       // its content flows in the line
  kAtomic,       // a replaced inline box: no text, but content of the line
  kInlineBlock,  // a box of its own within the line (button, textarea, ...)
  kBlock,        // block-level: a required line break before and after
  kParagraph,    // p: two required line breaks before and after
  kTable,        // block-level, and the rows below it are separated by line breaks
  kRow,          // a table row
  kCell,         // a table cell: its own block, cells of a row separated by tabs
  kBreak,        // br
  kSelect,       // select: an inline box that holds only its options
};

bool IsElement(const Node& node, GumboTag tag) {
  return node.kind == Node::Kind::kElement && node.space == GUMBO_NAMESPACE_HTML &&
         node.tag == tag;
}

Display HtmlDisplay(const Dom& dom, const Node& node) {
  if ((node.flags & kHasHidden) != 0) return Display::kNone;
  switch (node.tag) {
    case GUMBO_TAG_HEAD: case GUMBO_TAG_TITLE: case GUMBO_TAG_BASE: case GUMBO_TAG_LINK:
    case GUMBO_TAG_META: case GUMBO_TAG_STYLE: case GUMBO_TAG_SCRIPT: case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_NOEMBED: case GUMBO_TAG_NOFRAMES: case GUMBO_TAG_AREA: case GUMBO_TAG_PARAM:
    case GUMBO_TAG_DATALIST: case GUMBO_TAG_RP: case GUMBO_TAG_BASEFONT: case GUMBO_TAG_COL:
    case GUMBO_TAG_COLGROUP: case GUMBO_TAG_SOURCE: case GUMBO_TAG_TRACK:
      return Display::kNone;
    case GUMBO_TAG_P:
      return Display::kParagraph;
    case GUMBO_TAG_HTML: case GUMBO_TAG_BODY: case GUMBO_TAG_ADDRESS: case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_CENTER: case GUMBO_TAG_DIV: case GUMBO_TAG_FIGURE: case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_FOOTER: case GUMBO_TAG_FORM: case GUMBO_TAG_HEADER: case GUMBO_TAG_HR:
    case GUMBO_TAG_LEGEND: case GUMBO_TAG_LISTING: case GUMBO_TAG_MAIN: case GUMBO_TAG_PLAINTEXT:
    case GUMBO_TAG_PRE: case GUMBO_TAG_XMP: case GUMBO_TAG_DIR: case GUMBO_TAG_DD:
    case GUMBO_TAG_DL: case GUMBO_TAG_DT: case GUMBO_TAG_MENU: case GUMBO_TAG_OL:
    case GUMBO_TAG_UL: case GUMBO_TAG_LI: case GUMBO_TAG_FIELDSET: case GUMBO_TAG_DETAILS:
    case GUMBO_TAG_SUMMARY: case GUMBO_TAG_ARTICLE: case GUMBO_TAG_ASIDE: case GUMBO_TAG_H1:
    case GUMBO_TAG_H2: case GUMBO_TAG_H3: case GUMBO_TAG_H4: case GUMBO_TAG_H5:
    case GUMBO_TAG_H6: case GUMBO_TAG_HGROUP: case GUMBO_TAG_NAV: case GUMBO_TAG_SECTION:
    case GUMBO_TAG_CAPTION: case GUMBO_TAG_OPTGROUP: case GUMBO_TAG_OPTION:
    case GUMBO_TAG_FRAMESET: case GUMBO_TAG_FRAME:
      return Display::kBlock;
    case GUMBO_TAG_TABLE:
      return Display::kTable;
    case GUMBO_TAG_TR:
      return Display::kRow;
    case GUMBO_TAG_TD: case GUMBO_TAG_TH:
      return Display::kCell;
    case GUMBO_TAG_BR:
      return Display::kBreak;
    case GUMBO_TAG_SELECT:
      return Display::kSelect;
    case GUMBO_TAG_IMG: case GUMBO_TAG_IMAGE: case GUMBO_TAG_INPUT: case GUMBO_TAG_VIDEO:
    case GUMBO_TAG_AUDIO: case GUMBO_TAG_IFRAME: case GUMBO_TAG_EMBED: case GUMBO_TAG_CANVAS:
    case GUMBO_TAG_METER: case GUMBO_TAG_PROGRESS: case GUMBO_TAG_KEYGEN:
      return Display::kAtomic;
    case GUMBO_TAG_BUTTON: case GUMBO_TAG_TEXTAREA: case GUMBO_TAG_MARQUEE:
      return Display::kInlineBlock;
    case GUMBO_TAG_UNKNOWN: {
      const std::string_view name = dom.StringOf(node);
      if (name == "dialog") return (node.flags & kHasOpen) != 0 ? Display::kBlock : Display::kNone;
      if (name == "search") return Display::kBlock;
      return Display::kInline;
    }
    default:
      return Display::kInline;
  }
}

// SVG elements whose content is never drawn as text.
bool IsSvgTextless(std::string_view name, GumboTag tag) {
  if (tag == GUMBO_TAG_TITLE || tag == GUMBO_TAG_DESC || tag == GUMBO_TAG_SCRIPT ||
      tag == GUMBO_TAG_STYLE) {
    return true;
  }
  for (std::string_view textless : {"metadata", "defs", "symbol", "clippath", "mask",
                                    "pattern", "lineargradient", "radialgradient", "filter",
                                    "marker"}) {
    if (name == textless) return true;
  }
  return false;
}

// The strings and required line break counts of the collection, with white space collapsed
// on the way.
class Collector {
 public:
  // Text of a text node; `preserve` for white-space: pre.
  void Text(std::string_view text, bool preserve) {
    for (const char c : text) {
      const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
      if (!preserve && space) {
        pendingSpace_ = true;
        continue;
      }
      if (preserve && c == '\n') {
        LineEnd();
        Literal("\n");
        continue;
      }
      FlushSpace();
      Append(preserve && c == '\r' ? ' ' : c);
      lineHasContent_ = true;
    }
  }

  // A box of the line that holds no text of its own (an image, an inline-block's outside).
  void AtomicContent() {
    FlushSpace();
    lineHasContent_ = true;
  }

  // The end of a line: spaces that collapse there go.
  void LineEnd() {
    pendingSpace_ = false;
    lineHasContent_ = false;
  }

  void RequiredBreaks(int count) {
    LineEnd();
    if (!items_.empty() && items_.back().breaks > 0) {
      items_.back().breaks = std::max(items_.back().breaks, count);
    } else {
      items_.push_back({{}, count});
    }
  }

  // A string that is not subject to white-space collapsing: a tab or a line feed.
  void Literal(std::string_view text) {
    for (const char c : text) Append(c);
  }

  // Joins the items: no required breaks at either end, each run of them as line feeds, and
  // every line feed as CR LF.
  std::string Result() const {
    std::size_t first = 0;
    std::size_t last = items_.size();
    while (first < last && items_[first].breaks > 0) ++first;
    while (last > first && items_[last - 1].breaks > 0) --last;
    std::string joined;
    for (std::size_t i = first; i < last; ++i) {
      if (items_[i].breaks > 0) {
        joined.append(static_cast<std::size_t>(items_[i].breaks), '\n');
      } else {
        joined += items_[i].text;
      }
    }
    std::string result;
    result.reserve(joined.size() + joined.size() / 16);
    for (const char c : joined) {
      if (c == '\n') result += '\r';
      result += c;
    }
    return result;
  }

 private:
  struct Item {
    std::string text;
    int breaks = 0;  // above 0: a required line break count
  };

  void FlushSpace() {
    if (pendingSpace_ && lineHasContent_) Append(' ');
    pendingSpace_ = false;
  }

  void Append(char c) {
    if (items_.empty() || items_.back().breaks > 0) items_.push_back({});
    items_.back().text += c;
  }

  std::vector<Item> items_;
  bool pendingSpace_ = false;
  bool lineHasContent_ = false;
};

enum class Svg : std::uint8_t { kOutside, kNoText, kText };

struct Frame {
  std::int32_t node;
  bool leaving;      // the element's content is done
  bool preserve;     // white-space: pre
  Svg svg;
  Display display;   // of the element being left
};

// All the text of the descendants of `element`, in tree order.
std::string DescendantText(const Dom& dom, std::int32_t element) {
  std::string text;
  std::int32_t node = dom.nodes[element].firstChild;
  while (node != kNoNode) {
    const Node& current = dom.nodes[node];
    if (current.kind == Node::Kind::kText) text += dom.StringOf(current);
    if (current.firstChild != kNoNode) {
      node = current.firstChild;
      continue;
    }
    while (node != kNoNode && node != element && dom.nodes[node].next == kNoNode) {
      node = dom.nodes[node].parent;
    }
    if (node == kNoNode || node == element) break;
    node = dom.nodes[node].next;
  }
  return text;
}

bool IsBeingRendered(const Dom& dom, std::int32_t element) {
  for (std::int32_t node = element; node != kNoNode; node = dom.nodes[node].parent) {
    const Node& current = dom.nodes[node];
    if (current.kind == Node::Kind::kDocument) return true;
    if (current.space == GUMBO_NAMESPACE_HTML && HtmlDisplay(dom, current) == Display::kNone) {
      return false;
    }
    const Node* parent = current.parent == kNoNode ? nullptr : &dom.nodes[current.parent];
    if (parent != nullptr && IsElement(*parent, GUMBO_TAG_DETAILS) &&
        (parent->flags & kHasOpen) == 0 && !IsElement(current, GUMBO_TAG_SUMMARY)) {
      return false;
    }
  }
  return false;  // not in a document
}

}  // namespace

std::string RenderedText(const Dom& dom, std::int32_t element) {
  if (!IsBeingRendered(dom, element)) return DescendantText(dom, element);

  Collector out;
  std::vector<int> rowsSeen;   // per open table: rows so far
  std::vector<int> cellsSeen;  // per open row: cells so far
  std::vector<Frame> stack;

  const auto pushChildren = [&dom, &stack](std::int32_t parent, bool preserve, Svg svg,
                                           Display display) {
    const Node& node = dom.nodes[parent];
    const bool closedDetails =
        IsElement(node, GUMBO_TAG_DETAILS) && (node.flags & kHasOpen) == 0;
    bool summaryTaken = false;
    std::int32_t firstSummary = kNoNode;
    if (closedDetails) {
      for (std::int32_t c = node.firstChild; c != kNoNode && !summaryTaken; c = dom.nodes[c].next) {
        if (IsElement(dom.nodes[c], GUMBO_TAG_SUMMARY)) {
          firstSummary = c;
          summaryTaken = true;
        }
      }
    }
    for (std::int32_t c = node.lastChild; c != kNoNode; c = dom.nodes[c].previous) {
      const Node& child = dom.nodes[c];
      if (closedDetails && c != firstSummary) continue;
      if (display == Display::kSelect && !IsElement(child, GUMBO_TAG_OPTION) &&
          !IsElement(child, GUMBO_TAG_OPTGROUP)) {
        continue;
      }
      if (IsElement(node, GUMBO_TAG_OPTGROUP) && node.parent != kNoNode &&
          IsElement(dom.nodes[node.parent], GUMBO_TAG_SELECT) &&
          !IsElement(child, GUMBO_TAG_OPTION)) {
        continue;
      }
      stack.push_back({c, false, preserve, svg, Display::kInline});
    }
  };

  pushChildren(element, false, Svg::kOutside, Display::kBlock);
  while (!stack.empty()) {
    const Frame frame = stack.back();
    stack.pop_back();
    const Node& node = dom.nodes[frame.node];

    if (frame.leaving) {
      switch (frame.display) {
        case Display::kBreak:
          out.LineEnd();
          out.Literal("\n");
          break;
        case Display::kCell:
          out.LineEnd();
          if (!cellsSeen.empty()) ++cellsSeen.back();
          break;
        case Display::kRow:
          if (!cellsSeen.empty()) cellsSeen.pop_back();
          if (!rowsSeen.empty()) ++rowsSeen.back();
          break;
        case Display::kParagraph:
          out.RequiredBreaks(2);
          break;
        case Display::kTable:
          rowsSeen.pop_back();
          out.RequiredBreaks(1);
          break;
        case Display::kBlock:
          out.RequiredBreaks(1);
          break;
        case Display::kInlineBlock:
          out.LineEnd();
          out.AtomicContent();
          break;
        default:
          break;
      }
      continue;
    }

    if (node.kind == Node::Kind::kText) {
      if (frame.svg != Svg::kNoText) out.Text(dom.StringOf(node), frame.preserve);
      continue;
    }
    if (node.kind != Node::Kind::kElement) continue;

    // Foreign content: MathML flows like inline content; SVG shows only its text elements.
    Svg svg = frame.svg;
    Display display = Display::kInline;
    if (node.space == GUMBO_NAMESPACE_SVG) {
      const std::string_view name = dom.StringOf(node);
      if (IsSvgTextless(name, node.tag)) continue;
      if (name == "text") {
        svg = Svg::kText;
      } else if (node.tag == GUMBO_TAG_SVG && svg == Svg::kOutside) {
        svg = Svg::kNoText;
        display = Display::kInlineBlock;
      }
      if (node.tag == GUMBO_TAG_FOREIGNOBJECT) svg = Svg::kOutside;
    } else if (node.space == GUMBO_NAMESPACE_HTML) {
      display = HtmlDisplay(dom, node);
      if (svg == Svg::kNoText) svg = Svg::kOutside;  // HTML inside SVG (foreignObject)
    }

    bool preserve = frame.preserve;
    switch (display) {
      case Display::kNone:
        continue;
      case Display::kAtomic:
        out.AtomicContent();
        continue;
      case Display::kBreak:
        break;
      case Display::kParagraph:
        out.RequiredBreaks(2);
        break;
      case Display::kBlock:
        out.RequiredBreaks(1);
        break;
      case Display::kTable:
        out.RequiredBreaks(1);
        rowsSeen.push_back(0);
        break;
      case Display::kRow:
        if (!rowsSeen.empty() && rowsSeen.back() > 0) {
          out.LineEnd();
          out.Literal("\n");
        }
        cellsSeen.push_back(0);
        break;
      case Display::kCell:
        out.LineEnd();
        if (!cellsSeen.empty() && cellsSeen.back() > 0) out.Literal("\t");
        break;
      case Display::kInlineBlock:
        out.AtomicContent();  // the box itself, in the line outside
        out.LineEnd();        // its content: a line of its own
        break;
      case Display::kInline:
      case Display::kSelect:
        break;
    }
    if (node.space == GUMBO_NAMESPACE_HTML &&
        (node.tag == GUMBO_TAG_PRE || node.tag == GUMBO_TAG_LISTING ||
         node.tag == GUMBO_TAG_XMP || node.tag == GUMBO_TAG_PLAINTEXT ||
         node.tag == GUMBO_TAG_TEXTAREA)) {
      preserve = true;
    }
    stack.push_back({frame.node, true, preserve, svg, display});
    pushChildren(frame.node, preserve, svg, display);
  }
  return out.Result();
}

}  // namespace automation::detail
