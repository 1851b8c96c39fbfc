// File: tests/web/page_text_test.cpp
//
// Tests of HtmlToText() (the rendered-text rules, what crosses the code page, failures) and of
// FetchPageText() against a real nginx on loopback.

#include "web/page_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/automation/automation.h"
#include "tests/integration/support/servers.h"

namespace {

using namespace std::string_literals;

constexpr const char* kHtmlDocumentClass = "{25336920-03F9-11CF-8FD0-00AA00686F13}";

// Each expectation follows the HTML standard's innerText steps with the default rendering:
// required line break counts merged to their largest and dropped at both ends, "\n" strings
// from br, table rows and preserved text kept, white space collapsed per line. Line breaks come
// back as CR LF.
TEST(HtmlToText, RendersTextAsTheDefaultStylesheetLaysItOut) {
  const struct {
    const char* html;
    const char* text;
  } cases[] = {
      // White space collapses within a line, across inline elements, and goes at line ends.
      {"", ""},
      {"hello", "hello"},
      {"  a \t\n b  ", "a b"},
      {"a<b> b </b> c", "a b c"},
      {"<span> a </span><span> b </span>", "a b"},
      {"a&#32;&#32;b", "a b"},
      {"a\xA1\xA1\xA1\xA1" "b", "a\xA1\xA1\xA1\xA1" "b"},  // full-width spaces are not collapsed
      // Block-level elements: one required line break on each side.
      {"<div>a</div><div>b</div>", "a\r\nb"},
      {"a<div>b</div>c", "a\r\nb\r\nc"},
      {"<div><div>a</div></div><div>b</div>", "a\r\nb"},
      {"<div> </div><div>b</div>", "b"},
      {"<h1>Title</h1>text", "Title\r\ntext"},
      {"<span>a<div>b</div>c</span>", "a\r\nb\r\nc"},
      // Paragraphs: two.
      {"<p>one</p><p>two</p>", "one\r\n\r\ntwo"},
      {"<p>a</p><div>b</div>", "a\r\n\r\nb"},
      {"x<p>y</p>z", "x\r\n\r\ny\r\n\r\nz"},
      {"<p>a<p>b", "a\r\n\r\nb"},
      {"<p></p><p></p>x", "x"},
      // br: a line feed string, which is not dropped at the ends.
      {"a<br>b", "a\r\nb"},
      {"a <br> b", "a\r\nb"},
      {"a<br><br>b", "a\r\n\r\nb"},
      {"<br>a", "\r\na"},
      {"a<br>", "a\r\n"},
      {"<div>a<br></div><div>b</div>", "a\r\n\r\nb"},
      // Tables: cells separated by tabs, rows by line feeds, the table a block.
      {"<table><tr><td>1</td><td>2</td></tr><tr><td>3</td><td>4</td></tr></table>",
       "1\t2\r\n3\t4"},
      {"<table><tr><th>h</th><td> x </td></tr></table>", "h\tx"},
      {"a<table><tr><td>1</td></tr></table>b", "a\r\n1\r\nb"},
      {"<table><caption>cap</caption><tr><td>1</td></tr></table>", "cap\r\n1"},
      {"<table><thead><tr><td>h</td></tr></thead><tbody><tr><td>b</td></tr></tbody></table>",
       "h\r\nb"},
      {"<table><tr><td>1<td hidden>2<td>3</table>", "1\t3"},
      {"<table><tr><td></td><td>x</td></tr></table>", "\tx"},
      {"<table><tr><td><div>a</div></td><td>b</td></tr></table>", "a\r\n\tb"},
      // Lists: each item a block; no markers.
      {"<ul><li>x</li><li>y</li></ul>", "x\r\ny"},
      {"<ol><li>one<li>two</ol>after", "one\r\ntwo\r\nafter"},
      {"<dl><dt>t<dd>d</dl>", "t\r\nd"},
      // Preserved white space.
      {"<pre>  a\n  b</pre>", "  a\r\n  b"},
      {"<pre>\nx</pre>", "x"},
      {"<pre>a\n</pre>b", "a\r\n\r\nb"},
      {"<listing> x  y </listing>", " x  y "},
      {"<textarea> t\n  u </textarea>", " t\r\n  u "},
      {"<pre><b> a </b></pre>", " a "},
      {"x<xmp><b>  y</b></xmp>", "x\r\n<b>  y</b>"},
      // Elements that are not rendered.
      {"<script>x</script><style>y</style>z", "z"},
      {"<div hidden>h</div>v", "v"},
      {"<title>t</title>x", "x"},
      {"<template><p>t</p></template>x", "x"},
      {"<noscript>ns</noscript>", "ns"},  // no scripting here
      {"<details><summary>s</summary>body</details>", "s"},
      {"<details open><summary>s</summary>body</details>", "s\r\nbody"},
      {"<dialog>d</dialog>x", "x"},
      {"<dialog open>d</dialog>x", "d\r\nx"},
      // Form controls and replaced elements.
      {"<select><option>a<option>b</select>", "a\r\nb"},
      {"x<select><option>a</option></select>y", "x\r\na\r\ny"},
      {"a<img src=x alt=alt>b", "ab"},
      {"a <img> b", "a  b"},
      {"<input value=v>x", "x"},
      {"<button> go </button>!", "go!"},
      // Character references.
      {"&amp;&lt;&gt;&quot;&#39;", "&<>\"'"},
      {"&#x4E2D;&#25991;", "\xD6\xD0\xCE\xC4"},
      {"&bogus; &amp", "&bogus; &"},
      {"&#0;", "?"},     // U+FFFD
      {"&copy;", "?"},   // not in GBK
      {"a&nbsp;&nbsp;b", "a??b"},  // no-break spaces do not collapse, and GBK has none
      // Chinese text.
      {"\xD6\xD0\xCE\xC4", "\xD6\xD0\xCE\xC4"},
      {"<p>\xC4\xE3\xBA\xC3</p><p>\xCA\xC0\xBD\xE7</p>",
       "\xC4\xE3\xBA\xC3\r\n\r\n\xCA\xC0\xBD\xE7"},
      {"\xD6\xD0\n\xCE\xC4", "\xD6\xD0 \xCE\xC4"},
      {"<td>\xB1\xED</td>", "\xB1\xED"},
      // Malformed HTML.
      {"<p>a</div>b", "ab"},
      {"<b>unclosed", "unclosed"},
      {"</p>x", "x"},
      {"a<b>b<i>c</b>d</i>e", "abcde"},
      {"<table>x<tr><td>y</table>", "x\r\ny"},
      {"<<<>>>", "<<<>>>"},
      {"a < b", "a < b"},
      {"<div", ""},
      {"<!-- c -->x<!-- unclosed", "x"},
      {"\x81", "?"},  // a lone GBK lead byte
      {"a\xFF" "b", "a?b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(HtmlToText(c.html), c.text);
  }
}

TEST(HtmlToText, LeavesTheCallersTextAlone) {
  const Text html = "<p>one</p>\xD6\xD0";
  Text variable = html;
  EXPECT_EQ(HtmlToText(variable), "one\r\n\r\n\xD6\xD0");
  EXPECT_EQ(variable, html);
  // A text ends at its first NUL.
  EXPECT_EQ(HtmlToText("a\0<p>b</p>"s), "a");
}

TEST(HtmlToText, GivesEmptyWhenTheDocumentClassIsMissing) {
  automation::ClassFactory factory = automation::SetClassFactory(kHtmlDocumentClass, nullptr);
  ASSERT_TRUE(factory);
  EXPECT_EQ(HtmlToText("<p>text</p>"), "");
  // A class whose objects lack the members gives empty too.
  automation::SetClassFactory(kHtmlDocumentClass, [] { return automation::ObjectRef(); });
  EXPECT_EQ(HtmlToText("<p>text</p>"), "");
  automation::SetClassFactory(kHtmlDocumentClass, factory);
  EXPECT_EQ(HtmlToText("<p>text</p>"), "text");
}

TEST(HtmlToText, TakesALargeFragment) {
  std::string html;
  int paragraphs = 0;
  while (html.size() < 10 * 1024 * 1024) {
    html += "<div class=\"row\"><p>Item <b>" + std::to_string(paragraphs) +
            "</b> &amp; more \xD6\xD0\xCE\xC4</p><table><tr><td>a</td><td>b</td></tr></table>"
            "<ul><li>one<li>two</ul><script>var x = '<p>';</script></div>\n";
    ++paragraphs;
  }
  const Text text = HtmlToText(html);
  EXPECT_EQ(text.rfind("Item 0 & more \xD6\xD0\xCE\xC4\r\n\r\na\tb\r\none\r\ntwo\r\n", 0), 0U);
  EXPECT_NE(text.find("Item " + std::to_string(paragraphs - 1) + " &"), Text::npos);
}

// FetchPageText() against nginx: the body up to its first zero byte, whatever the status.
class FetchPageTextServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new testing_servers::NginxServer(testing_servers::StandardLocations());
    const std::string root = server_->root();
    testing_servers::WriteFile(root + "/zero.bin", "ab\0cd"s);
    testing_servers::WriteFile(root + "/leading-zero.bin", "\0abc"s);
    testing_servers::WriteFile(root + "/utf8.html", "<p>\xE4\xB8\xAD\xE6\x96\x87</p>");
    testing_servers::WriteFile(root + "/empty.html", "");
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(server_->started()) << server_->ErrorLog(); }

  static testing_servers::NginxServer* server_;
};

testing_servers::NginxServer* FetchPageTextServer::server_ = nullptr;

TEST_F(FetchPageTextServer, ReturnsTheBodyUpToItsFirstZeroByte) {
  const struct {
    const char* path;
    Text text;
  } cases[] = {
      {"/hello", "hello"},
      {"/zero.bin", "ab"},
      {"/leading-zero.bin", ""},
      {"/utf8.html", "<p>\xE4\xB8\xAD\xE6\x96\x87</p>"},  // UTF-8 bytes as they came
      {"/empty.html", ""},
      {"/missing", "not here"},  // a 404 gives its body
      {"/broken", "broken"},     // so does a 500
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FetchPageText(server_->Url(c.path)), c.text);
  }
}

TEST_F(FetchPageTextServer, LeavesTheUrlAloneAndSendsAPlainGet) {
  const Text url = server_->Url("/headers");
  Text variable = url;
  const Text wire = FetchPageText(variable);
  EXPECT_EQ(variable, url);
  EXPECT_EQ(wire.rfind("GET /headers HTTP/1.1\r\n", 0), 0U) << wire;
  EXPECT_NE(wire.find("\r\nReferer: " + url + "\r\n"), Text::npos) << wire;
  EXPECT_EQ(wire.find("\r\nCookie:"), Text::npos) << wire;
}

TEST(FetchPageText, GivesEmptyWhenNothingListens) {
  const int port = testing_servers::FreePort();
  EXPECT_EQ(FetchPageText("http://127.0.0.1:" + std::to_string(port) + "/"), "");
  EXPECT_EQ(FetchPageText(""), "");
}

}  // namespace
