// File: platform/automation/html_document.cpp
//
// The HTML document object and the element objects it hands out.

#include "platform/automation/html_document.h"

#include <memory>
#include <string>
#include <utility>

#include "platform/automation/html_dom.h"
#include "platform/automation/rendered_text.h"
#include "platform/codepage/codepage.h"

namespace automation {
namespace {

using detail::Dom;

// The text arguments of a call, joined; false when one of them is not a text.
bool JoinTexts(const std::vector<Value>& args, std::u16string* joined) {
  for (const Value& arg : args) {
    const auto* text = std::get_if<std::u16string>(&arg);
    if (text == nullptr) return false;
    *joined += *text;
  }
  return true;
}

// ElementObject
// One element of a document's tree. It shares the tree, so it stays usable after the document
// has moved on to a new tree or has gone.
class ElementObject final : public Object {
 public:
  ElementObject(std::shared_ptr<Dom> dom, std::int32_t node) : dom_(std::move(dom)), node_(node) {}

  std::optional<int> FindMember(std::u16string_view name, MemberKind kind) const override {
    if (NameEquals(name, u"innerHTML") && kind == MemberKind::kPropertyPut) return kInnerHtml;
    if (NameEquals(name, u"outerText") && kind == MemberKind::kPropertyGet) return kOuterText;
    return std::nullopt;
  }

  bool Invoke(int id, MemberKind /*kind*/, const std::vector<Value>& args,
              Value* result) override {
    *result = std::monostate{};
    switch (id) {
      case kInnerHtml: {
        if (args.size() != 1) return false;
        const auto* html = std::get_if<std::u16string>(&args[0]);
        if (html == nullptr) return false;
        dom_->RemoveChildren(node_);
        detail::ParseFragmentInto(dom_.get(), node_, codepage::Utf16ToUtf8(*html));
        return true;
      }
      case kOuterText:
        if (!args.empty()) return false;
        *result = codepage::Utf8ToUtf16(detail::RenderedText(*dom_, node_));
        return true;
      default:
        return false;
    }
  }

 private:
  enum Member { kInnerHtml = 1, kOuterText };
  std::shared_ptr<Dom> dom_;
  std::int32_t node_;
};

// HtmlDocumentObject
// A document that is written as a whole: each write parses everything written since the
// document was opened; close ends the writing, and the next write starts a new document.
class HtmlDocumentObject final : public Object {
 public:
  HtmlDocumentObject() : dom_(std::make_shared<Dom>(detail::ParseDocument({}))) {}

  std::optional<int> FindMember(std::u16string_view name, MemberKind kind) const override {
    if (NameEquals(name, u"write") && kind == MemberKind::kMethod) return kWrite;
    if (NameEquals(name, u"close") && kind == MemberKind::kMethod) return kClose;
    if (NameEquals(name, u"body") && kind == MemberKind::kPropertyGet) return kBody;
    return std::nullopt;
  }

  bool Invoke(int id, MemberKind /*kind*/, const std::vector<Value>& args,
              Value* result) override {
    *result = std::monostate{};
    switch (id) {
      case kWrite: {
        std::u16string text;
        if (!JoinTexts(args, &text)) return false;
        if (!open_) {
          written_.clear();
          open_ = true;
        }
        written_ += codepage::Utf16ToUtf8(text);
        dom_ = std::make_shared<Dom>(detail::ParseDocument(written_));
        return true;
      }
      case kClose:
        if (!args.empty()) return false;
        open_ = false;
        written_.clear();
        return true;
      case kBody: {
        if (!args.empty()) return false;
        const std::int32_t body = dom_->Body();
        if (body != detail::kNoNode) *result = ObjectRef(new ElementObject(dom_, body));
        return true;
      }
      default:
        return false;
    }
  }

 private:
  enum Member { kWrite = 1, kClose, kBody };
  std::shared_ptr<Dom> dom_;
  std::string written_;  // UTF-8, since the document was opened
  bool open_ = false;
};

}  // namespace

ObjectRef NewHtmlDocument() { return ObjectRef(new HtmlDocumentObject()); }

}  // namespace automation
