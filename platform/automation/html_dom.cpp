// File: platform/automation/html_dom.cpp
//
// The node tree and its filling from gumbo's output.
//
// gumbo frees its output with a recursive walk that overflows the stack on deeply nested input,
// so its memory comes from a GumboHeap that tracks every block and frees what is left in one
// loop; gumbo_destroy_output() is never called. gumbo also spends time in proportion to the
// depth of its open elements on every start tag, so the input first passes LimitNesting().

#include "platform/automation/html_dom.h"

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <utility>

#include "platform/automation/nesting_limit.h"

namespace automation::detail {
namespace {

// GumboHeap
// An allocator for gumbo that links every live block into a list, so that the whole output can be
// freed without walking gumbo's tree.
class GumboHeap {
 public:
  GumboHeap() { head_.previous = head_.next = &head_; }
  GumboHeap(const GumboHeap&) = delete;
  GumboHeap& operator=(const GumboHeap&) = delete;
  ~GumboHeap() {
    for (Block* block = head_.next; block != &head_;) {
      Block* next = block->next;
      std::free(block);
      block = next;
    }
  }

  static void* Allocate(void* heap, std::size_t size) {
    auto* self = static_cast<GumboHeap*>(heap);
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
    if (block == nullptr) std::abort();  // gumbo cannot handle a failed allocation
    block->previous = &self->head_;
    block->next = self->head_.next;
    self->head_.next->previous = block;
    self->head_.next = block;
    return block + 1;
  }

  static void Free(void* /*heap*/, void* pointer) {
    if (pointer == nullptr) return;
    Block* block = static_cast<Block*>(pointer) - 1;
    block->previous->next = block->next;
    block->next->previous = block->previous;
    std::free(block);
  }

 private:
  struct alignas(alignof(std::max_align_t)) Block {
    Block* previous;
    Block* next;
  };
  Block head_{};
};

// Parses `html` with gumbo (as a fragment when `context` is not GUMBO_TAG_LAST) and hands the
// output to `use` before the heap goes.
template <typename Use>
void WithGumboOutput(std::string_view html, GumboTag context, GumboNamespaceEnum space, Use use) {
  const std::string limited = LimitNesting(html);
  GumboHeap heap;
  GumboOptions options = kGumboDefaultOptions;
  options.allocator = &GumboHeap::Allocate;
  options.deallocator = &GumboHeap::Free;
  options.userdata = &heap;
  options.max_errors = 0;  // the errors are of no use here; do not keep them
  options.fragment_context = context;
  options.fragment_namespace = space;
  GumboOutput* output = gumbo_parse_with_options(&options, limited.data(), limited.size());
  use(*output);
}

// The lower-case name of an element gumbo does not know, from the tag as written ("<name ...>").
std::string LowerName(const GumboElement& element) {
  const GumboStringPiece& written = element.original_tag;
  std::string name;
  if (written.data == nullptr || written.length < 2 || written.data[0] != '<') return name;
  for (std::size_t i = 1; i < written.length; ++i) {
    const char c = written.data[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '/' || c == '>') break;
    name += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return name;
}

std::uint8_t FlagsOf(const GumboElement& element) {
  std::uint8_t flags = 0;
  if (gumbo_get_attribute(&element.attributes, "hidden") != nullptr) flags |= kHasHidden;
  if (gumbo_get_attribute(&element.attributes, "open") != nullptr) flags |= kHasOpen;
  return flags;
}

// Stores `text` in the dom's strings and points `node` at it; an over-long tree drops it.
void SetString(Dom* dom, Node* node, std::string_view text) {
  if (dom->strings.size() + text.size() > std::numeric_limits<std::uint32_t>::max()) return;
  node->stringStart = static_cast<std::uint32_t>(dom->strings.size());
  node->stringLength = static_cast<std::uint32_t>(text.size());
  dom->strings.append(text);
}

// Copies the children of gumbo's `from` under `to`, depth first, without recursion. Comments,
// processing instructions and the contents of templates are left out.
void CopyChildren(const GumboNode& from, Dom* dom, std::int32_t to) {
  struct Pending {
    const GumboNode* node;
    std::int32_t parent;
  };
  std::vector<Pending> pending;
  const auto pushChildren = [&pending](const GumboVector& children, std::int32_t parent) {
    for (unsigned i = children.length; i-- > 0;) {
      pending.push_back({static_cast<const GumboNode*>(children.data[i]), parent});
    }
  };
  const GumboVector& top =
      from.type == GUMBO_NODE_DOCUMENT ? from.v.document.children : from.v.element.children;

  // Count first, so that the node vector grows once.
  std::size_t count = 0;
  std::vector<const GumboVector*> lists = {&top};
  while (!lists.empty()) {
    const GumboVector* list = lists.back();
    lists.pop_back();
    count += list->length;
    for (unsigned i = 0; i < list->length; ++i) {
      const auto* child = static_cast<const GumboNode*>(list->data[i]);
      if (child->type == GUMBO_NODE_ELEMENT) lists.push_back(&child->v.element.children);
    }
  }
  dom->nodes.reserve(dom->nodes.size() + count);

  pushChildren(top, to);
  while (!pending.empty()) {
    const Pending item = pending.back();
    pending.pop_back();
    const GumboNode& source = *item.node;
    Node node;
    switch (source.type) {
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: {
        const GumboElement& element = source.v.element;
        node.kind = Node::Kind::kElement;
        node.tag = element.tag;
        node.space = element.tag_namespace;
        node.flags = FlagsOf(element);
        if (element.tag == GUMBO_TAG_UNKNOWN) SetString(dom, &node, LowerName(element));
        const std::int32_t index = dom->AppendChild(item.parent, node);
        if (source.type == GUMBO_NODE_ELEMENT) pushChildren(element.children, index);
        break;
      }
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_CDATA:
      case GUMBO_NODE_WHITESPACE: {
        node.kind = Node::Kind::kText;
        SetString(dom, &node, source.v.text.text);
        dom->AppendChild(item.parent, node);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace

Dom::Dom() {
  Node document;
  document.kind = Node::Kind::kDocument;
  nodes.push_back(document);
}

std::int32_t Dom::AppendChild(std::int32_t parent, Node node) {
  const auto index = static_cast<std::int32_t>(nodes.size());
  node.parent = parent;
  node.previous = nodes[parent].lastChild;
  node.next = kNoNode;
  node.firstChild = node.lastChild = kNoNode;
  if (node.previous != kNoNode) {
    nodes[node.previous].next = index;
  } else {
    nodes[parent].firstChild = index;
  }
  nodes[parent].lastChild = index;
  nodes.push_back(node);
  return index;
}

void Dom::RemoveChildren(std::int32_t parent) {
  for (std::int32_t child = nodes[parent].firstChild; child != kNoNode;) {
    const std::int32_t next = nodes[child].next;
    nodes[child].parent = nodes[child].previous = nodes[child].next = kNoNode;
    child = next;
  }
  nodes[parent].firstChild = nodes[parent].lastChild = kNoNode;
}

std::int32_t Dom::Body() const {
  for (std::int32_t html = nodes[0].firstChild; html != kNoNode; html = nodes[html].next) {
    if (nodes[html].kind != Node::Kind::kElement || nodes[html].tag != GUMBO_TAG_HTML) continue;
    for (std::int32_t child = nodes[html].firstChild; child != kNoNode;
         child = nodes[child].next) {
      const Node& node = nodes[child];
      if (node.kind == Node::Kind::kElement && node.space == GUMBO_NAMESPACE_HTML &&
          (node.tag == GUMBO_TAG_BODY || node.tag == GUMBO_TAG_FRAMESET)) {
        return child;
      }
    }
  }
  return kNoNode;
}

Dom ParseDocument(std::string_view html) {
  Dom dom;
  WithGumboOutput(html, GUMBO_TAG_LAST, GUMBO_NAMESPACE_HTML,
                  [&dom](const GumboOutput& output) { CopyChildren(*output.document, &dom, 0); });
  return dom;
}

void ParseFragmentInto(Dom* dom, std::int32_t context, std::string_view html) {
  const Node& element = dom->nodes[context];
  WithGumboOutput(html, element.tag, element.space, [dom, context](const GumboOutput& output) {
    // A fragment's nodes are the children of the html element gumbo puts at its root.
    CopyChildren(*output.root, dom, context);
  });
}

}  // namespace automation::detail
