// File: platform/automation/nesting_limit.cpp
//
// The nesting guard: a tokenizer for tags, comments and raw text, and a model of the tree
// builder's stack of open elements that follows its rules closely enough for the depth it
// reaches: implied end tags, scopes, special elements, the list of formatting elements (whose
// entries can be reopened), tables, select and foreign content. Where the model and the parser
// part, the model keeps elements open longer, so it overstates the depth and never understates
// it by more than the few elements the parser adds on its own.

#include "platform/automation/nesting_limit.h"

#include <gumbo.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace automation::detail {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsTagSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

template <std::size_t N>
bool OneOf(GumboTag tag, const std::array<GumboTag, N>& tags) {
  for (GumboTag t : tags) {
    if (t == tag) return true;
  }
  return false;
}

constexpr std::array kHeadings = {GUMBO_TAG_H1, GUMBO_TAG_H2, GUMBO_TAG_H3,
                                  GUMBO_TAG_H4, GUMBO_TAG_H5, GUMBO_TAG_H6};

// Start tags that close an open p element first.
constexpr std::array kClosesParagraph = {
    GUMBO_TAG_ADDRESS, GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE,   GUMBO_TAG_BLOCKQUOTE,
    GUMBO_TAG_CENTER,  GUMBO_TAG_DETAILS, GUMBO_TAG_DIR,     GUMBO_TAG_DIV,
    GUMBO_TAG_DL,      GUMBO_TAG_FIELDSET, GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,
    GUMBO_TAG_FOOTER,  GUMBO_TAG_HEADER,  GUMBO_TAG_HGROUP,  GUMBO_TAG_MAIN,
    GUMBO_TAG_MENU,    GUMBO_TAG_NAV,     GUMBO_TAG_OL,      GUMBO_TAG_P,
    GUMBO_TAG_SECTION, GUMBO_TAG_SUMMARY, GUMBO_TAG_UL,      GUMBO_TAG_PRE,
    GUMBO_TAG_LISTING};

// End tags that close the element of their name when it is in scope.
constexpr std::array kClosedInScope = {
    GUMBO_TAG_ADDRESS, GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE,   GUMBO_TAG_BLOCKQUOTE,
    GUMBO_TAG_BUTTON,  GUMBO_TAG_CENTER,  GUMBO_TAG_DETAILS, GUMBO_TAG_DIR,
    GUMBO_TAG_DIV,     GUMBO_TAG_DL,      GUMBO_TAG_FIELDSET, GUMBO_TAG_FIGCAPTION,
    GUMBO_TAG_FIGURE,  GUMBO_TAG_FOOTER,  GUMBO_TAG_HEADER,  GUMBO_TAG_HGROUP,
    GUMBO_TAG_LISTING, GUMBO_TAG_MAIN,    GUMBO_TAG_MENU,    GUMBO_TAG_NAV,
    GUMBO_TAG_OL,      GUMBO_TAG_PRE,     GUMBO_TAG_SECTION, GUMBO_TAG_SUMMARY,
    GUMBO_TAG_UL,      GUMBO_TAG_DD,      GUMBO_TAG_DT,      GUMBO_TAG_APPLET,
    GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT};

constexpr std::array kFormatting = {
    GUMBO_TAG_A,     GUMBO_TAG_B,     GUMBO_TAG_BIG,    GUMBO_TAG_CODE,   GUMBO_TAG_EM,
    GUMBO_TAG_FONT,  GUMBO_TAG_I,     GUMBO_TAG_NOBR,   GUMBO_TAG_S,      GUMBO_TAG_SMALL,
    GUMBO_TAG_STRIKE, GUMBO_TAG_STRONG, GUMBO_TAG_TT,   GUMBO_TAG_U};

// Start tags that open no element, or none that stays open.
constexpr std::array kOpensNothing = {
    GUMBO_TAG_AREA,  GUMBO_TAG_BASE,   GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND, GUMBO_TAG_BR,
    GUMBO_TAG_COL,   GUMBO_TAG_EMBED,  GUMBO_TAG_FRAME,    GUMBO_TAG_IMG,     GUMBO_TAG_IMAGE,
    GUMBO_TAG_INPUT, GUMBO_TAG_KEYGEN, GUMBO_TAG_LINK,     GUMBO_TAG_META,    GUMBO_TAG_PARAM,
    GUMBO_TAG_SOURCE, GUMBO_TAG_TRACK, GUMBO_TAG_WBR,      GUMBO_TAG_ISINDEX, GUMBO_TAG_HTML,
    GUMBO_TAG_BODY,  GUMBO_TAG_HEAD,   GUMBO_TAG_FRAMESET, GUMBO_TAG_COLGROUP};

// Elements whose content the tokenizer reads as text up to their end tag (in HTML content).
constexpr std::array kRawText = {GUMBO_TAG_TEXTAREA, GUMBO_TAG_TITLE,   GUMBO_TAG_IFRAME,
                                 GUMBO_TAG_NOEMBED,  GUMBO_TAG_NOFRAMES, GUMBO_TAG_SCRIPT,
                                 GUMBO_TAG_STYLE,    GUMBO_TAG_XMP};

constexpr std::array kSpecial = {
    GUMBO_TAG_ADDRESS, GUMBO_TAG_APPLET,  GUMBO_TAG_AREA,     GUMBO_TAG_ARTICLE,
    GUMBO_TAG_ASIDE,   GUMBO_TAG_BASE,    GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND,
    GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BODY, GUMBO_TAG_BR,       GUMBO_TAG_BUTTON,
    GUMBO_TAG_CAPTION, GUMBO_TAG_CENTER,  GUMBO_TAG_COL,      GUMBO_TAG_COLGROUP,
    GUMBO_TAG_DD,      GUMBO_TAG_DETAILS, GUMBO_TAG_DIR,      GUMBO_TAG_DIV,
    GUMBO_TAG_DL,      GUMBO_TAG_DT,      GUMBO_TAG_EMBED,    GUMBO_TAG_FIELDSET,
    GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE, GUMBO_TAG_FOOTER, GUMBO_TAG_FORM,
    GUMBO_TAG_FRAME,   GUMBO_TAG_FRAMESET, GUMBO_TAG_H1,      GUMBO_TAG_H2,
    GUMBO_TAG_H3,      GUMBO_TAG_H4,      GUMBO_TAG_H5,       GUMBO_TAG_H6,
    GUMBO_TAG_HEAD,    GUMBO_TAG_HEADER,  GUMBO_TAG_HGROUP,   GUMBO_TAG_HR,
    GUMBO_TAG_HTML,    GUMBO_TAG_IFRAME,  GUMBO_TAG_IMG,      GUMBO_TAG_INPUT,
    GUMBO_TAG_ISINDEX, GUMBO_TAG_LI,      GUMBO_TAG_LINK,     GUMBO_TAG_LISTING,
    GUMBO_TAG_MAIN,    GUMBO_TAG_MARQUEE, GUMBO_TAG_MENU,     GUMBO_TAG_MENUITEM,
    GUMBO_TAG_META,    GUMBO_TAG_NAV,     GUMBO_TAG_NOEMBED,  GUMBO_TAG_NOFRAMES,
    GUMBO_TAG_NOSCRIPT, GUMBO_TAG_OBJECT, GUMBO_TAG_OL,       GUMBO_TAG_P,
    GUMBO_TAG_PARAM,   GUMBO_TAG_PLAINTEXT, GUMBO_TAG_PRE,    GUMBO_TAG_SCRIPT,
    GUMBO_TAG_SECTION, GUMBO_TAG_SELECT,  GUMBO_TAG_SOURCE,   GUMBO_TAG_STYLE,
    GUMBO_TAG_SUMMARY, GUMBO_TAG_TABLE,   GUMBO_TAG_TBODY,    GUMBO_TAG_TD,
    GUMBO_TAG_TEMPLATE, GUMBO_TAG_TEXTAREA, GUMBO_TAG_TFOOT,  GUMBO_TAG_TH,
    GUMBO_TAG_THEAD,   GUMBO_TAG_TITLE,   GUMBO_TAG_TR,       GUMBO_TAG_TRACK,
    GUMBO_TAG_UL,      GUMBO_TAG_WBR,     GUMBO_TAG_XMP};

// Foreign elements in which HTML content resumes.
constexpr std::array kIntegrationPoints = {
    GUMBO_TAG_MI,   GUMBO_TAG_MO,            GUMBO_TAG_MN,   GUMBO_TAG_MS,
    GUMBO_TAG_MTEXT, GUMBO_TAG_ANNOTATION_XML, GUMBO_TAG_FOREIGNOBJECT, GUMBO_TAG_DESC,
    GUMBO_TAG_TITLE};

// Start tags that leave foreign content.
constexpr std::array kBreakout = {
    GUMBO_TAG_B,      GUMBO_TAG_BIG,     GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BODY, GUMBO_TAG_BR,
    GUMBO_TAG_CENTER, GUMBO_TAG_CODE,    GUMBO_TAG_DD,     GUMBO_TAG_DIV,    GUMBO_TAG_DL,
    GUMBO_TAG_DT,     GUMBO_TAG_EM,      GUMBO_TAG_EMBED,  GUMBO_TAG_H1,     GUMBO_TAG_H2,
    GUMBO_TAG_H3,     GUMBO_TAG_H4,      GUMBO_TAG_H5,     GUMBO_TAG_H6,     GUMBO_TAG_HEAD,
    GUMBO_TAG_HR,     GUMBO_TAG_I,       GUMBO_TAG_IMG,    GUMBO_TAG_LI,     GUMBO_TAG_LISTING,
    GUMBO_TAG_MENU,   GUMBO_TAG_META,    GUMBO_TAG_NOBR,   GUMBO_TAG_OL,     GUMBO_TAG_P,
    GUMBO_TAG_PRE,    GUMBO_TAG_RUBY,    GUMBO_TAG_S,      GUMBO_TAG_SMALL,  GUMBO_TAG_SPAN,
    GUMBO_TAG_STRONG, GUMBO_TAG_STRIKE,  GUMBO_TAG_SUB,    GUMBO_TAG_SUP,    GUMBO_TAG_TABLE,
    GUMBO_TAG_TT,     GUMBO_TAG_U,       GUMBO_TAG_UL,     GUMBO_TAG_VAR,    GUMBO_TAG_FONT};

enum class Scope { kDefault, kButton, kListItem, kTable, kWhole };

struct TagToken {
  bool isEnd = false;
  bool selfClosing = false;
  std::string name;        // lower case
  std::string attributes;  // as written
  std::size_t end = 0;     // one past the closing ">"
};

// Reads the tag at `pos` ("<" then a letter, or "</" then a letter). Returns false when the input
// ends inside it (the tokenizer then drops the tag).
bool ReadTag(std::string_view html, std::size_t pos, TagToken* tag) {
  std::size_t i = pos + 1;
  if (html[i] == '/') {
    tag->isEnd = true;
    ++i;
  }
  const std::size_t nameStart = i;
  while (i < html.size() && !IsTagSpace(html[i]) && html[i] != '/' && html[i] != '>') ++i;
  tag->name.resize(i - nameStart);
  for (std::size_t k = nameStart; k < i; ++k) tag->name[k - nameStart] = LowerAscii(html[k]);
  const std::size_t attributesStart = i;
  while (i < html.size()) {
    const char c = html[i];
    if (c == '>') {
      tag->attributes.assign(html.substr(attributesStart, i - attributesStart));
      tag->selfClosing = i > attributesStart && html[i - 1] == '/';
      tag->end = i + 1;
      return true;
    }
    if (c == '=') {
      // An attribute value: quoted ones can hold ">".
      ++i;
      while (i < html.size() && IsTagSpace(html[i])) ++i;
      if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
        const std::size_t close = html.find(html[i], i + 1);
        if (close == std::string_view::npos) return false;
        i = close + 1;
      }
      continue;
    }
    ++i;
  }
  return false;
}

struct Open {
  GumboTag tag;
  bool foreign;
  bool integration;  // a foreign element whose content is HTML again
  bool marker;       // put a marker on the list of formatting elements
  int id;
  std::string name;  // for elements gumbo does not know, and foreign ones
};

struct Formatting {
  GumboTag tag;  // GUMBO_TAG_LAST for a marker
  int id;
  std::string attributes;
};

class Model {
 public:
  enum class Verdict { kKeep, kDrop, kKeepRawText, kKeepPlainText };

  Verdict StartTag(const TagToken& token);
  void EndTag(const TagToken& token);
  // Text in the content (not in raw text).
  void Text() { Reconstruct(); }

 private:
  [[nodiscard]] bool InForeign() const {
    return !stack_.empty() && stack_.back().foreign && !stack_.back().integration;
  }
  [[nodiscard]] bool IsHtml(std::size_t i, GumboTag tag) const {
    return !stack_[i].foreign && stack_[i].tag == tag;
  }
  [[nodiscard]] bool IsSpecial(std::size_t i) const {
    return stack_[i].foreign ? stack_[i].integration : OneOf(stack_[i].tag, kSpecial);
  }
  [[nodiscard]] bool IsScopeMarker(std::size_t i, Scope scope) const;
  [[nodiscard]] std::size_t Find(GumboTag tag, Scope scope, std::size_t limit) const;
  [[nodiscard]] std::size_t CloseParagraph(std::size_t limit) const {
    const std::size_t p = Find(GUMBO_TAG_P, Scope::kButton, limit);
    return p == kNone ? limit : p;
  }
  [[nodiscard]] std::size_t IndexOfId(int id) const;
  [[nodiscard]] std::size_t LastFormatting(GumboTag tag) const;

  void PopTo(std::size_t size);
  void Reconstruct();
  Verdict Push(std::size_t base, const TagToken& token, GumboTag tag, bool foreign,
               bool reconstruct = false);
  void AddFormatting(GumboTag tag, const TagToken& token);
  void Adopt(GumboTag tag, const TagToken& token);
  void AnyOtherEndTag(GumboTag tag, const TagToken& token);

  std::vector<Open> stack_;
  std::array<int, GUMBO_TAG_LAST + 1> htmlCounts_{};  // open HTML elements per tag
  std::vector<Formatting> formatting_;
  bool formOpen_ = false;
  int nextId_ = 0;
};

bool Model::IsScopeMarker(std::size_t i, Scope scope) const {
  const Open& open = stack_[i];
  if (open.foreign) return open.integration && scope != Scope::kTable && scope != Scope::kWhole;
  switch (scope) {
    case Scope::kWhole:
      return false;
    case Scope::kTable:
      return open.tag == GUMBO_TAG_HTML || open.tag == GUMBO_TAG_TABLE ||
             open.tag == GUMBO_TAG_TEMPLATE;
    case Scope::kButton:
      if (open.tag == GUMBO_TAG_BUTTON) return true;
      break;
    case Scope::kListItem:
      if (open.tag == GUMBO_TAG_OL || open.tag == GUMBO_TAG_UL) return true;
      break;
    case Scope::kDefault:
      break;
  }
  constexpr std::array kMarkers = {GUMBO_TAG_APPLET, GUMBO_TAG_CAPTION, GUMBO_TAG_HTML,
                                   GUMBO_TAG_TABLE,  GUMBO_TAG_TD,      GUMBO_TAG_TH,
                                   GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT, GUMBO_TAG_TEMPLATE};
  return OneOf(open.tag, kMarkers);
}

// The index of the topmost open HTML element `tag` below `limit` that is in `scope`, or kNone.
std::size_t Model::Find(GumboTag tag, Scope scope, std::size_t limit) const {
  if (htmlCounts_[tag] == 0) return kNone;
  for (std::size_t i = limit; i-- > 0;) {
    if (IsHtml(i, tag)) return i;
    if (IsScopeMarker(i, scope)) return kNone;
  }
  return kNone;
}

// Ids grow from the bottom of the stack to the top, so a binary search finds one.
std::size_t Model::IndexOfId(int id) const {
  std::size_t low = 0;
  std::size_t high = stack_.size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (stack_[middle].id < id) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low < stack_.size() && stack_[low].id == id ? low : kNone;
}

// Reopens the formatting elements of the list that have been closed since the last marker (or
// the last entry still open), as the parser does before text and before most start tags. Their
// copies go on the stack and take their entries' places in the list.
void Model::Reconstruct() {
  std::size_t i = formatting_.size();
  while (i > 0 && formatting_[i - 1].tag != GUMBO_TAG_LAST &&
         IndexOfId(formatting_[i - 1].id) == kNone) {
    --i;
  }
  for (; i < formatting_.size(); ++i) {
    stack_.push_back({formatting_[i].tag, false, false, false, nextId_++, {}});
    ++htmlCounts_[formatting_[i].tag];
    formatting_[i].id = stack_.back().id;
  }
}

// The index in the list of formatting elements of the last entry `tag` after the last marker.
std::size_t Model::LastFormatting(GumboTag tag) const {
  for (std::size_t i = formatting_.size(); i-- > 0;) {
    if (formatting_[i].tag == GUMBO_TAG_LAST) return kNone;
    if (formatting_[i].tag == tag) return i;
  }
  return kNone;
}

// Pops open elements until `size` are left; closing an element that put a marker on the list
// of formatting elements clears the list back to that marker.
void Model::PopTo(std::size_t size) {
  while (stack_.size() > size) {
    const Open& open = stack_.back();
    if (!open.foreign) --htmlCounts_[open.tag];
    if (open.marker) {
      while (!formatting_.empty()) {
        const bool marker = formatting_.back().tag == GUMBO_TAG_LAST;
        formatting_.pop_back();
        if (marker) break;
      }
    }
    stack_.pop_back();
  }
}

// Closes what the start tag implies (the open elements from `base` up) and opens its element,
// unless that would go beyond the limit: then the tag is dropped and nothing changes.
Model::Verdict Model::Push(std::size_t base, const TagToken& token, GumboTag tag, bool foreign,
                           bool reconstruct) {
  // Entries of the list that are closed can be reopened on top: they count as open.
  if (base + 1 + formatting_.size() > static_cast<std::size_t>(kMaxNesting)) {
    return Verdict::kDrop;
  }
  PopTo(base);
  if (reconstruct) Reconstruct();
  Open open{tag, foreign, false, false, nextId_++, {}};
  if (foreign) {
    open.integration = OneOf(tag, kIntegrationPoints);
    open.name = token.name;
  } else {
    if (tag == GUMBO_TAG_UNKNOWN) open.name = token.name;
    constexpr std::array kMarking = {GUMBO_TAG_APPLET, GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT,
                                     GUMBO_TAG_TEMPLATE, GUMBO_TAG_TD, GUMBO_TAG_TH,
                                     GUMBO_TAG_CAPTION};
    open.marker = OneOf(tag, kMarking);
    ++htmlCounts_[tag];
  }
  stack_.push_back(std::move(open));
  if (stack_.back().marker) formatting_.push_back({GUMBO_TAG_LAST, stack_.back().id, {}});
  return Verdict::kKeep;
}

// Adds the element just opened to the list of formatting elements, keeping at most three equal
// entries after the last marker.
void Model::AddFormatting(GumboTag tag, const TagToken& token) {
  int equal = 0;
  std::size_t earliest = kNone;
  for (std::size_t i = formatting_.size(); i-- > 0;) {
    if (formatting_[i].tag == GUMBO_TAG_LAST) break;
    if (formatting_[i].tag == tag && formatting_[i].attributes == token.attributes) {
      ++equal;
      earliest = i;
    }
  }
  if (equal >= 3) formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(earliest));
  formatting_.push_back({tag, stack_.back().id, token.attributes});
}

// The end tag of a formatting element. Without a special element above it, the element and
// everything above it close; with one, the parser moves elements about without making the
// stack deeper, and the model leaves the stack as it is.
void Model::Adopt(GumboTag tag, const TagToken& token) {
  const std::size_t entry = LastFormatting(tag);
  if (entry == kNone) {
    AnyOtherEndTag(tag, token);
    return;
  }
  const std::size_t index = IndexOfId(formatting_[entry].id);
  if (index == kNone) {
    formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(entry));
    return;
  }
  for (std::size_t i = stack_.size(); --i > index;) {
    if (IsScopeMarker(i, Scope::kDefault)) return;  // not in scope: ignored
  }
  for (std::size_t i = index + 1; i < stack_.size(); ++i) {
    if (IsSpecial(i)) return;
  }
  formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(entry));
  PopTo(index);
}

void Model::AnyOtherEndTag(GumboTag tag, const TagToken& token) {
  for (std::size_t i = stack_.size(); i-- > 0;) {
    const Open& open = stack_[i];
    const bool same = !open.foreign && open.tag == tag &&
                      (tag != GUMBO_TAG_UNKNOWN || open.name == token.name);
    if (same) {
      PopTo(i);
      return;
    }
    if (IsSpecial(i)) return;
  }
}

Model::Verdict Model::StartTag(const TagToken& token) {
  const GumboTag tag =
      gumbo_tagn_enum(token.name.data(), static_cast<unsigned>(token.name.size()));
  if (InForeign()) {
    const bool breakout = OneOf(tag, kBreakout) &&
                          (tag != GUMBO_TAG_FONT ||
                           token.attributes.find("color") != std::string::npos ||
                           token.attributes.find("face") != std::string::npos ||
                           token.attributes.find("size") != std::string::npos);
    if (!breakout) {
      if (token.selfClosing) return Verdict::kKeep;  // opened and closed at once
      return Push(stack_.size(), token, tag, true);
    }
    std::size_t html = stack_.size();
    while (html > 0 && stack_[html - 1].foreign && !stack_[html - 1].integration) --html;
    PopTo(html);
  }

  const std::size_t size = stack_.size();
  if (htmlCounts_[GUMBO_TAG_SELECT] > 0) {
    // In a select, only these start tags count; the parser ignores the others.
    const std::size_t select = Find(GUMBO_TAG_SELECT, Scope::kWhole, size);
    switch (tag) {
      case GUMBO_TAG_OPTION:
      case GUMBO_TAG_OPTGROUP:
      case GUMBO_TAG_SCRIPT:
      case GUMBO_TAG_TEMPLATE:
        break;
      case GUMBO_TAG_SELECT:
        PopTo(select);
        return Verdict::kKeep;
      case GUMBO_TAG_INPUT:
      case GUMBO_TAG_KEYGEN:
      case GUMBO_TAG_TEXTAREA:
        PopTo(select);
        break;
      default:
        return Verdict::kKeep;
    }
  }

  if (OneOf(tag, kOpensNothing)) {
    constexpr std::array kInline = {GUMBO_TAG_AREA,  GUMBO_TAG_BR,    GUMBO_TAG_EMBED,
                                    GUMBO_TAG_IMG,   GUMBO_TAG_IMAGE, GUMBO_TAG_INPUT,
                                    GUMBO_TAG_KEYGEN, GUMBO_TAG_WBR};
    if (OneOf(tag, kInline)) Reconstruct();
    return Verdict::kKeep;
  }
  if (tag == GUMBO_TAG_HR) {
    PopTo(CloseParagraph(size));
    return Verdict::kKeep;
  }
  if (OneOf(tag, kRawText)) {
    if (tag == GUMBO_TAG_XMP) {
      PopTo(CloseParagraph(size));
      Reconstruct();
    }
    return Verdict::kKeepRawText;
  }
  if (OneOf(tag, kClosesParagraph)) return Push(CloseParagraph(size), token, tag, false);
  if (OneOf(tag, kHeadings)) {
    std::size_t base = CloseParagraph(size);
    if (base > 0 && !stack_[base - 1].foreign && OneOf(stack_[base - 1].tag, kHeadings)) --base;
    return Push(base, token, tag, false);
  }

  switch (tag) {
    case GUMBO_TAG_FORM: {
      if (formOpen_) return Verdict::kKeep;  // a form in a form is ignored
      const Verdict verdict = Push(CloseParagraph(size), token, tag, false);
      if (verdict == Verdict::kKeep) formOpen_ = true;
      return verdict;
    }
    case GUMBO_TAG_LI:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DT: {
      std::size_t base = size;
      for (std::size_t i = size; i-- > 0;) {
        const bool item = tag == GUMBO_TAG_LI ? IsHtml(i, GUMBO_TAG_LI)
                                              : IsHtml(i, GUMBO_TAG_DD) || IsHtml(i, GUMBO_TAG_DT);
        if (item) {
          base = i;
          break;
        }
        if (IsSpecial(i) && !IsHtml(i, GUMBO_TAG_ADDRESS) && !IsHtml(i, GUMBO_TAG_DIV) &&
            !IsHtml(i, GUMBO_TAG_P)) {
          break;
        }
      }
      return Push(CloseParagraph(base), token, tag, false);
    }
    case GUMBO_TAG_PLAINTEXT: {
      const Verdict verdict = Push(CloseParagraph(size), token, tag, false);
      return verdict == Verdict::kKeep ? Verdict::kKeepPlainText : verdict;
    }
    case GUMBO_TAG_BUTTON: {
      const std::size_t button = Find(GUMBO_TAG_BUTTON, Scope::kDefault, size);
      return Push(button == kNone ? size : button, token, tag, false);
    }
    case GUMBO_TAG_A:
    case GUMBO_TAG_NOBR: {
      // An open a (or nobr in scope) is closed first, as its end tag would close it.
      std::size_t base = size;
      const std::size_t entry = LastFormatting(tag);
      if (entry != kNone) {
        const std::size_t index = IndexOfId(formatting_[entry].id);
        bool special = false;
        for (std::size_t i = index == kNone ? size : index + 1; i < size; ++i) {
          special = special || IsSpecial(i);
        }
        if (index != kNone && !special) base = index;
      }
      const Verdict verdict = Push(base, token, tag, false, true);
      if (verdict == Verdict::kKeep) {
        const std::size_t stale = LastFormatting(tag);
        if (stale != kNone && formatting_[stale].id != stack_.back().id) {
          formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(stale));
        }
        AddFormatting(tag, token);
      }
      return verdict;
    }
    case GUMBO_TAG_TABLE: {
      const Open* top = stack_.empty() ? nullptr : &stack_.back();
      const bool inTable =
          top != nullptr && !top->foreign &&
          (top->tag == GUMBO_TAG_TABLE || top->tag == GUMBO_TAG_TBODY ||
           top->tag == GUMBO_TAG_THEAD || top->tag == GUMBO_TAG_TFOOT || top->tag == GUMBO_TAG_TR);
      if (inTable) {
        const std::size_t table = Find(GUMBO_TAG_TABLE, Scope::kTable, size);
        return Push(table == kNone ? size : table, token, tag, false);
      }
      return Push(CloseParagraph(size), token, tag, false);
    }
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH: {
      // Outside a table these are ignored; inside one, what is open above the table (the
      // section, the row) closes first.
      if (htmlCounts_[GUMBO_TAG_TABLE] == 0) return Verdict::kKeep;
      std::size_t base = kNone;
      for (std::size_t i = size; i-- > 0 && base == kNone;) {
        if (stack_[i].foreign) continue;
        const GumboTag t = stack_[i].tag;
        if (t == GUMBO_TAG_TABLE || t == GUMBO_TAG_TEMPLATE || t == GUMBO_TAG_HTML) {
          base = i + 1;
        } else if ((tag == GUMBO_TAG_TR || tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) &&
                   (t == GUMBO_TAG_TBODY || t == GUMBO_TAG_THEAD || t == GUMBO_TAG_TFOOT)) {
          base = i + 1;
        } else if ((tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) && t == GUMBO_TAG_TR) {
          base = i + 1;
        }
      }
      return Push(base == kNone ? size : base, token, tag, false);
    }
    case GUMBO_TAG_OPTION:
      return Push(size > 0 && IsHtml(size - 1, GUMBO_TAG_OPTION) ? size - 1 : size, token, tag,
                  false, true);
    case GUMBO_TAG_OPTGROUP: {
      std::size_t base = size;
      if (base > 0 && IsHtml(base - 1, GUMBO_TAG_OPTION)) --base;
      if (base > 0 && IsHtml(base - 1, GUMBO_TAG_OPTGROUP)) --base;
      return Push(base, token, tag, false, true);
    }
    case GUMBO_TAG_RB:
    case GUMBO_TAG_RTC:
    case GUMBO_TAG_RP:
    case GUMBO_TAG_RT: {
      std::size_t base = size;
      if (htmlCounts_[GUMBO_TAG_RUBY] > 0) {
        const bool keepRtc = tag == GUMBO_TAG_RP || tag == GUMBO_TAG_RT;
        while (base > 0 && !stack_[base - 1].foreign &&
               (stack_[base - 1].tag == GUMBO_TAG_RB || stack_[base - 1].tag == GUMBO_TAG_RP ||
                stack_[base - 1].tag == GUMBO_TAG_RT ||
                (!keepRtc && stack_[base - 1].tag == GUMBO_TAG_RTC))) {
          --base;
        }
      }
      return Push(base, token, tag, false);
    }
    case GUMBO_TAG_MATH:
    case GUMBO_TAG_SVG:
      if (token.selfClosing) {
        Reconstruct();
        return Verdict::kKeep;
      }
      return Push(size, token, tag, true, true);
    default:
      break;
  }

  const Verdict verdict = Push(size, token, tag, false, true);
  if (verdict == Verdict::kKeep && OneOf(tag, kFormatting)) AddFormatting(tag, token);
  return verdict;
}

void Model::EndTag(const TagToken& token) {
  const GumboTag tag =
      gumbo_tagn_enum(token.name.data(), static_cast<unsigned>(token.name.size()));
  if (InForeign()) {
    if (tag == GUMBO_TAG_BR || tag == GUMBO_TAG_P) {
      std::size_t html = stack_.size();
      while (html > 0 && stack_[html - 1].foreign && !stack_[html - 1].integration) --html;
      PopTo(html);
    } else {
      for (std::size_t i = stack_.size(); i-- > 0;) {
        if (!stack_[i].foreign) break;  // the HTML rules below decide
        if (stack_[i].name == token.name) {
          PopTo(i);
          return;
        }
      }
    }
  }

  const std::size_t size = stack_.size();
  if (OneOf(tag, kClosedInScope)) {
    const std::size_t index = Find(tag, Scope::kDefault, size);
    if (index != kNone) PopTo(index);
    return;
  }
  if (OneOf(tag, kHeadings)) {
    for (std::size_t i = size; i-- > 0;) {
      if (!stack_[i].foreign && OneOf(stack_[i].tag, kHeadings)) {
        PopTo(i);
        return;
      }
      if (IsScopeMarker(i, Scope::kDefault)) return;
    }
    return;
  }
  if (OneOf(tag, kFormatting)) {
    Adopt(tag, token);
    return;
  }
  switch (tag) {
    case GUMBO_TAG_BODY:
    case GUMBO_TAG_HTML:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_COLGROUP:
      return;
    case GUMBO_TAG_FORM: {
      formOpen_ = false;
      const std::size_t form = Find(GUMBO_TAG_FORM, Scope::kDefault, size);
      if (form != kNone) {
        --htmlCounts_[GUMBO_TAG_FORM];
        stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(form));
      }
      return;
    }
    case GUMBO_TAG_P: {
      const std::size_t p = Find(GUMBO_TAG_P, Scope::kButton, size);
      if (p != kNone) PopTo(p);
      return;
    }
    case GUMBO_TAG_LI: {
      const std::size_t li = Find(GUMBO_TAG_LI, Scope::kListItem, size);
      if (li != kNone) PopTo(li);
      return;
    }
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH: {
      const std::size_t index = Find(tag, Scope::kTable, size);
      if (index != kNone) PopTo(index);
      return;
    }
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_TEMPLATE: {
      const std::size_t index = Find(tag, Scope::kWhole, size);
      if (index != kNone) PopTo(index);
      return;
    }
    case GUMBO_TAG_OPTION:
      if (size > 0 && IsHtml(size - 1, GUMBO_TAG_OPTION)) PopTo(size - 1);
      return;
    case GUMBO_TAG_OPTGROUP: {
      std::size_t base = size;
      if (base > 1 && IsHtml(base - 1, GUMBO_TAG_OPTION) && IsHtml(base - 2, GUMBO_TAG_OPTGROUP)) {
        --base;
      }
      if (base > 0 && IsHtml(base - 1, GUMBO_TAG_OPTGROUP)) PopTo(base - 1);
      return;
    }
    default:
      AnyOtherEndTag(tag, token);
      return;
  }
}

// The end of the raw text that begins at `from` for the element `name`: the position of its end
// tag, or the end of the input.
std::size_t RawTextEnd(std::string_view html, std::size_t from, const std::string& name) {
  for (std::size_t i = html.find("</", from); i != std::string_view::npos;
       i = html.find("</", i + 2)) {
    const std::size_t after = i + 2 + name.size();
    if (after > html.size()) break;
    bool same = true;
    for (std::size_t k = 0; k < name.size() && same; ++k) {
      same = LowerAscii(html[i + 2 + k]) == name[k];
    }
    if (same && (after == html.size() || IsTagSpace(html[after]) || html[after] == '/' ||
                 html[after] == '>')) {
      return i;
    }
  }
  return html.size();
}

}  // namespace

std::string LimitNesting(std::string_view html) {
  std::string out;
  out.reserve(html.size());
  Model model;
  TagToken token;
  std::size_t copied = 0;  // html[0, copied) has been dealt with
  std::size_t pos = 0;     // where the next markup or text begins
  while (pos < html.size()) {
    const std::size_t open = html.find('<', pos);
    if (open != pos) {
      model.Text();
      if (open == std::string_view::npos) break;
      pos = open;
    }
    if (pos + 1 >= html.size()) break;
    const char next = html[pos + 1];
    if (html.compare(pos, 4, "<!--") == 0) {
      std::size_t end = std::string_view::npos;
      if (html.compare(pos + 4, 1, ">") == 0) {
        end = pos + 5;
      } else if (html.compare(pos + 4, 2, "->") == 0) {
        end = pos + 6;
      } else {
        // The comment ends at the first "-->" or "--!>".
        for (std::size_t dashes = html.find("--", pos + 4); dashes != std::string_view::npos;
             dashes = html.find("--", dashes + 1)) {
          if (html.compare(dashes + 2, 1, ">") == 0) {
            end = dashes + 3;
            break;
          }
          if (html.compare(dashes + 2, 2, "!>") == 0) {
            end = dashes + 4;
            break;
          }
        }
      }
      if (end == std::string_view::npos) break;
      pos = end;
    } else if (next == '!' || next == '?' ||
               (next == '/' && pos + 2 < html.size() && !IsAsciiAlpha(html[pos + 2]))) {
      const std::size_t end =
          html.compare(pos, 9, "<![CDATA[") == 0 ? html.find("]]>", pos) : html.find('>', pos);
      if (end == std::string_view::npos) break;
      pos = end + 1;
    } else if (IsAsciiAlpha(next) ||
               (next == '/' && pos + 2 < html.size() && IsAsciiAlpha(html[pos + 2]))) {
      token = TagToken{};
      if (!ReadTag(html, pos, &token)) break;
      if (token.isEnd) {
        model.EndTag(token);
        pos = token.end;
        continue;
      }
      const Model::Verdict verdict = model.StartTag(token);
      if (verdict == Model::Verdict::kDrop) {
        out.append(html.substr(copied, pos - copied));
        copied = token.end;
      }
      pos = token.end;
      if (verdict == Model::Verdict::kKeepPlainText) break;
      if (verdict == Model::Verdict::kKeepRawText) pos = RawTextEnd(html, pos, token.name);
    } else {
      model.Text();  // a "<" that begins no markup is text
      ++pos;
    }
  }
  out.append(html.substr(copied));
  return out;
}

}  // namespace automation::detail
