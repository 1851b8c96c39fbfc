// File: bench/html/html_to_text_bench.cpp
//
// HtmlToText() of pages of mixed markup of 1 and 8 MiB: prints the time per call and the
// throughput for each, and the ratio of the 8 MiB throughput to the 1 MiB one (near 1 when the
// cost grows linearly with the page).

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

#include "web/page_text.h"

namespace {

// About `size` bytes of ordinary page markup: headings, paragraphs with inline markup and character
// references, lists, tables, a script and a style block, comments, preformatted text, GBK text.
Text MixedPage(std::size_t size) {
  Text page = "<style>p { color: red }</style><h1>Status</h1>";
  int row = 0;
  while (page.size() < size) {
    const std::string n = std::to_string(row++);
    page += "<div class=\"item\" id=\"i" + n + "\"><h2>Entry " + n +
            "</h2>"
            "<p>Some <b>bold</b>, <i>italic</i> and <a href=\"/x?a=1&amp;b=2\">linked</a> text "
            "with &lt;entities&gt; &amp; \xD6\xD0\xCE\xC4 characters,\n   spread   over lines.</p>"
            "<ul><li>first<li>second<li>third</ul>"
            "<table><tr><th>key</th><th>value</th></tr><tr><td>a</td><td>" +
            n +
            "</td></tr>"
            "</table><!-- a comment --><script>var s = '<p>' + " +
            n +
            ";</script>"
            "<pre>  keep\n    this</pre><br></div>\n";
  }
  return page;
}

// Times HtmlToText() of a page of about `size` bytes (one untimed call first) and returns its
// throughput in MiB/s.
double Measure(std::size_t size, int rounds) {
  const Text page = MixedPage(size);
  const double mebibytes = static_cast<double>(page.size()) / (1024.0 * 1024.0);
  Text text = HtmlToText(page);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) text = HtmlToText(page);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
  std::printf("HtmlToText: %.2f MiB page -> %zu bytes of text: %.1f ms per call, %.1f MiB/s\n",
              mebibytes, text.size(), seconds * 1000.0, mebibytes / seconds);
  return mebibytes / seconds;
}

}  // namespace

int main() {
  const double small = Measure(std::size_t{1} << 20, 20);
  const double large = Measure(std::size_t{8} << 20, 3);
  std::printf("throughput ratio, 8 MiB over 1 MiB: %.2f\n", large / small);
  return 0;
}
