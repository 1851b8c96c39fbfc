// File: tests/web/page_text_wine_test.cpp
//
// HtmlToText() where the system has no HTML document class, as under Wine: every object
// operation fails, and the result is the empty text, with nothing raised. OLE is initialised by
// the test main (tests/platform/automation/ole_test_main.cpp).

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/automation/automation.h"
#include "web/page_text.h"

namespace {

using namespace std::string_literals;

constexpr const char* kHtmlDocumentClass = "{25336920-03F9-11CF-8FD0-00AA00686F13}";

bool DocumentClassIsMissing() {
  automation::ObjectRef document;
  automation::CreateObject(&document, kHtmlDocumentClass);
  return document.Empty();
}

TEST(HtmlToText, GivesEmptyWhenTheDocumentClassIsMissing) {
  if (!DocumentClassIsMissing()) {
    GTEST_SKIP() << "this system has the HTML document class";
  }
  const struct {
    const char* what;
    Text html;
  } cases[] = {
      {"empty", ""},
      {"plain text", "hello"},
      {"markup", "<p>one</p><div>two<br>three</div>"},
      {"GBK text", "<p>\xD6\xD0\xCE\xC4</p>"},
      {"a NUL inside", "a\0<p>b</p>"s},
      {"not HTML at all", "\xFF\xFE\x00\x01<<<>>>&&&;"s},
      {"a large fragment", std::string(1 << 20, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Text variable = c.html;
    Text text = "not touched";
    EXPECT_NO_THROW(text = HtmlToText(variable));
    EXPECT_EQ(text, "");
    EXPECT_EQ(variable, c.html);  // the caller's variable is left alone
  }
}

TEST(HtmlToText, GivesEmptyOnAThreadWithoutCom) {
  Text text = "not touched";
  std::thread worker([&text] { text = HtmlToText("<p>text</p>"); });
  worker.join();
  EXPECT_EQ(text, "");
}

}  // namespace
