// File: fuzz/fuzz_url_parts.cpp
//
// Fuzz target for UrlDomain() (both roads, every switch), UrlPort() and UrlPath(). Each routine is
// compared with its steps done over the plain reference scans, and the shape of its results is
// checked: the path begins with "/" and is the URL's own tail, the host is a run of the lower-cased
// URL, the host without its port is the front of the host with it, and the label road keeps as
// many dots as its count asks.

#include <cstdint>
#include <optional>

#include "fuzz/fuzz_support.h"
#include "text/text.h"
#include "web/url_parts.h"

namespace {

using fuzz::Require;
using fuzz::Visible;

// The text between the first `opening` and the next `closing`, over the reference scans.
Text Between(std::string_view s, std::string_view opening, std::string_view closing) {
  const int a = fuzz::ReferenceFind(s, opening, 0, false);
  if (a == -1) return {};
  const int from = a + static_cast<int>(opening.size());
  const int b = fuzz::ReferenceFind(s, closing, from, false);
  if (b == -1 || b <= from) return {};
  return Text(s.substr(static_cast<std::size_t>(from) - 1, static_cast<std::size_t>(b - from)));
}

Text SchemeRoadHost(const Text& url, bool root) {
  Text v = ToLowerAscii(url);
  if (v.empty() || v.back() != '/') v += "/";
  if (v.compare(0, 8, "https://") == 0) {
    v = Between(v, "https://", "/");
  } else {
    if (fuzz::ReferenceFind(v, "http://", 0, false) == -1) v = "http://" + v;
    v = Between(v, "http://", "/");
  }
  if (root) {
    const TextList labels = fuzz::ReferenceSplit(v, ".");
    if (labels.size() >= 2) v = labels[labels.size() - 2] + "." + labels.back();
  }
  return v;
}

// The host of the label road before any dot is counted: the markers removed, cut at the first "/".
Text LabelRoadHostText(const Text& url) {
  Text v = ToLowerAscii(url);
  v = fuzz::ReferenceReplace(v, "http://", "", 0, std::nullopt, true);
  v = fuzz::ReferenceReplace(v, "https://", "", 0, std::nullopt, true);
  const int slash = fuzz::ReferenceFind(v, "/", 0, false);
  if (slash != -1) v.resize(static_cast<std::size_t>(slash) - 1);
  return v;
}

Text LabelRoadHost(const Text& url, bool root, int labelCount) {
  const Text v = LabelRoadHostText(url);
  const int length = static_cast<int>(v.size());
  int position = length;
  for (int pass = 0; pass < labelCount && position != -1; ++pass) {
    position = fuzz::ReferenceFindLast(v, ".", position, false);
  }
  const int p2 = fuzz::ReferenceFindLast(v, ".", position, false);
  if (root) return p2 == -1 ? v : v.substr(static_cast<std::size_t>(p2));
  if (p2 == -1) return v;
  const int p3 = fuzz::ReferenceFindLast(v, ".", p2, false);
  return p3 == -1 ? v : v.substr(static_cast<std::size_t>(p3));
}

Text CutPort(const Text& host) {
  const int colon = fuzz::ReferenceFind(host, ":", 0, false);
  return colon == -1 ? host : host.substr(0, static_cast<std::size_t>(colon) - 1);
}

// The dots of `host` in front of its last byte.
int InnerDots(std::string_view host) {
  int dots = 0;
  for (std::size_t i = 0; i + 1 < host.size(); ++i) dots += host[i] == '.' ? 1 : 0;
  return dots;
}

void CheckDomain(const Text& url, bool root, std::optional<int> labelCount) {
  const Text lowered = ToLowerAscii(url);
  const Text withPort = UrlDomain(url, root, /*keepPort=*/true, labelCount);
  const Text host = UrlDomain(url, root, /*keepPort=*/false, labelCount);

  const Text want = labelCount ? LabelRoadHost(url, root, *labelCount) : SchemeRoadHost(url, root);
  Require(withPort == want, "UrlDomain with its port agrees with its steps over reference scans");
  Require(host == CutPort(want), "UrlDomain agrees with its steps over reference scans");
  Require(withPort.compare(0, host.size(), host) == 0,
          "the host without its port is the front of the host with it");

  const bool ascii = fuzz::IsAscii(Visible(url));
  if (!labelCount) {
    Require(lowered.find(withPort) != Text::npos, "the host is a run of the lower-cased URL");
    if (ascii && root) Require(InnerDots(withPort) <= 1, "the root domain keeps two labels");
  }
  if (ascii) {
    Require(host.find(':') == Text::npos, "the host without its port holds no colon");
    for (const char c : withPort) Require(!(c >= 'A' && c <= 'Z'), "the host is lower case");
  }
  if (labelCount && ascii) {
    const Text whole = LabelRoadHostText(url);
    const int dots = InnerDots(whole);
    const int k = *labelCount < 0 ? 0 : *labelCount;
    const long kept = root ? k : static_cast<long>(k) + 1;
    Require(whole.size() >= withPort.size() &&
                whole.compare(whole.size() - withPort.size(), withPort.size(), withPort) == 0,
            "the label road keeps the end of the host");
    Require(InnerDots(withPort) == std::min<long>(dots, kept),
            "the label road keeps as many dots as its count asks, or the whole host");
  }
}

void CheckPortAndPath(const Text& url) {
  const std::string_view u = Visible(url);

  const Text hostAndPort = UrlDomain(url, false, true);
  const int colon = fuzz::ReferenceFindLast(hostAndPort, ":", std::nullopt, false);
  int wantPort = 80;
  if (colon != -1) {
    wantPort = TextToInt(hostAndPort.substr(static_cast<std::size_t>(colon)));
  } else if (u.size() >= 5 && fuzz::StandsAt(u, 0, "https", /*ignoreCase=*/true)) {
    wantPort = 443;
  }
  Require(UrlPort(url) == wantPort, "UrlPort reads the text behind the host's last colon");
  if (colon == -1) {
    Require(UrlPort(url) == 80 || UrlPort(url) == 443, "without a colon the port is 80 or 443");
  }

  const Text path = UrlPath(url);
  Require(!path.empty() && path[0] == '/', "UrlPath begins with /");
  Require(path == "/" || (path.size() <= u.size() && u.substr(u.size() - path.size()) == path),
          "UrlPath is the URL's own tail or /");
  const int hostAt = fuzz::ReferenceFind(u, UrlDomain(url), 1, true);
  const int slash = fuzz::ReferenceFind(u, "/", hostAt, true);
  Require(path == (slash == -1 ? Text("/") : Text(u.substr(static_cast<std::size_t>(slash) - 1))),
          "UrlPath agrees with its steps over reference scans");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // A scheme in front now and then, so that both roads see URLs of every kind.
  static const char* const kFronts[] = {"", "http://", "https://", "HTTP://", "HTTPS://", " "};
  const Text front = kFronts[input.ConsumeIntegralInRange<std::size_t>(0, 5)];
  const Text url = front + input.ConsumeRandomLengthString();
  const std::optional<int> labelCount = fuzz::PickOptionalInt(input, 6);

  for (const bool root : {false, true}) {
    CheckDomain(url, root, std::nullopt);
    CheckDomain(url, root, labelCount ? labelCount : 0);
  }
  CheckPortAndPath(url);
  return 0;
}
