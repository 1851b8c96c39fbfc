// File: web/url_parts.cpp
//
// The URL routines, built on the text primitives and TextBetween().

#include "web/url_parts.h"

#include <vector>

#include "web/marker_text.h"

namespace {

const Text kHttp = "http://";
const Text kHttps = "https://";

// The host as the request routine reads it: the text behind the scheme marker up to the next "/".
Text HostBySchemeMarker(Text v, bool root) {
  if (TextRight(v, 1) != "/") {
    v += "/";
  }
  if (TextLeft(v, TextLength(kHttps)) == kHttps) {
    v = TextBetween(v, kHttps, "/");
  } else {
    if (TextFind(v, kHttp) == -1) {
      v = kHttp + v;
    }
    v = TextBetween(v, kHttp, "/");
  }

  if (root) {
    const TextList labels = TextSplit(v, ".");
    const std::size_t n = labels.size();
    if (n >= 2) {
      v = labels[n - 2] + "." + labels[n - 1];
    }
  }
  return v;
}

// The host with its labels counted from the end: `labelCount` further dots are passed over.
Text HostByLabelCount(Text v, bool root, int labelCount) {
  v = TextReplace(v, kHttp, {}, 0, std::nullopt, /*caseSensitive=*/true);
  v = TextReplace(v, kHttps, {}, 0, std::nullopt, /*caseSensitive=*/true);
  const int slash = TextFind(v, "/");
  if (slash != -1) {
    v = TextLeft(v, slash - 1);
  }

  const int length = TextLength(v);
  // The walk from the end moves from dot to dot: TextFindLast(v, ".", position) is the last of the
  // dots left in front of the position, dots[count - 1]. The dots are found once, so the walk costs
  // time linear in the host however many labels it passes.
  const std::vector<int> dots = TextFindAll(v, ".");
  std::size_t count = dots.size();  // the dots in front of the walk's position
  if (count > 0 && dots.back() >= length) {
    --count;  // a dot at the very last byte is not in front of the starting position
  }
  // The last dot in front of the position, or -1; the walk then stands on that dot.
  const auto stepBack = [&]() -> int {
    if (count == 0) {
      return -1;
    }
    return dots[--count];
  };
  int position = length;
  for (int pass = 0; pass < labelCount && position != -1; ++pass) {
    position = stepBack();
  }

  const int lastKept = position == -1 ? -1 : stepBack();
  if (root) {
    return TextRight(v, length - lastKept);
  }
  if (lastKept != -1) {
    const int cut = stepBack();
    if (cut != -1) {
      v = TextRight(v, length - cut);
    }
  }
  return v;
}

}  // namespace

Text UrlDomain(const Text& url, bool root, bool keepPort, std::optional<int> labelCount) {
  const Text lowered = ToLowerAscii(url);
  Text v = labelCount.has_value() ? HostByLabelCount(lowered, root, *labelCount)
                                  : HostBySchemeMarker(lowered, root);
  if (keepPort) {
    return v;
  }
  const int colon = TextFind(v, ":");
  if (colon != -1) {
    return TextLeft(v, colon - 1);
  }
  return v;
}

int UrlPort(const Text& url) {
  const Text hostAndPort = UrlDomain(url, false, true);
  const int colon = TextFindLast(hostAndPort, ":");
  if (colon != -1) {
    return TextToInt(TextRight(hostAndPort, TextLength(hostAndPort) - colon));
  }
  return TextLeft(ToLowerAscii(url), 5) == "https" ? 443 : 80;
}

Text UrlPath(const Text& url) {
  const Text host = UrlDomain(url);
  const int hostAt = TextFind(url, host, 1, /*ignoreCase=*/true);
  const int slash = TextFind(url, "/", hostAt, /*ignoreCase=*/true);
  if (slash == -1) {
    return "/";
  }
  return TextRight(url, TextLength(url) - slash + 1);
}
