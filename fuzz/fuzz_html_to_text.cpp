// File: fuzz/fuzz_html_to_text.cpp
//
// Fuzz target for HtmlToText() on any bytes: it gives a text, never a crash, a hang or a leak;
// the caller's text is left as it was; every line break of the result is CR LF; the result holds
// no NUL; and the same input gives the same text again.

#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "text/text.h"
#include "web/page_text.h"

using fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Text html(reinterpret_cast<const char*>(data), size);
  const Text before = html;
  const Text text = HtmlToText(html);

  Require(html == before, "the caller's text is left as it was");
  Require(text.find('\0') == Text::npos, "the result holds no NUL");
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') Require(i > 0 && text[i - 1] == '\r', "every line break is CR LF");
  }
  Require(HtmlToText(html) == text, "the same input gives the same text");
  return 0;
}
