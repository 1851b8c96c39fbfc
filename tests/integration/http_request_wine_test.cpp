// File: tests/integration/http_request_wine_test.cpp
//
// HttpRequest() and FetchPageText() in a Windows process, over wininet.dll, against nginx on
// loopback. The server runs on the host: wine_servers.sh starts it and passes its address in
// WEBCLIENT_TEST_HTTP, and a port where nothing listens in WEBCLIENT_TEST_REFUSED.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "web/http_request.h"
#include "web/page_text.h"

namespace {

std::string AsString(const ByteBuffer& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Turns an unset variable into "", so the checks can compare against an empty string.
std::string FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// No server is made here; the addresses come from the environment that wine_servers.sh sets. SetUp
// fails each test at once when the HTTP address is missing.
class WineServer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(FromEnvironment("WEBCLIENT_TEST_HTTP"), "")
        << "run this program through tests/integration/wine_servers.sh";
  }
  static std::string Url(const std::string& path) {
    return FromEnvironment("WEBCLIENT_TEST_HTTP") + path;
  }
  // Appends "/" to the port where nothing listens; if the variable is unset, this is just "/".
  static std::string RefusedUrl() { return FromEnvironment("WEBCLIENT_TEST_REFUSED") + "/"; }
};

TEST_F(WineServer, GetWithDefaultHeaders) {
  Text headers;
  Text raw;
  const std::string wire = AsString(
      HttpRequest(Url("/headers"), {.requestHeaders = &headers, .rawResponseHeaders = &raw}));
  EXPECT_EQ(wire.rfind("GET /headers HTTP/1.1\r\n", 0), 0U) << wire;
  const std::string lines[] = {"User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)",
                               "Accept: */*", "Referer: " + Url("/headers"),
                               "Accept-Language: zh-cn"};
  for (const std::string& line : lines) {
    EXPECT_NE(wire.find("\r\n" + line + "\r\n"), std::string::npos) << line << "\n" << wire;
  }
  EXPECT_EQ(headers, "Accept: */*\r\nReferer: " + Url("/headers") + "\r\nAccept-Language: zh-cn");
  EXPECT_EQ(raw.rfind("HTTP/1.1 200 OK\r\n", 0), 0U) << raw;
  // The plain GET with no options also returns the body.
  EXPECT_EQ(AsString(HttpRequest(Url("/hello"))), "hello");
}

TEST_F(WineServer, VerbsWithTheirBodiesEchoedBack) {
  const struct {
    int method;
    const char* echoed;
  } cases[] = {
      {1, "POST:name=a&page=2"},
      {3, "PUT:name=a&page=2"},
      {5, "DELETE:name=a&page=2"},
      {0, "GET:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    Text postText = "name=a&page=2";
    // postBytes starts empty. Afterwards it holds the text as sent for methods with a body and
    // stays empty for GET (method 0), which sends none.
    ByteBuffer postBytes;
    EXPECT_EQ(
        AsString(HttpRequest(Url("/echo"),
                             {.method = c.method, .postText = &postText, .postBytes = &postBytes})),
        c.echoed);
    EXPECT_EQ(AsString(postBytes), c.method == 0 ? "" : "name=a&page=2");
  }
  // Bytes pass unchanged, NUL and GBK bytes included.
  ByteBuffer postBytes = {'\0', 0x01, 0xD6, 0xD0, 'z'};
  EXPECT_EQ(AsString(HttpRequest(Url("/echo"), {.method = 3, .postBytes = &postBytes})),
            std::string("PUT:\0\x01\xD6\xD0z", 9));
}

TEST_F(WineServer, ErrorStatusesKeepTheirBodies) {
  Text raw;
  EXPECT_EQ(AsString(HttpRequest(Url("/missing"), {.rawResponseHeaders = &raw})), "not here");
  EXPECT_EQ(raw.rfind("HTTP/1.1 404 Not Found\r\n", 0), 0U) << raw;
  EXPECT_EQ(AsString(HttpRequest(Url("/broken"), {.rawResponseHeaders = &raw})), "broken");
  EXPECT_EQ(raw.rfind("HTTP/1.1 500 ", 0), 0U) << raw;
}

TEST_F(WineServer, RedirectFollowedOrHandedBack) {
  Text raw;
  Text received;
  EXPECT_EQ(AsString(HttpRequest(Url("/redirect"),
                                 {.receivedCookies = &received, .rawResponseHeaders = &raw})),
            "hello");
  EXPECT_EQ(raw.rfind("HTTP/1.1 200 OK\r\n", 0), 0U) << raw;
  EXPECT_EQ(received, "");  // the final response sets no cookie

  const ByteBuffer body =
      HttpRequest(Url("/redirect"),
                  {.receivedCookies = &received, .rawResponseHeaders = &raw, .noRedirect = true});
  EXPECT_NE(AsString(body).find("302 Found"), std::string::npos) << AsString(body);
  EXPECT_EQ(raw.rfind("HTTP/1.1 302 Moved Temporarily\r\n", 0), 0U) << raw;
  EXPECT_EQ(received, "hop=1");
}

TEST_F(WineServer, SetCookieCaptureAndMerge) {
  Text received;
  EXPECT_EQ(AsString(HttpRequest(Url("/set-cookie"), {.receivedCookies = &received})),
            "cookies set");
  EXPECT_EQ(received, "sid=abc; lang=en");

  Text cookies = "sid=old; uid=7";
  EXPECT_EQ(AsString(HttpRequest(Url("/set-cookie"),
                                 {.cookies = &cookies, .receivedCookies = &received})),
            "cookies set");
  EXPECT_EQ(cookies, "sid=abc; lang=en; uid=7");
  EXPECT_EQ(received, "sid=abc; lang=en; uid=7");

  // The caller's cookies go out on the Cookie line.
  Text mine = "a=1; b=2";
  EXPECT_EQ(AsString(HttpRequest(Url("/show-cookie"), {.cookies = &mine})), "[a=1; b=2]");
}

TEST_F(WineServer, SystemCookieStore) {
  // "localhost" keeps this store entry apart from the other tests' (127.0.0.1).
  const std::string base =
      Url("").replace(0, std::string("http://127.0.0.1").size(), "http://localhost");
  (void)HttpRequest(base + "/set-other");
  // find rather than equality, because the system store may also send other cookies for localhost.
  EXPECT_NE(AsString(HttpRequest(base + "/show-cookie")).find("other=1"), std::string::npos);
}

TEST_F(WineServer, RefusedConnectionGivesAnEmptyBody) {
  // Both outputs start as "stale". A refused connection clears `received` and leaves no status
  // line in `raw`.
  Text raw = "stale";
  Text received = "stale";
  EXPECT_TRUE(HttpRequest(RefusedUrl(), {.receivedCookies = &received, .rawResponseHeaders = &raw})
                  .empty());
  EXPECT_EQ(received, "");
  EXPECT_EQ(raw.find("HTTP/"), std::string::npos) << raw;
}

TEST_F(WineServer, FetchPageText) {
  EXPECT_EQ(FetchPageText(Url("/hello")), "hello");
  EXPECT_EQ(FetchPageText(Url("/missing")), "not here");
  // FetchPageText returns the body as text, stopping at the first zero byte. An error body counts
  // like any other, and a refused connection gives "".
  EXPECT_EQ(FetchPageText(Url("/zero.bin")), "ab");  // up to the first zero byte
  EXPECT_EQ(FetchPageText(RefusedUrl()), "");
}

}  // namespace
