// File: fuzz/fuzz_http_capture.cpp
//
// Fuzz target for what HttpRequest() makes of a response: the raw header text and the body come
// from the input through the recording double of the WinINet functions, and so do the caller's
// cookie text and switches. Checked: the body comes back whole; the raw header text is handed back
// as it came when it fits the 5000-byte buffer and is 5000 spaces when it does not, and then no
// cookie is captured; the captured cookie text holds one item per "Set-Cookie: " line, joined by
// "; "; after a merge both cookie texts are the merged text, with no "=deleted" item and no item
// twice; the handles are closed request first, internet last.

#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tests/platform/inet/inet_double.h"
#include "text/text.h"
#include "web/http_request.h"
#include "web/marker_text.h"

namespace {

using fuzz::Require;
using fuzz::Visible;

// The ";" bytes that begin a character: those that separate items (a ";" behind a lead byte is
// the second byte of a character and separates nothing).
int Separators(const Text& text) { return static_cast<int>(TextFindAll(text, ";").size()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool passCookies = input.ConsumeBool();
  const bool merge = input.ConsumeBool();
  Text cookies = input.ConsumeRandomLengthString(256);
  const std::string body = input.ConsumeRandomLengthString(2048);
  const std::string raw = input.ConsumeRemainingBytesAsString();

  inet_double::InetDouble wininet;
  wininet.rawHeaders = raw;
  wininet.FeedBody(body, 700);

  Text received = "left from before";
  Text rawHeaders;
  const ByteBuffer got =
      HttpRequest("http://example.test/", {.cookies = passCookies ? &cookies : nullptr,
                                           .receivedCookies = &received,
                                           .rawResponseHeaders = &rawHeaders,
                                           .cookieMerge = merge});

  Require(got == ByteBuffer(body.begin(), body.end()), "the body comes back whole");
  const std::size_t n = wininet.calls.size();
  Require(n >= 3 && wininet.calls[n - 3] == "InternetCloseHandle(request)" &&
              wininet.calls[n - 2] == "InternetCloseHandle(connection)" &&
              wininet.calls[n - 1] == "InternetCloseHandle(internet)",
          "the handles close request first, internet last");

  const bool fits = raw.size() + 1 <= 5000;
  if (fits) {
    Require(rawHeaders == Visible(raw), "raw headers that fit come back as they came");
  } else {
    Require(rawHeaders == SpaceText(5000), "raw headers that do not fit leave 5000 spaces");
  }

  if (passCookies && merge) {
    Require(cookies == received, "after a merge both cookie texts are the merged text");
    TextList seen;
    for (const Text& item : TextSplit(received, "; ")) {
      Require(TextRight(item, 8) != "=deleted", "a merged text holds no deleted cookie");
      Require(std::find(seen.begin(), seen.end(), item) == seen.end(),
              "a merged text holds no item twice");
      seen.push_back(item);
    }
    return 0;
  }

  // Without a merge: one item per "Set-Cookie: " line, each free of ";", joined by "; ".
  int lines = 0;
  if (fits) {
    for (const Text& line : TextSplit(rawHeaders, "\r\n")) {
      if (TextLeftOf(line, ": ") == "Set-Cookie") ++lines;
    }
  }
  const int separators = Separators(received);
  if (lines == 0) {
    Require(received.empty(), "no Set-Cookie line, no cookie");
  } else {
    Require(separators == lines - 1, "one item per Set-Cookie line, joined by \"; \"");
  }
  return 0;
}
