// File: bench/html/html_to_text_bench.cpp
//
// HtmlToText() of a 1 MiB page of mixed markup: prints the time per call and the throughput.

#include <chrono>
#include <cstdio>
#include <string>

#include "web/page_text.h"

namespace {

// About 1 MiB of ordinary page markup: headings, paragraphs with inline markup and character
// references, lists, tables, a script and a style block, comments, preformatted text, GBK text.
Text MixedPage() {
  Text page = "<style>p { color: red }</style><h1>Status</h1>";
  int row = 0;
  while (page.size() < 1024 * 1024) {
    const std::string n = std::to_string(row++);
    page += "<div class=\"item\" id=\"i" + n + "\"><h2>Entry " + n + "</h2>"
            "<p>Some <b>bold</b>, <i>italic</i> and <a href=\"/x?a=1&amp;b=2\">linked</a> text "
            "with &lt;entities&gt; &amp; \xD6\xD0\xCE\xC4 characters,\n   spread   over lines.</p>"
            "<ul><li>first<li>second<li>third</ul>"
            "<table><tr><th>key</th><th>value</th></tr><tr><td>a</td><td>" + n + "</td></tr>"
            "</table><!-- a comment --><script>var s = '<p>' + " + n + ";</script>"
            "<pre>  keep\n    this</pre><br></div>\n";
  }
  return page;
}

}  // namespace

int main() {
  const Text page = MixedPage();
  const double mebibytes = static_cast<double>(page.size()) / (1024.0 * 1024.0);
  Text text = HtmlToText(page);  // warm-up
  constexpr int kRounds = 20;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) text = HtmlToText(page);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRounds;
  std::printf("HtmlToText: %.2f MiB page -> %zu bytes of text\n", mebibytes, text.size());
  std::printf("time per call: %.1f ms, throughput: %.1f MiB/s\n", seconds * 1000.0,
              mebibytes / seconds);
  return 0;
}
