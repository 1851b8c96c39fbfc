// File: tests/platform/automation/html_document_test.cpp
//
// Tests of the HTML document object through the object operations: its members, what each
// write and close does to the tree, and input that is deep, large or not HTML at all.

#include "platform/automation/html_document.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "platform/automation/automation.h"
#include "platform/automation/nesting_limit.h"

namespace {

using automation::ObjectRef;

constexpr const char* kHtmlDocument = "{25336920-03F9-11CF-8FD0-00AA00686F13}";

ObjectRef NewDocument() {
  ObjectRef document;
  automation::CreateObject(&document, kHtmlDocument);
  return document;
}

Text BodyText(const ObjectRef& document) {
  return automation::ReadTextProperty(automation::CallObject(document, "body"), "outerText");
}

// The text of `html` set as the inner HTML of a fresh document's body.
Text FragmentText(const Text& html) {
  ObjectRef document = NewDocument();
  automation::CallMethod(document, "write", {"<body></body>"});
  automation::WriteProperty(automation::CallObject(document, "body"), "innerHTML", html);
  return BodyText(document);
}

TEST(HtmlDocument, WriteParsesWhatWasWrittenSinceOpening) {
  ObjectRef document = NewDocument();
  EXPECT_FALSE(automation::CallObject(document, "body").Empty());  // the empty document
  EXPECT_EQ(BodyText(document), "");

  automation::CallMethod(document, "write", {"<p>one"});
  EXPECT_EQ(BodyText(document), "one");
  // Writes add up until the document is closed; several texts in one call are joined.
  automation::CallMethod(document, "write", {" two", "</p><p>three"});
  EXPECT_EQ(BodyText(document), "one two\r\n\r\nthree");
  automation::CallMethod(document, "close");
  EXPECT_EQ(BodyText(document), "one two\r\n\r\nthree");
  // After close, a write opens a new document.
  automation::CallMethod(document, "write", {"four"});
  EXPECT_EQ(BodyText(document), "four");
}

TEST(HtmlDocument, InnerHtmlReplacesTheChildrenAndCloseKeepsThem) {
  ObjectRef document = NewDocument();
  automation::CallMethod(document, "write", {"<HTML><BODY><div>old</div></BODY></HTML>"});
  ObjectRef body = automation::CallObject(document, "body");
  automation::WriteProperty(body, "innerHTML", "<b>new</b> text");
  automation::Release(&body);
  automation::CallMethod(document, "close");
  EXPECT_EQ(BodyText(document), "new text");

  // The fragment is parsed in the body's context: table parts outside a table are dropped, and
  // document-level tags add nothing.
  EXPECT_EQ(FragmentText("<tr><td>cell</td></tr>"), "cell");
  EXPECT_EQ(FragmentText("<html><head><title>t</title></head><body>x</body></html>"), "x");
  EXPECT_EQ(FragmentText(""), "");
}

TEST(HtmlDocument, ABodyOfAnEarlierWriteKeepsItsOwnTree) {
  ObjectRef document = NewDocument();
  automation::CallMethod(document, "write", {"first"});
  ObjectRef old = automation::CallObject(document, "body");
  automation::CallMethod(document, "close");
  automation::CallMethod(document, "write", {"second"});
  EXPECT_EQ(automation::ReadTextProperty(old, "outerText"), "first");
  automation::Release(&document);  // the body outlives the document
  EXPECT_EQ(automation::ReadTextProperty(old, "outerText"), "first");
}

TEST(HtmlDocument, MembersAnswerOnlyToTheirKinds) {
  ObjectRef document = NewDocument();
  automation::CallMethod(document, "write", {"x"});
  ObjectRef body = automation::CallObject(document, "body");
  // outerText cannot be written, innerHTML cannot be read, write is not the body's.
  automation::WriteProperty(body, "outerText", "changed");
  EXPECT_EQ(automation::ReadTextProperty(body, "outerText"), "x");
  EXPECT_EQ(automation::ReadTextProperty(body, "innerHTML"), "");
  automation::CallMethod(body, "write", {"y"});
  EXPECT_EQ(automation::ReadTextProperty(body, "outerText"), "x");
  // The document has no text of its own, and body is not an object method of the body.
  EXPECT_EQ(automation::ReadTextProperty(document, "outerText"), "");
  EXPECT_TRUE(automation::CallObject(body, "body").Empty());
  // Names ignore ASCII case, as member names do.
  EXPECT_EQ(automation::ReadTextProperty(automation::CallObject(document, "BODY"), "OUTERTEXT"),
            "x");
}

// Whether `text` is `expected` with nothing around it but line breaks and tabs. (Beyond the
// nesting limit, start tags go, and what is left can, say, make rows of one table.)
bool IsOnly(const Text& text, const Text& expected) {
  const std::size_t at = text.find(expected);
  if (at == Text::npos) return false;
  const Text rest = text.substr(0, at) + text.substr(at + expected.size());
  return rest.find_first_not_of("\r\n\t") == Text::npos;
}

// Nesting far beyond anything the parser is allowed to see: no stack runs out (ASan's larger
// frames included), and the text is all there.
TEST(HtmlDocument, DeepNestingKeepsItsText) {
  const struct {
    const char* what;
    std::string open;
    std::string close;
    Text text;
  } cases[] = {
      {"div", "<div>", "</div>", "x"},
      {"span", "<span>", "</span>", "x"},
      {"b", "<b>", "</b>", "x"},
      {"table cell", "<table><tr><td>", "</td></tr></table>", "x"},
      {"list", "<ul><li>", "</li></ul>", "x"},
      {"svg", "<svg><g>", "</g></svg>", ""},  // SVG shows no text outside its text elements
  };
  constexpr int kDepth = 100000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string html;
    for (int i = 0; i < kDepth; ++i) html += c.open;
    html += "x";
    for (int i = 0; i < kDepth; ++i) html += c.close;
    const Text text = FragmentText(html);
    EXPECT_TRUE(IsOnly(text, c.text)) << text.size() << " bytes: " << text.substr(0, 40);
  }
}

TEST(NestingLimit, LeavesOrdinaryMarkupAlone) {
  const std::string samples[] = {
      "",
      "plain text",
      "<p>a<p>b<ul><li>c<li>d</ul><table><tr><td>1<td>2<tr><td>3</table>",
      "<!-- <div><div> --><script>if (a<b) document.write('<div>')</script>",
      "<b><i>x</b></i><a href='>'>link</a><select><option>o<option>p</select>",
      "<svg><path/><g><rect/></g></svg><math><mi>x</mi></math>",
  };
  for (const std::string& html : samples) {
    SCOPED_TRACE(html);
    EXPECT_EQ(automation::detail::LimitNesting(html), html);
  }
  // Nesting up to a depth well below the limit passes unchanged, also many siblings.
  std::string nested;
  for (int i = 0; i < automation::detail::kMaxNesting - 20; ++i) nested += "<div>a";
  EXPECT_EQ(automation::detail::LimitNesting(nested), nested);
  std::string siblings;
  for (int i = 0; i < 5000; ++i) siblings += "<p>x<li>y<td>z<b>w</b><a>v";
  EXPECT_EQ(automation::detail::LimitNesting(siblings), siblings);
}

TEST(NestingLimit, DropsOnlyTheStartTagsBeyondTheLimit) {
  std::string html;
  for (int i = 0; i < 2000; ++i) html += "<div class=\"x>\">" + std::to_string(i % 10);
  const std::string limited = automation::detail::LimitNesting(html);
  EXPECT_LT(limited.size(), html.size());
  std::string digits;
  for (char c : limited) {
    if (c >= '0' && c <= '9') digits += c;
  }
  std::string expected;
  for (int i = 0; i < 2000; ++i) expected += static_cast<char>('0' + i % 10);
  EXPECT_EQ(digits, expected);  // every bit of text stays
  // The elements that stay open are bounded.
  int opened = 0;
  for (std::size_t at = limited.find("<div"); at != std::string::npos;
       at = limited.find("<div", at + 1)) {
    ++opened;
  }
  EXPECT_LE(opened, automation::detail::kMaxNesting);
}

// Markup built to make the parser slow or deep in other ways than plain nesting; each must
// give a text. (They once took minutes or hours at this size.)
TEST(HtmlDocument, HostileRepetitionsFinish) {
  const std::string units[] = {
      "<div>",         "<p><b a=1><b a=2><b a=3></p>x",
      "<b><div></b>",  "<span><div></span>",
      "<a>",           "<table>",
      "<select><div>", "<b x>y<p>z",
      "<font color=1><svg><p>", "<object><marquee><button>",
      "<li><dd><h1>",  "<table><td><table><td>",
  };
  for (const std::string& unit : units) {
    SCOPED_TRACE(unit);
    std::string html;
    while (html.size() < 256 * 1024) html += unit;
    const Text text = FragmentText(html);
    EXPECT_LE(text.size(), 4 * html.size());
  }
}

// Random bytes and random bits of markup: every one gives a text and nothing crashes.
TEST(HtmlDocument, AnyBytesGiveAText) {
  const std::string bits[] = {
      "<",      ">",     "</",     "<div>",   "</div>", "<p>",     "<table>", "<td>",
      "<tr>",   "<!--",  "-->",    "<![CDATA[", "]]>",  "<script>", "</script>", "<svg>",
      "<math>", "&",     "&amp;",  "&#",      "&#x",    ";",       "\"",      "'",
      "=",      " ",     "\n",     "<b>",     "</b>",   "<a href=", "<select>", "<option>",
      "<pre>",  "<textarea>", "<template>", "</template>", "<br/>", "<plaintext>",
      "\xD6\xD0", "\x81", "\xFF", "<frameset>", "<noscript>", "<title>", "&bogus;", "<?x>",
  };
  std::mt19937 random(20240611);
  for (int round = 0; round < 300; ++round) {
    std::string html;
    const int length = static_cast<int>(random() % 400);
    for (int i = 0; i < length; ++i) {
      if (random() % 4 == 0) {
        html += static_cast<char>(1 + random() % 255);
      } else {
        html += bits[random() % std::size(bits)];
      }
    }
    SCOPED_TRACE(html);
    EXPECT_NO_THROW((void)FragmentText(html));
  }
}

}  // namespace
