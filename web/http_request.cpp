// File: web/http_request.cpp
//
// HttpRequest(): one request over the WinINet-shaped functions of platform/inet, reached through
// inet::Api() so that tests can watch every call.

#include "web/http_request.h"

#include <algorithm>

#include "platform/inet/inet.h"
#include "web/cookie_merge.h"
#include "web/header_block.h"
#include "web/marker_text.h"
#include "web/url_parts.h"

namespace {

// Indexed by the method after it is clamped to 0..7 below, so the order must match the numbering
// of HttpRequestOptions::method.
constexpr const char* kVerbs[] = {"GET",     "POST",   "HEAD",  "PUT",
                                  "OPTIONS", "DELETE", "TRACE", "CONNECT"};
constexpr const char* kDefaultAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
// Each read asks for at most this many bytes, and the count is clamped to it again below.
constexpr int kReadSize = 1024;
// The raw response headers are read into a space-filled text of this many bytes, which is then cut
// at its first NUL.
constexpr int kRawHeaderSize = 5000;

// The text as the primitives see it: up to its first NUL.
Text Visible(const Text& text) { return TextLeft(text, TextLength(text)); }

// The user agent: the caller's User-Agent value when the block names one, else the default.
Text AgentFrom(const Text& block) {
  // The marker is searched without regard to ASCII case.
  if (TextFind(block, "User-Agent:", 0, true) == -1) {
    return kDefaultAgent;
  }
  // Appending CR LF lets a User-Agent line that ends the block still find its end marker. For
  // example, "User-Agent: X" gives " X", then "X".
  Text agent = TrimBoth(TextBetween(Visible(block) + "\r\n", "User-Agent:", "\r\n"));
  // When the text between the marker and the next CR LF trims to empty, the agent falls back to
  // everything behind the block's first colon, trimmed.
  if (TextLength(agent) == 0) {
    agent = TextAfterColon(block);
  }
  return agent;
}

// The name and value of every "Set-Cookie: " line, joined by "; ".
Text CaptureCookies(const Text& rawHeaders) {
  Text captured;
  for (const Text& line : TextSplit(rawHeaders, "\r\n")) {
    // Only lines whose text in front of the first ": " is exactly "Set-Cookie", compared
    // case-sensitively, are taken.
    if (TextLeftOf(line, ": ") != "Set-Cookie") {
      continue;
    }
    // Attributes are dropped: "Set-Cookie: a=1; Path=/" gives "a=1".
    Text item = TextFind(line, ";") != -1
                    ? TrimBoth(TextBetween(line, "Set-Cookie:", ";"))
                    : TrimBoth(TextReplace(line, "Set-Cookie:", "", 0, std::nullopt, false));
    captured = captured + item + "; ";
  }
  // Removes the separator behind the last captured cookie.
  return TextLeft(captured, TextLength(captured) - 2);
}

}  // namespace

ByteBuffer HttpRequest(const Text& url, const HttpRequestOptions& options) {
  using namespace inet;  // NOLINT(google-build-using-namespace): WinINet's names read best bare
  const Functions& api = Api();

  // Any out-of-range method becomes 0 (GET), which keeps kVerbs[method] in bounds.
  const int method = options.method < 0 || options.method > 7 ? 0 : options.method;
  const bool secure = ToLowerAscii(TextLeft(url, 8)) == "https://";
  const Text agent = AgentFrom(options.requestHeaders != nullptr ? *options.requestHeaders : "");

  // The internet handle, direct or through the proxy.
  const Text proxy = options.proxy != nullptr ? Visible(*options.proxy) : Text();
  HINTERNET internet = nullptr;
  if (TextLength(proxy) == 0) {
    internet = api.InternetOpenA(agent.c_str(), INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  } else {
    // Over plain HTTP the proxy is named in WinINet's "http=host:port" form.
    const Text proxyName = secure ? proxy : "http=" + proxy;
    internet = api.InternetOpenA(agent.c_str(), INTERNET_OPEN_TYPE_PROXY, proxyName.c_str(), "", 0);
  }
  // Nothing is open yet, so there is nothing to close on this failure.
  if (internet == nullptr) {
    return {};
  }

  const Text server = UrlDomain(url);
  // WinINet's port is 16 bits wide: the port number reaches it modulo 65536, as through the
  // real signature.
  const auto port = static_cast<INTERNET_PORT>(UrlPort(url));
  HINTERNET connection = api.InternetConnectA(internet, server.c_str(), port, nullptr, nullptr,
                                              INTERNET_SERVICE_HTTP, 0, 0);
  if (connection == nullptr) {
    api.InternetCloseHandle(internet);
    return {};
  }

  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NEED_FILE;
  // When the caller keeps its own cookies, WinINet's cookie handling is turned off, so the request
  // carries only the caller's Cookie line.
  if (options.cookies != nullptr) {
    flags |= INTERNET_FLAG_NO_COOKIES;
  }
  if (options.noRedirect) {
    flags |= INTERNET_FLAG_NO_AUTO_REDIRECT;
  }
  flags |= secure ? INTERNET_FLAG_SECURE : INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;
  const Text object = UrlPath(url);
  HINTERNET request = api.HttpOpenRequestA(connection, kVerbs[method], object.c_str(), "HTTP/1.1",
                                           nullptr, nullptr, flags, 0);
  if (request == nullptr) {
    api.InternetCloseHandle(connection);
    api.InternetCloseHandle(internet);
    return {};
  }

  // From here on the caller's variables are written as each step goes; absent ones are stood in
  // for by locals.
  Text localHeaders;
  // Aliasing the caller's variable means the completed and normalized block is handed back to the
  // caller.
  Text& headers = options.requestHeaders != nullptr ? *options.requestHeaders : localHeaders;
  if (options.completeHeaders) {
    // An empty block starts as the Accept line, so the checks below do not put a CR LF in front of
    // the first line.
    if (TextLength(headers) == 0) {
      headers = "Accept: */*";
    }
    if (TextFind(headers, "Accept:", 0, true) == -1) {
      // Visible() cuts at the first NUL, so an appended line does not sit hidden behind it.
      headers = Visible(headers) + "\r\nAccept: */*";
    }
    if (TextFind(headers, "Referer:", 0, true) == -1) {
      headers = Visible(headers) + "\r\nReferer: " + Visible(url);
    }
    if (TextFind(headers, "Accept-Language:", 0, true) == -1) {
      headers = Visible(headers) + "\r\nAccept-Language: zh-cn";
    }
    // Method 1 is POST.
    if (method == 1 && TextFind(headers, "Content-Type:", 0, true) == -1) {
      headers = Visible(headers) + "\r\nContent-Type: application/x-www-form-urlencoded";
    }
  }
  // The Cookie line is appended after normalizing, so the cookie text is not reshaped by
  // NormalizeHeaders().
  headers = NormalizeHeaders(headers);
  const Text cookies = options.cookies != nullptr ? Visible(*options.cookies) : Text();
  if (TextLength(cookies) > 0) {
    // A cookie text that already holds "Cookie:" is appended as given, behind CR LF only.
    headers = headers + (TextFind(cookies, "Cookie:") == -1 ? "\r\nCookie: " : "\r\n") + cookies;
  }

  // A zero-length, non-const data buffer for the GET send.
  static char noData[] = "";
  if (method == 0) {
    api.HttpSendRequestA(request, headers.c_str(), static_cast<DWORD>(TextLength(headers)), noData,
                         0);
  } else {
    ByteBuffer localBytes;
    ByteBuffer& postBytes = options.postBytes != nullptr ? *options.postBytes : localBytes;
    // An empty body is filled from postText and written back into the caller's buffer when one is
    // given.
    if (BytesLength(postBytes) == 0) {
      postBytes = TextToBytes(options.postText != nullptr ? *options.postText : Text());
    }
    api.HttpSendRequestA(request, headers.c_str(), static_cast<DWORD>(TextLength(headers)),
                         BytesLength(postBytes) > 0 ? postBytes.data() : nullptr,
                         static_cast<DWORD>(BytesLength(postBytes)));
  }

  ByteBuffer body;
  ByteBuffer buffer = ZeroBytes(kReadSize);
  for (;;) {
    DWORD count = 0;
    // A failed read counts as the end of the body.
    if (!api.InternetReadFile(request, buffer.data(), kReadSize, &count)) {
      count = 0;
    }
    count = std::min<DWORD>(count, kReadSize);
    if (count == 0) {
      break;
    }
    body.insert(body.end(), buffer.begin(), buffer.begin() + count);
  }

  Text localRaw;
  Text& raw = options.rawResponseHeaders != nullptr ? *options.rawResponseHeaders : localRaw;
  raw = SpaceText(kRawHeaderSize);
  DWORD rawLength = kRawHeaderSize;
  api.HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, raw.data(), &rawLength, nullptr);
  // Cuts the filled-in headers at their first NUL.
  raw = Visible(raw);

  // The handles are closed in the reverse order of opening.
  api.InternetCloseHandle(request);
  api.InternetCloseHandle(connection);
  api.InternetCloseHandle(internet);

  Text localReceived;
  Text& received = options.receivedCookies != nullptr ? *options.receivedCookies : localReceived;
  received = CaptureCookies(raw);
  // The merge runs only when the caller has a cookies variable, and its result replaces the
  // captured cookies.
  if (options.cookieMerge && options.cookies != nullptr) {
    received = MergeCookies(options.cookies, &received);
  }
  return body;
}
