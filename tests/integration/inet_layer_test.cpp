// Tests of the libcurl-backed WinINet layer against real servers on loopback: nginx (plain and
// TLS with a CA made by the test), tinyproxy, and scripted servers that break the protocol.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <set>
#include <string>

#include "platform/inet/inet.h"
#include "tests/integration/support/servers.h"

namespace {

using namespace inet;  // NOLINT(google-build-using-namespace): WinINet's names read best bare
using testing_servers::NginxServer;
using testing_servers::ScriptedServer;
using testing_servers::StandardLocations;
using testing_servers::TestCa;
using testing_servers::TinyproxyServer;

// Holds the outcome of one Perform call. sent and sendError come from HttpSendRequestA and the
// error read right after it. body is every read joined, and lastRead is the result of the final
// InternetReadFile. raw is filled only when the header query succeeded.
struct Exchange {
  BOOL sent = FALSE;
  DWORD sendError = 0;
  std::string body;
  BOOL lastRead = TRUE;
  BOOL queried = FALSE;
  DWORD queryError = 0;
  std::string raw;
};

// Holds the inputs for one Perform call. The defaults are a direct GET of "/" with
// INTERNET_FLAG_RELOAD and the agent "Agent/2", which HeaderBlockReachesTheWire looks for on the
// wire. port stays 0 until At or the test sets it.
struct Request {
  std::string server = "127.0.0.1";
  int port = 0;
  std::string verb = "GET";
  std::string object = "/";
  DWORD flags = INTERNET_FLAG_RELOAD;
  std::string headers;
  std::string body;
  DWORD access = INTERNET_OPEN_TYPE_DIRECT;
  const char* proxy = nullptr;
  const char* agent = "Agent/2";
};

// One request through the bound functions, the body read in pieces of `piece` bytes.
Exchange Perform(const Request& r, DWORD piece = 1024) {
  // Handles are opened internet, then connection, then request, and closed in reverse. EXPECT, not
  // ASSERT, records an open failure and lets the calls go on.
  const Functions& api = Api();
  Exchange out;
  // A bypass list of "" goes with a proxy; otherwise both are null.
  HINTERNET internet = api.InternetOpenA(r.agent, r.access, r.proxy, r.proxy ? "" : nullptr, 0);
  EXPECT_NE(internet, nullptr);
  HINTERNET connection =
      api.InternetConnectA(internet, r.server.c_str(), static_cast<INTERNET_PORT>(r.port), nullptr,
                           nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  EXPECT_NE(connection, nullptr);
  HINTERNET request = api.HttpOpenRequestA(connection, r.verb.c_str(), r.object.c_str(), "HTTP/1.1",
                                           nullptr, nullptr, r.flags, 0);
  EXPECT_NE(request, nullptr);
  std::string body = r.body;
  out.sent =
      api.HttpSendRequestA(request, r.headers.c_str(), static_cast<DWORD>(r.headers.size()),
                           body.empty() ? nullptr : body.data(), static_cast<DWORD>(body.size()));
  // The error is read at once, before the reads and the header query overwrite it.
  out.sendError = LastError();
  std::string buffer(piece, '\0');
  // Stops on a failed read or a zero count, the end of the body. lastRead keeps the final result,
  // so FALSE means a failed read rather than a clean end.
  for (;;) {
    DWORD count = 0;
    out.lastRead = api.InternetReadFile(request, buffer.data(), piece, &count);
    if (!out.lastRead || count == 0) {
      break;
    }
    out.body.append(buffer.data(), count);
  }
  // On success, length comes back as the text length without the NUL, so substr cuts off the
  // unused spaces.
  std::string raw(20000, ' ');
  DWORD length = 20000;
  out.queried =
      api.HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, raw.data(), &length, nullptr);
  out.queryError = LastError();
  if (out.queried) {
    out.raw = raw.substr(0, length);
  }
  EXPECT_TRUE(api.InternetCloseHandle(request));
  EXPECT_TRUE(api.InternetCloseHandle(connection));
  EXPECT_TRUE(api.InternetCloseHandle(internet));
  return out;
}

// The search resumes one byte after each hit, so overlapping matches count: Count("aaa", "aa") is
// 2.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

// The items of a cookie echo "[a=1; b=2]", sorted: the store's order is its own.
std::set<std::string> CookieSet(const std::string& echoed) {
  std::set<std::string> items;
  std::string inner = echoed.substr(1, echoed.size() - 2);
  std::size_t pos = 0;
  while (!inner.empty() && pos <= inner.size()) {
    std::size_t end = inner.find("; ", pos);
    items.insert(inner.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    if (end == std::string::npos) {
      break;
    }
    pos = end + 2;
  }
  return items;
}

using Cookies = std::set<std::string>;

// Shares one nginx server across the suite, as the HttpRequest suite does.
class InetLayer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new NginxServer(StandardLocations()); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(server_->started()) << server_->ErrorLog(); }

  // Targets the shared server's port at `object`; every other field keeps its default.
  static Request At(const std::string& object) {
    Request r;
    r.port = server_->port();
    r.object = object;
    return r;
  }

  static NginxServer* server_;
};

NginxServer* InetLayer::server_ = nullptr;

TEST_F(InetLayer, GetGivesBodyAndRawHeadersInCrLfForm) {
  Exchange x = Perform(At("/hello"));
  EXPECT_TRUE(x.sent);
  EXPECT_EQ(x.body, "hello");
  ASSERT_TRUE(x.queried);
  EXPECT_EQ(x.raw.rfind("HTTP/1.1 200 OK\r\n", 0), 0U) << x.raw;
  EXPECT_NE(x.raw.find("\r\nContent-Length: 5\r\n"), std::string::npos);
  EXPECT_EQ(x.raw.substr(x.raw.size() - 4), "\r\n\r\n");
  // The first blank line is at the very end, so the block holds exactly one blank line, at its
  // close.
  EXPECT_EQ(x.raw.find("\r\n\r\n"), x.raw.size() - 4);
  for (std::size_t i = 0; i < x.raw.size(); ++i) {
    if (x.raw[i] == '\n') {
      ASSERT_GT(i, 0U);
      EXPECT_EQ(x.raw[i - 1], '\r') << "bare LF at " << i;
    }
  }
}

TEST_F(InetLayer, ReadsOfAnySizeGiveTheWholeBody) {
  // Pieces of 1 and 3 bytes split the 5-byte body, while 65536 far exceeds it; all must join to
  // the same text.
  for (DWORD piece : {1U, 3U, 1024U, 65536U}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(Perform(At("/hello"), piece).body, "hello");
  }
}

// The handles are opened by hand so that one request can be queried several times and then used
// after its parent is closed.
TEST_F(InetLayer, RawHeaderQueryFailsOnTooSmallBufferAndLeavesItUntouched) {
  const Functions& api = Api();
  HINTERNET internet = api.InternetOpenA("a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  HINTERNET connection =
      api.InternetConnectA(internet, "127.0.0.1", static_cast<INTERNET_PORT>(server_->port()),
                           nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET request =
      api.HttpOpenRequestA(connection, "GET", "/hello", "HTTP/1.1", nullptr, nullptr, 0, 0);
  ASSERT_TRUE(api.HttpSendRequestA(request, "", 0, nullptr, 0));

  std::string full(4096, '\0');
  DWORD fullLength = 4096;
  ASSERT_TRUE(
      api.HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, full.data(), &fullLength, nullptr));
  // A successful query writes the NUL at full[fullLength], one past the reported length.
  EXPECT_EQ(full[fullLength], '\0');
  EXPECT_EQ(std::string(full.c_str()).size(), fullLength);

  // fullLength bytes hold the text but not the NUL. The query fails with
  // ERROR_INSUFFICIENT_BUFFER, sets length to the size needed including the NUL, and leaves the
  // buffer untouched.
  std::string small(fullLength, '#');  // one byte short: no room for the NUL
  DWORD length = fullLength;
  EXPECT_FALSE(
      api.HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, small.data(), &length, nullptr));
  EXPECT_EQ(LastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(length, fullLength + 1);
  EXPECT_EQ(small, std::string(fullLength, '#'));

  length = 0;
  // A null buffer reports the needed size in the same way.
  EXPECT_FALSE(api.HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &length, nullptr));
  EXPECT_EQ(length, fullLength + 1);

  // fullLength + 1 bytes succeed, and length drops back to the text length.
  length = fullLength + 1;  // exactly enough
  EXPECT_TRUE(
      api.HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, small.data(), &length, nullptr));
  EXPECT_EQ(length, fullLength);
  // After the parent is closed, a read on the child fails with ERROR_INVALID_HANDLE and resets
  // count from 7 to 0. Closing the connection a second time fails.
  api.InternetCloseHandle(internet);  // closes the children too
  DWORD count = 7;
  char byte = 0;
  EXPECT_FALSE(api.InternetReadFile(request, &byte, 1, &count));
  EXPECT_EQ(count, 0U);
  EXPECT_EQ(LastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(api.InternetCloseHandle(connection));
}

TEST_F(InetLayer, HeadIsAnsweredWithoutReadingABody) {
  Request r = At("/hello");
  r.verb = "HEAD";
  auto started = std::chrono::steady_clock::now();
  Exchange x = Perform(r);
  // The 5-second bound would catch a read that waits for the 5 bytes that Content-Length
  // announces.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_TRUE(x.sent);
  EXPECT_EQ(x.body, "");
  EXPECT_NE(x.raw.find("\r\nContent-Length: 5\r\n"), std::string::npos) << x.raw;

  r.body = "payload";  // HEAD with a body sends it and still reads none back
  x = Perform(r);
  EXPECT_TRUE(x.sent);
  EXPECT_EQ(x.body, "");
}

TEST_F(InetLayer, VerbsGoAsGivenAndCarryTheirBodies) {
  const struct {
    const char* verb;
    const char* body;
    const char* echoed;
  } cases[] = {
      {"POST", "name=a&page=2", "POST:name=a&page=2"},
      {"PUT", "x", "PUT:x"},
      {"DELETE", "gone", "DELETE:gone"},
      {"OPTIONS", "opt", "OPTIONS:opt"},
      {"GET", "get-body", "GET:get-body"},
      {"PATCH", "p", "PATCH:p"},
      {"DELETE", "", "DELETE:"},
      {"POST", "", "POST:"},
  };
  // Every verb, GET and PATCH included, carries its body, and an empty body sends none. The binary
  // case checks that NUL, CR and LF pass unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.verb) + " " + c.body);
    Request r = At("/echo");
    r.verb = c.verb;
    r.body = c.body;
    Exchange x = Perform(r);
    EXPECT_TRUE(x.sent);
    EXPECT_EQ(x.body, c.echoed);
  }
  std::string binary("\0\x01\xFF\r\n", 5);
  Request r = At("/echo");
  r.verb = "PUT";
  r.body = binary;
  EXPECT_EQ(Perform(r).body, "PUT:" + binary);
}

TEST_F(InetLayer, TraceAndConnectReachTheServerAsGiven) {
  // TRACE and CONNECT go out as ordinary requests to the origin server, which answers each with a
  // 4xx response and a body.
  for (const char* verb : {"TRACE", "CONNECT"}) {
    SCOPED_TRACE(verb);
    Request r = At("/echo");
    r.verb = verb;
    r.body = "t";
    Exchange x = Perform(r);
    EXPECT_TRUE(x.sent);
    EXPECT_EQ(x.raw.rfind("HTTP/1.1 4", 0), 0U) << x.raw;  // nginx refuses both verbs
    EXPECT_FALSE(x.body.empty());
  }
}

TEST_F(InetLayer, HeaderBlockReachesTheWire) {
  Request r = At("/headers");
  r.verb = "DELETE";
  // The block mixes CRLF and a bare LF, an empty value, a blank line and a line without a colon.
  r.headers = "X-One: 1\r\nX-Empty: \r\nX-Lf: 2\nX-Three: 3\r\n\r\nno colon line\r\n";
  std::string wire = Perform(r).body;
  // The request line keeps /headers; it is not replaced by "/".
  EXPECT_EQ(wire.rfind("DELETE / HTTP/1.1\r\n", 0), std::string::npos);
  EXPECT_EQ(wire.rfind("DELETE /headers HTTP/1.1\r\n", 0), 0U) << wire;
  EXPECT_NE(wire.find("\r\nHost: 127.0.0.1:" + std::to_string(server_->port()) + "\r\n"),
            std::string::npos);
  EXPECT_NE(wire.find("\r\nX-One: 1\r\n"), std::string::npos) << wire;
  EXPECT_NE(wire.find("\r\nX-Empty:"), std::string::npos) << wire;
  // The bare-LF line goes out ending in CRLF, and the colon-less line is dropped.
  EXPECT_NE(wire.find("\r\nX-Lf: 2\r\n"), std::string::npos) << wire;
  EXPECT_NE(wire.find("\r\nX-Three: 3\r\n"), std::string::npos) << wire;
  EXPECT_NE(wire.find("\r\nUser-Agent: Agent/2\r\n"), std::string::npos) << wire;
  // A DELETE with no body still carries Content-Length 0.
  EXPECT_NE(wire.find("\r\nContent-Length: 0\r\n"), std::string::npos) << wire;
  EXPECT_EQ(wire.find("no colon"), std::string::npos);
  // WinINet adds no Accept, Expect or Content-Type of its own.
  EXPECT_EQ(wire.find("\r\nAccept:"), std::string::npos) << wire;
  EXPECT_EQ(wire.find("\r\nExpect:"), std::string::npos) << wire;
  EXPECT_EQ(wire.find("\r\nContent-Type:"), std::string::npos) << wire;

  // A User-Agent line of the caller's wins over the agent; a GET carries no Content-Length.
  r = At("/headers");
  // The last line has no CRLF and still goes out as a header.
  r.headers = "User-Agent: Mine/1\r\nAccept: */*";
  wire = Perform(r).body;
  EXPECT_NE(wire.find("\r\nUser-Agent: Mine/1\r\n"), std::string::npos) << wire;
  EXPECT_EQ(wire.find("Agent/2"), std::string::npos) << wire;
  EXPECT_NE(wire.find("\r\nAccept: */*\r\n"), std::string::npos) << wire;
  EXPECT_EQ(wire.find("Content-Length"), std::string::npos) << wire;
}

// ".." segments are removed and the fragment is dropped. Space, CR and LF are percent-encoded: "a
// b\r\n" becomes "a%20b%0D%0A", so the injected text stays inside the request line and never
// becomes a header.
TEST_F(InetLayer, ObjectNamesAreEscapedAndDotSegmentsRemoved) {
  const struct {
    const char* object;
    const char* requestLine;
  } cases[] = {
      {"/a/../headers", "GET /headers HTTP/1.1"},
      {"/headers?q=1#fragment", "GET /headers?q=1 HTTP/1.1"},
      {"/headers?a b\r\nX-Injected: 1", "GET /headers?a%20b%0D%0AX-Injected:%201 HTTP/1.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object);
    Exchange x = Perform(At(c.object));
    EXPECT_EQ(x.body.substr(0, x.body.find("\r\n")), c.requestLine);
    EXPECT_EQ(x.body.find("\r\nX-Injected"), std::string::npos);
  }
}

// Redirects are followed by default, a relative Location included. With
// INTERNET_FLAG_NO_AUTO_REDIRECT the 302 is kept with its Location, its Set-Cookie and its body.
TEST_F(InetLayer, RedirectsAreFollowedUnlessSwitchedOff) {
  Exchange followed = Perform(At("/redirect"));
  EXPECT_TRUE(followed.sent);
  EXPECT_EQ(followed.body, "hello");
  EXPECT_EQ(followed.raw.rfind("HTTP/1.1 200 OK\r\n", 0), 0U);

  EXPECT_EQ(Perform(At("/redirect-relative")).body, "hello");

  Request r = At("/redirect");
  r.flags |= INTERNET_FLAG_NO_AUTO_REDIRECT;
  Exchange kept = Perform(r);
  EXPECT_TRUE(kept.sent);
  EXPECT_EQ(kept.raw.rfind("HTTP/1.1 302 ", 0), 0U) << kept.raw;
  EXPECT_NE(kept.raw.find("\r\nLocation: http://127.0.0.1:"), std::string::npos);
  EXPECT_NE(kept.raw.find("\r\nSet-Cookie: hop=1; path=/\r\n"), std::string::npos);
  EXPECT_NE(kept.body.find("302 Found"), std::string::npos) << kept.body;
}

TEST_F(InetLayer, RedirectMethodRules) {
  Request r = At("/redirect-307");
  r.verb = "POST";
  r.body = "kept";
  // A 307 repeats the method and the body.
  EXPECT_EQ(Perform(r).body, "POST:kept");  // 307 repeats the request

  r = At("/redirect");
  r.verb = "POST";
  r.body = "dropped";
  Exchange x = Perform(r);
  // A 302 turns POST into GET and drops the body, so the target answers "hello".
  EXPECT_EQ(x.body, "hello");  // 302 turns POST into GET
}

// After the limit, the send fails with ERROR_HTTP_REDIRECT_FAILED, and the header query still
// shows the last 302.
TEST_F(InetLayer, EndlessRedirectsFailTheSendAndLeaveTheLastResponse) {
  Exchange x = Perform(At("/redirect-loop"));
  EXPECT_FALSE(x.sent);
  EXPECT_EQ(x.sendError, ERROR_HTTP_REDIRECT_FAILED);
  EXPECT_EQ(x.raw.rfind("HTTP/1.1 302 ", 0), 0U);
  // The first request and ten redirects.
  const std::string entry = "GET /redirect-loop 302";
  // 11 logged requests mean at most ten redirects are followed.
  EXPECT_EQ(Count(server_->AccessLogWith(entry, 11), entry), 11);
}

TEST_F(InetLayer, ProcessWideCookieStoreSendsAndStoresUnlessNoCookies) {
  // "localhost" keeps this test's cookies apart from the other tests' (127.0.0.1).
  auto on = [](const std::string& object) {
    Request r = At(object);
    r.server = "localhost";
    return r;
  };
  Request show = on("/show-cookie");
  // Starts empty because only this test uses the localhost entry in this process.
  EXPECT_EQ(Perform(show).body, "[]");
  // The reply shows path and HttpOnly attributes, but the store later sends only name=value pairs.
  EXPECT_NE(Perform(on("/set-cookie")).raw.find("\r\nSet-Cookie: sid=abc; path=/; HttpOnly\r\n"),
            std::string::npos);
  EXPECT_EQ(CookieSet(Perform(show).body), (Cookies{"sid=abc", "lang=en"}));

  Request noCookies = show;
  noCookies.flags |= INTERNET_FLAG_NO_COOKIES;
  // INTERNET_FLAG_NO_COOKIES keeps stored cookies off the request, but a Cookie header the caller
  // writes still goes out unchanged.
  EXPECT_EQ(Perform(noCookies).body, "[]");
  noCookies.headers = "Cookie: own=1";
  EXPECT_EQ(Perform(noCookies).body, "[own=1]");

  Request setOther = on("/set-other");
  setOther.flags |= INTERNET_FLAG_NO_COOKIES;
  Exchange x = Perform(setOther);
  EXPECT_NE(x.raw.find("\r\nSet-Cookie: other=1; path=/\r\n"), std::string::npos);
  // With INTERNET_FLAG_NO_COOKIES, a Set-Cookie in the reply is not stored either: other=1 never
  // appears.
  EXPECT_EQ(CookieSet(Perform(show).body), (Cookies{"sid=abc", "lang=en"}));

  // Cookies set on a redirect leg are stored too.
  Perform(on("/redirect"));
  // The store keeps hop=1 from the 302 leg as well as the final response's cookies.
  EXPECT_EQ(CookieSet(Perform(show).body), (Cookies{"sid=abc", "lang=en", "hop=1"}));
}

TEST_F(InetLayer, RefusedConnectionFailsAtOnce) {
  Request r = At("/hello");
  r.port = testing_servers::FreePort();
  auto started = std::chrono::steady_clock::now();
  Exchange x = Perform(r);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_FALSE(x.sent);
  EXPECT_EQ(x.sendError, ERROR_INTERNET_CANNOT_CONNECT);
  // A read after a failed send returns TRUE with zero bytes, which ends the loop at once.
  EXPECT_TRUE(x.lastRead);  // nothing to read after a failed send
  EXPECT_EQ(x.body, "");
  EXPECT_FALSE(x.queried);
  EXPECT_EQ(x.queryError, ERROR_HTTP_HEADER_NOT_FOUND);
}

TEST_F(InetLayer, ServerNamesThatCannotBeHostsFailTheSend) {
  // These names pass InternetConnectA and fail only at the send.
  for (const char* server : {"127.0.0.1?x=1", "user@127.0.0.1", "a b", "127.0.0.1/x"}) {
    SCOPED_TRACE(server);
    Request r = At("/hello");
    r.server = server;
    Exchange x = Perform(r);
    EXPECT_FALSE(x.sent);
    EXPECT_EQ(x.body, "");
  }
  const Functions& api = Api();
  HINTERNET internet = api.InternetOpenA("a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  // An empty name is refused earlier, by InternetConnectA itself, with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(api.InternetConnectA(internet, "", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0),
            nullptr);
  EXPECT_EQ(LastError(), ERROR_INVALID_PARAMETER);
  api.InternetCloseHandle(internet);
  // INTERNET_OPEN_TYPE_PROXY without a proxy string is refused by InternetOpenA.
  EXPECT_EQ(api.InternetOpenA("a", INTERNET_OPEN_TYPE_PROXY, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(LastError(), ERROR_INVALID_PARAMETER);
}

// ---------------------------------------------------------------------------------------------
// TLS with a CA made by the test.

class InetLayerTls : public ::testing::Test {
 protected:
  // Each test gets a fresh CA, and TearDown removes the variable even when an assertion ended the
  // test early.
  void SetUp() override { setenv("SSL_CERT_FILE", ca_.caFile().c_str(), 1); }
  void TearDown() override { unsetenv("SSL_CERT_FILE"); }
  TestCa ca_;
};

TEST_F(InetLayerTls, VerifiedServerAnswers) {
  auto files = ca_.Issue("server", "IP:127.0.0.1,DNS:localhost");
  NginxServer server(StandardLocations(), &files);
  ASSERT_TRUE(server.started()) << server.ErrorLog();
  Request r;
  r.port = server.port();
  r.object = "/echo";
  r.verb = "POST";
  r.body = "secret";
  r.flags |= INTERNET_FLAG_SECURE;
  Exchange x = Perform(r);
  EXPECT_TRUE(x.sent) << x.sendError;
  EXPECT_EQ(x.body, "POST:secret");
  r.server = "localhost";
  EXPECT_EQ(Perform(r).body, "POST:secret");
}

// A self-signed certificate fails the trust check, and one issued for other.invalid fails the name
// check. Neither sends, and neither leaves headers to query.
TEST_F(InetLayerTls, CertificatesTheCaDidNotSignOrForAnotherNameFail) {
  const struct {
    const char* name;
    testing_servers::TlsFiles files;
  } cases[] = {
      {"self-signed", ca_.SelfSigned("rogue", "IP:127.0.0.1")},
      {"other name", ca_.Issue("other", "DNS:other.invalid")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NginxServer server(StandardLocations(), &c.files);
    ASSERT_TRUE(server.started()) << server.ErrorLog();
    Request r;
    r.port = server.port();
    r.object = "/hello";
    r.flags |= INTERNET_FLAG_SECURE;
    Exchange x = Perform(r);
    EXPECT_FALSE(x.sent);
    EXPECT_EQ(x.body, "");
    EXPECT_FALSE(x.queried);
  }
}

TEST_F(InetLayerTls, WithoutTheCaTheServerIsNotTrusted) {
  // Without the test CA, the default trust store rejects the chain with ERROR_INTERNET_INVALID_CA.
  unsetenv("SSL_CERT_FILE");
  auto files = ca_.Issue("server", "IP:127.0.0.1");
  NginxServer server(StandardLocations(), &files);
  ASSERT_TRUE(server.started()) << server.ErrorLog();
  Request r;
  r.port = server.port();
  r.object = "/hello";
  r.flags |= INTERNET_FLAG_SECURE;
  Exchange x = Perform(r);
  EXPECT_FALSE(x.sent);
  EXPECT_EQ(x.sendError, ERROR_INTERNET_INVALID_CA);
}

TEST_F(InetLayerTls, RedirectToHttpsNeedsItsFlag) {
  auto files = ca_.Issue("server", "IP:127.0.0.1");
  NginxServer secure(StandardLocations(), &files);
  ASSERT_TRUE(secure.started()) << secure.ErrorLog();
  // The extra location block is placed before the standard ones.
  NginxServer plain("location = /to-secure { return 302 " + secure.Url("/hello") + "; }\n" +
                    StandardLocations());
  ASSERT_TRUE(plain.started()) << plain.ErrorLog();
  Request r;
  r.port = plain.port();
  r.object = "/to-secure";
  // By default a redirect from HTTP to HTTPS fails the send with
  // ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR, and the 302 stays queryable.
  Exchange refused = Perform(r);
  EXPECT_FALSE(refused.sent);
  EXPECT_EQ(refused.sendError, ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR);
  EXPECT_EQ(refused.raw.rfind("HTTP/1.1 302 ", 0), 0U);

  // With INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS the redirect is followed across schemes.
  r.flags |= INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;
  Exchange followed = Perform(r);
  EXPECT_TRUE(followed.sent);
  EXPECT_EQ(followed.body, "hello");
}

// ---------------------------------------------------------------------------------------------
// Through tinyproxy.

TEST(InetLayerProxy, HttpEntryCarriesHttpAndDefaultEntryCarriesHttps) {
  TestCa ca;
  setenv("SSL_CERT_FILE", ca.caFile().c_str(), 1);
  auto files = ca.Issue("server", "IP:127.0.0.1");
  NginxServer plain(StandardLocations());
  NginxServer secure(StandardLocations(), &files);
  TinyproxyServer proxy;
  ASSERT_TRUE(plain.started() && secure.started());
  ASSERT_TRUE(proxy.started()) << proxy.Log();
  // An "http=" entry applies only to HTTP; a bare address applies to every scheme.
  std::string httpEntry = "http=" + proxy.address();
  std::string anyEntry = proxy.address();

  Request r;
  r.port = plain.port();
  r.object = "/via";
  r.access = INTERNET_OPEN_TYPE_PROXY;
  r.proxy = httpEntry.c_str();
  Exchange x = Perform(r);
  EXPECT_TRUE(x.sent) << x.sendError;
  EXPECT_NE(x.body.find("tinyproxy"), std::string::npos) << x.body;

  r.port = secure.port();
  r.object = "/hello";
  r.flags |= INTERNET_FLAG_SECURE;
  r.proxy = anyEntry.c_str();
  x = Perform(r);
  EXPECT_TRUE(x.sent) << x.sendError;
  EXPECT_EQ(x.body, "hello");
  EXPECT_NE(proxy.Log().find("CONNECT 127.0.0.1:" + std::to_string(secure.port())),
            std::string::npos)
      << proxy.Log();

  // An "http=" entry alone leaves HTTPS requests direct.
  std::string before = proxy.Log();
  r.proxy = httpEntry.c_str();
  x = Perform(r);
  EXPECT_EQ(x.body, "hello");
  // An unchanged proxy log shows that the HTTPS request went direct.
  EXPECT_EQ(proxy.Log().size(), before.size()) << proxy.Log();
  unsetenv("SSL_CERT_FILE");
}

TEST(InetLayerProxy, UnreachableProxyFailsTheSend) {
  NginxServer plain(StandardLocations());
  ASSERT_TRUE(plain.started());
  std::string entry = "127.0.0.1:" + std::to_string(testing_servers::FreePort());
  Request r;
  r.port = plain.port();
  r.object = "/hello";
  r.access = INTERNET_OPEN_TYPE_PROXY;
  r.proxy = entry.c_str();
  Exchange x = Perform(r);
  EXPECT_FALSE(x.sent);
  EXPECT_EQ(x.body, "");
}

// ---------------------------------------------------------------------------------------------
// Servers that break the protocol.

TEST(InetLayerBrokenServer, TruncatedBodyGivesWhatArrived) {
  ScriptedServer server("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
  Request r;
  r.port = server.port();
  Exchange x = Perform(r);
  EXPECT_TRUE(x.sent);
  EXPECT_EQ(x.body, "0123456789");
  // Only 10 of the 100 announced bytes arrive; the final read fails instead of returning zero, and
  // raw holds exactly the header block.
  EXPECT_FALSE(x.lastRead);
  EXPECT_EQ(x.raw, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
}

TEST(InetLayerBrokenServer, ResponseWithoutStatusLineIsAllBody) {
  ScriptedServer server("garbage\r\nmore garbage");
  Request r;
  r.port = server.port();
  Exchange x = Perform(r);
  EXPECT_TRUE(x.sent);
  EXPECT_EQ(x.body, "garbage\r\nmore garbage");
  // Without a status line the whole reply is body, and the query reports an "HTTP/1.0 200 OK"
  // block with no headers.
  EXPECT_EQ(x.raw, "HTTP/1.0 200 OK\r\n\r\n");
}

TEST(InetLayerBrokenServer, ClosedMidHeadersFailsTheSend) {
  // Headers cut mid-line, an empty reply, a status code that is not a number and an unknown
  // version all fail the send, with no body and no headers.
  const char* responses[] = {"HTTP/1.1 200 OK\r\nContent-Le", "", "HTTP/1.1 abc\r\n\r\nbody",
                             "HTTP/9.9 200 OK\r\n\r\n"};
  for (const char* response : responses) {
    SCOPED_TRACE(response);
    ScriptedServer server(response);
    Request r;
    r.port = server.port();
    Exchange x = Perform(r);
    EXPECT_FALSE(x.sent);
    EXPECT_EQ(x.body, "");
    EXPECT_FALSE(x.queried);
  }
}

}  // namespace
