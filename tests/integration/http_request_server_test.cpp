// Tests of HttpRequest() against real servers on loopback: nginx (plain, and TLS with a CA made
// by the test), tinyproxy, and scripted servers that break the protocol.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/integration/support/servers.h"
#include "web/http_request.h"

namespace {

using testing_servers::NginxServer;
using testing_servers::ScriptedServer;
using testing_servers::StandardLocations;
using testing_servers::TestCa;
using testing_servers::TinyproxyServer;

// Builds the string from the buffer's iterators, so NUL and high bytes are kept and a body can be
// compared or searched as text.
std::string AsString(const ByteBuffer& bytes) { return std::string(bytes.begin(), bytes.end()); }

// One nginx server is shared by every test in the suite. It is made in SetUpTestSuite and deleted
// in TearDownTestSuite, so a test must not rely on state that another test leaves behind, such as
// cookies. The cookie-store test keeps apart by using the host name "localhost" instead.
class HttpRequestServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new NginxServer(StandardLocations()); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  // Stops each test with nginx's error log when the shared server failed to start, instead of
  // letting it fail later with a connection error.
  void SetUp() override { ASSERT_TRUE(server_->started()) << server_->ErrorLog(); }
  static std::string Url(const std::string& path) { return server_->Url(path); }

  static NginxServer* server_;
};

NginxServer* HttpRequestServer::server_ = nullptr;

// /headers answers with the request as nginx received it, so the body is the request's wire form.
TEST_F(HttpRequestServer, GetWithDefaultHeaders) {
  Text headers;
  Text raw;
  ByteBuffer body =
      HttpRequest(Url("/headers"), {.requestHeaders = &headers, .rawResponseHeaders = &raw});
  std::string wire = AsString(body);
  // rfind(prefix, 0) returns 0 only when the string begins with the prefix; the tests use this
  // idiom to check status and request lines.
  EXPECT_EQ(wire.rfind("GET /headers HTTP/1.1\r\n", 0), 0U) << wire;
  const std::string lines[] = {"User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)",
                               "Accept: */*", "Referer: " + Url("/headers"),
                               "Accept-Language: zh-cn"};
  for (const std::string& line : lines) {
    // CRLF on both sides makes each match a whole header line, not part of a longer one.
    EXPECT_NE(wire.find("\r\n" + line + "\r\n"), std::string::npos) << line << "\n" << wire;
  }
  // `headers` receives the block HttpRequest built, without User-Agent and with no trailing CRLF;
  // Referer is the requested URL itself.
  EXPECT_EQ(headers, "Accept: */*\r\nReferer: " + Url("/headers") + "\r\nAccept-Language: zh-cn");
  EXPECT_EQ(raw.rfind("HTTP/1.1 200 OK\r\n", 0), 0U);
  EXPECT_EQ(raw.substr(raw.size() - 4), "\r\n\r\n");
}

TEST_F(HttpRequestServer, VerbsWithTheirBodiesEchoedBack) {
  const struct {
    int method;
    const char* echoed;
  } cases[] = {
      {1, "POST:name=a&page=2"},
      {3, "PUT:name=a&page=2"},
      {4, "OPTIONS:name=a&page=2"},
      {5, "DELETE:name=a&page=2"},
      {0, "GET:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    Text postText = "name=a&page=2";
    EXPECT_EQ(AsString(HttpRequest(Url("/echo"), {.method = c.method, .postText = &postText})),
              c.echoed);
  }
  // The expected string is built with an explicit length of 8 because it holds a NUL; built from
  // the literal alone it would end after "PUT:".
  ByteBuffer postBytes = {'\0', 0x01, 0xFF, 'z'};
  EXPECT_EQ(AsString(HttpRequest(Url("/echo"), {.method = 3, .postBytes = &postBytes})),
            std::string("PUT:\0\x01\xFFz", 8));

  Text raw;
  Text postText = "x";
  // Method 2 against /hello returns an empty body while the raw headers still announce
  // Content-Length 5, so the headers arrive but no body is read.
  EXPECT_TRUE(
      HttpRequest(Url("/hello"), {.method = 2, .postText = &postText, .rawResponseHeaders = &raw})
          .empty());
  EXPECT_NE(raw.find("\r\nContent-Length: 5\r\n"), std::string::npos) << raw;

  for (int method : {6, 7}) {  // TRACE and CONNECT reach nginx, which refuses them with a body
    SCOPED_TRACE(method);
    Text refused;
    EXPECT_FALSE(
        HttpRequest(Url("/echo"), {.method = method, .rawResponseHeaders = &refused}).empty());
    EXPECT_EQ(refused.rfind("HTTP/1.1 4", 0), 0U) << refused;
  }
  // The log is taken by the CONNECT line, the later of the two requests, and then searched for
  // both verbs.
  const std::string log = server_->AccessLogWith("CONNECT /echo");
  EXPECT_NE(log.find("TRACE /echo"), std::string::npos) << log;
  EXPECT_NE(log.find("CONNECT /echo"), std::string::npos) << log;
}

// 404 and 500 bodies come back like any other body, and the reused `raw` is rewritten on each call
// with that response's status line.
TEST_F(HttpRequestServer, ErrorStatusesKeepTheirBodies) {
  Text raw;
  EXPECT_EQ(AsString(HttpRequest(Url("/missing"), {.rawResponseHeaders = &raw})), "not here");
  EXPECT_EQ(raw.rfind("HTTP/1.1 404 Not Found\r\n", 0), 0U);
  EXPECT_EQ(AsString(HttpRequest(Url("/broken"), {.rawResponseHeaders = &raw})), "broken");
  EXPECT_EQ(raw.rfind("HTTP/1.1 500 ", 0), 0U);
}

// When the redirect is followed, `raw` and `received` describe only the final response. The hop=1
// cookie set on the 302 leg does not show in `received`.
TEST_F(HttpRequestServer, RedirectFollowedOrHandedBack) {
  Text raw;
  Text received;
  EXPECT_EQ(AsString(HttpRequest(Url("/redirect"),
                                 {.receivedCookies = &received, .rawResponseHeaders = &raw})),
            "hello");
  EXPECT_EQ(raw.rfind("HTTP/1.1 200 OK\r\n", 0), 0U);
  EXPECT_EQ(received, "");  // the final response sets no cookie

  // With noRedirect, the 302 itself comes back: its body, its Location header and the cookie it
  // sets. nginx's reason phrase differs from the text in its body.
  ByteBuffer body =
      HttpRequest(Url("/redirect"),
                  {.receivedCookies = &received, .rawResponseHeaders = &raw, .noRedirect = true});
  EXPECT_NE(AsString(body).find("302 Found"), std::string::npos);
  EXPECT_EQ(raw.rfind("HTTP/1.1 302 Moved Temporarily\r\n", 0), 0U) << raw;
  EXPECT_NE(raw.find("\r\nLocation: " + Url("/hello") + "\r\n"), std::string::npos) << raw;
  EXPECT_EQ(received, "hop=1");
}

TEST_F(HttpRequestServer, SetCookieCaptureAndMerge) {
  Text received;
  EXPECT_EQ(AsString(HttpRequest(Url("/set-cookie"), {.receivedCookies = &received})),
            "cookies set");
  EXPECT_EQ(received, "sid=abc; lang=en");

  // Merge trace: "sid=old; uid=7" plus Set-Cookie sid=abc and lang=en gives "sid=abc; lang=en;
  // uid=7". A same-named value is replaced in place, new names follow, and names only the caller
  // had stay at the end. `cookies` and `received` end up equal.
  Text cookies = "sid=old; uid=7";
  EXPECT_EQ(AsString(HttpRequest(Url("/set-cookie"),
                                 {.cookies = &cookies, .receivedCookies = &received})),
            "cookies set");
  EXPECT_EQ(cookies, "sid=abc; lang=en; uid=7");
  EXPECT_EQ(received, "sid=abc; lang=en; uid=7");

  // The caller's cookies go out on the Cookie line, and only they.
  EXPECT_EQ(AsString(HttpRequest(Url("/show-cookie"), {.cookies = &cookies})),
            "[sid=abc; lang=en; uid=7]");
}

// The header block is larger than 5000 bytes. `raw` comes back as 5000 spaces, and `received` is
// cleared from "stale" to "", yet the body still arrives.
TEST_F(HttpRequestServer, RawHeadersBeyondFiveThousandBytes) {
  Text raw;
  Text received = "stale";
  EXPECT_EQ(AsString(HttpRequest(Url("/big-headers"),
                                 {.receivedCookies = &received, .rawResponseHeaders = &raw})),
            "big headers");
  EXPECT_EQ(raw, std::string(5000, ' '));
  EXPECT_EQ(received, "");
}

TEST_F(HttpRequestServer, LargeBodyWholeAndInOrder) {
  // 64 << 20 is 67,108,864 bytes, large enough that the body must arrive in many reads.
  constexpr std::size_t kSize = 64U << 20;
  std::string content(kSize, '\0');
  for (std::size_t i = 0; i < kSize; i += 8) {
    // Each 8-byte word is its offset times an odd constant, so words differ by position. A
    // dropped, repeated or reordered piece then fails the memcmp. Byte order does not matter
    // because both sides use the same buffer.
    std::uint64_t word = i * 0x9E3779B97F4A7C15ULL;
    content.replace(i, 8, reinterpret_cast<const char*>(&word), 8);
  }
  // Writing into nginx's root lets it serve the file as a static resource.
  testing_servers::WriteFile(server_->root() + "/large.bin", content);
  ByteBuffer body = HttpRequest(Url("/large.bin"));
  ASSERT_EQ(body.size(), kSize);
  EXPECT_EQ(std::memcmp(body.data(), content.data(), kSize), 0);
}

TEST_F(HttpRequestServer, ProcessWideCookieStore) {
  // "localhost" keeps this store entry apart from the other tests' (127.0.0.1).
  const std::string base = "http://localhost:" + std::to_string(server_->port());
  (void)HttpRequest(base + "/set-other");
  // Without `cookies`, HttpRequest uses a process-wide store: other=1 from /set-other is sent on
  // the next request to the same host.
  EXPECT_EQ(AsString(HttpRequest(base + "/show-cookie")), "[other=1]");
  Text mine = "mine=1";
  // A passed `cookies` list takes the store's place on the Cookie line, and an empty list sends no
  // cookies at all.
  EXPECT_EQ(AsString(HttpRequest(base + "/show-cookie", {.cookies = &mine})), "[mine=1]");
  Text none;
  EXPECT_EQ(AsString(HttpRequest(base + "/show-cookie", {.cookies = &none})), "[]");
  // With `cookies` passed, a Set-Cookie does not reach the store.
  Text jar;
  (void)HttpRequest(base + "/set-cookie", {.cookies = &jar});
  EXPECT_EQ(jar, "sid=abc; lang=en");
  EXPECT_EQ(AsString(HttpRequest(base + "/show-cookie")), "[other=1]");
}

// FreePort gives a port where nothing listens. The refusal must come back within 5 s, with an
// empty body and `raw` left as 5000 spaces.
TEST_F(HttpRequestServer, RefusedConnectionGivesAnEmptyBodyAtOnce) {
  Text raw;
  auto started = std::chrono::steady_clock::now();
  ByteBuffer body =
      HttpRequest("http://127.0.0.1:" + std::to_string(testing_servers::FreePort()) + "/",
                  {.rawResponseHeaders = &raw});
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_TRUE(body.empty());
  EXPECT_EQ(raw, std::string(5000, ' '));
}

TEST(HttpRequestTls, TestCaTrustedAndForeignCertificateRefused) {
  TestCa ca;
  // SSL_CERT_FILE makes the TLS layer trust the CA this test creates. `rogue` carries the same
  // names but is self-signed.
  setenv("SSL_CERT_FILE", ca.caFile().c_str(), 1);
  auto good = ca.Issue("server", "IP:127.0.0.1,DNS:localhost");
  auto rogue = ca.SelfSigned("rogue", "IP:127.0.0.1,DNS:localhost");
  NginxServer server(StandardLocations(), &good);
  NginxServer impostor(StandardLocations(), &rogue);
  ASSERT_TRUE(server.started()) << server.ErrorLog();
  ASSERT_TRUE(impostor.started()) << impostor.ErrorLog();

  Text postText = "secret";
  EXPECT_EQ(AsString(HttpRequest(server.Url("/echo"), {.method = 1, .postText = &postText})),
            "POST:secret");
  Text raw;
  // The untrusted server yields an empty body and the 5000-space `raw`, the same as a refused
  // connection.
  EXPECT_TRUE(HttpRequest(impostor.Url("/hello"), {.rawResponseHeaders = &raw}).empty());
  EXPECT_EQ(raw, std::string(5000, ' '));
  unsetenv("SSL_CERT_FILE");
}

TEST(HttpRequestProxy, HttpAndHttpsThroughTinyproxy) {
  TestCa ca;
  setenv("SSL_CERT_FILE", ca.caFile().c_str(), 1);
  auto files = ca.Issue("server", "IP:127.0.0.1");
  NginxServer plain(StandardLocations());
  NginxServer secure(StandardLocations(), &files);
  TinyproxyServer proxy;
  ASSERT_TRUE(plain.started() && secure.started());
  ASSERT_TRUE(proxy.started()) << proxy.Log();
  const Text address = proxy.address();

  std::string via = AsString(HttpRequest(plain.Url("/via"), {.proxy = &address}));
  // The body of /via is expected to contain "tinyproxy" only when the request went through the
  // proxy.
  EXPECT_NE(via.find("tinyproxy"), std::string::npos) << via;
  EXPECT_EQ(AsString(HttpRequest(secure.Url("/hello"), {.proxy = &address})), "hello");
  // An HTTPS request goes through the proxy as a CONNECT tunnel to the secure server's port, which
  // appears in the proxy's log.
  EXPECT_NE(proxy.Log().find("CONNECT 127.0.0.1:" + std::to_string(secure.port())),
            std::string::npos)
      << proxy.Log();
  unsetenv("SSL_CERT_FILE");
}

// Each ScriptedServer sends one fixed response. Only a prefix of the body is compared, and
// `headers` states whether `raw` holds something other than the 5000 spaces. The cases cover a
// body cut short (10 of 100 bytes), a response with no status line (all of it body), headers cut
// mid-line, an empty reply and a chunk cut short.
TEST(HttpRequestBrokenServer, GivesWhatWasRead) {
  const struct {
    const char* response;
    const char* body;
    bool headers;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\nSet-Cookie: t=1\r\n\r\n0123456789", "0123456789",
       true},
      {"garbage\r\n\r\nmore", "garbage\r\n\r\nmore", true},
      {"HTTP/1.1 200 OK\r\nContent-Le", "", false},
      {"", "", false},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.response);
    ScriptedServer server(c.response);
    Text raw;
    Text received;
    ByteBuffer body =
        HttpRequest(server.Url("/"), {.receivedCookies = &received, .rawResponseHeaders = &raw});
    std::string got = AsString(body);
    EXPECT_EQ(got.substr(0, std::string(c.body).size()), c.body);
    EXPECT_EQ(raw != std::string(5000, ' '), c.headers) << raw;
  }
}

}  // namespace
