// Tests of HttpRequest() call by call, on the recording double of the WinINet functions: the
// request it makes (verb, agent, access type and proxy texts, server, port, object, flags, header
// block, body), what it does with the reads and the raw header text, and what the caller's
// variables hold afterwards.

#include "web/http_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/inet/inet.h"
#include "tests/platform/inet/inet_double.h"
#include "web/cookie_merge.h"

namespace {

using inet_double::InetDouble;
using inet_double::MaybeText;

// The agent passed to InternetOpenA when the header block yields none, as the
// AgentFromTheHeaderBlock cases show.
constexpr const char* kDefaultAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// Order of calls for a run whose opens all succeed. The three handles are closed in the reverse
// order of opening, request first. With no body fed, one InternetReadFile call ends the reading.
const std::vector<std::string> kFullRun = {"InternetOpenA",
                                           "InternetConnectA",
                                           "HttpOpenRequestA",
                                           "HttpSendRequestA",
                                           "InternetReadFile",
                                           "HttpQueryInfoA",
                                           "InternetCloseHandle(request)",
                                           "InternetCloseHandle(connection)",
                                           "InternetCloseHandle(internet)"};

// Both conversions copy byte for byte, so embedded NUL bytes survive.
std::string AsString(const ByteBuffer& bytes) { return std::string(bytes.begin(), bytes.end()); }
ByteBuffer AsBytes(const std::string& text) { return ByteBuffer(text.begin(), text.end()); }

// ---------------------------------------------------------------------------------------------
// The request as made.

TEST(HttpRequest, PlainGetWithEveryOptionAbsent) {
  // Each test makes its own double before calling HttpRequest() and then reads back the calls and
  // arguments recorded on it.
  InetDouble fake;
  ByteBuffer body = HttpRequest("http://example.com/a?b=1");
  EXPECT_TRUE(body.empty());
  EXPECT_EQ(fake.calls, kFullRun);

  ASSERT_EQ(fake.opens.size(), 1U);
  EXPECT_EQ(fake.opens[0].agent, kDefaultAgent);
  // Direct access is made with null proxy texts, not empty strings. The ProxyTexts test shows the
  // non-null case.
  EXPECT_EQ(fake.opens[0].accessType, inet::INTERNET_OPEN_TYPE_DIRECT);
  EXPECT_EQ(fake.opens[0].proxy, std::nullopt);
  EXPECT_EQ(fake.opens[0].proxyBypass, std::nullopt);
  EXPECT_EQ(fake.opens[0].flags, 0U);

  ASSERT_EQ(fake.connects.size(), 1U);
  const auto& connect = fake.connects[0];
  EXPECT_EQ(connect.internet, fake.internetHandle());
  EXPECT_EQ(connect.serverName, "example.com");
  // No port is written in the URL, so the http scheme gives 80.
  EXPECT_EQ(connect.port, 80);
  EXPECT_EQ(connect.userName, std::nullopt);
  EXPECT_EQ(connect.password, std::nullopt);
  EXPECT_EQ(connect.service, inet::INTERNET_SERVICE_HTTP);
  EXPECT_EQ(connect.flags, 0U);
  EXPECT_EQ(connect.context, 0U);

  ASSERT_EQ(fake.openRequests.size(), 1U);
  const auto& open = fake.openRequests[0];
  EXPECT_EQ(open.connection, fake.connectionHandle());
  EXPECT_EQ(open.verb, "GET");
  // The object is everything after the host, with the query kept.
  EXPECT_EQ(open.objectName, "/a?b=1");
  EXPECT_EQ(open.version, "HTTP/1.1");
  EXPECT_EQ(open.referrer, std::nullopt);
  EXPECT_TRUE(open.acceptTypesNull);
  EXPECT_EQ(open.flags, 0x80004010U);
  EXPECT_EQ(open.context, 0U);

  ASSERT_EQ(fake.sends.size(), 1U);
  const auto& send = fake.sends[0];
  EXPECT_EQ(send.request, fake.requestHandle());
  // The default lines come in a fixed order, joined by CR LF with no trailing break. The Referer
  // line carries the URL, and the length passed is the block's byte count.
  const std::string block =
      "Accept: */*\r\nReferer: http://example.com/a?b=1\r\nAccept-Language: zh-cn";
  EXPECT_EQ(send.headers, block);
  EXPECT_EQ(send.headersLength, block.size());
  EXPECT_FALSE(send.optionalNull);  // an empty string of length 0
  EXPECT_EQ(send.optional, "");
  EXPECT_EQ(send.optionalLength, 0U);

  // Each read asks for 1024 bytes. With nothing fed, the first read ends the loop.
  ASSERT_EQ(fake.readCalls.size(), 1U);
  EXPECT_EQ(fake.readCalls[0].file, fake.requestHandle());
  EXPECT_EQ(fake.readCalls[0].bytesToRead, 1024U);

  ASSERT_EQ(fake.queries.size(), 1U);
  const auto& query = fake.queries[0];
  EXPECT_EQ(query.request, fake.requestHandle());
  // The raw headers are asked for into a 5000-byte buffer filled with spaces beforehand. That
  // buffer is what a failed query leaves behind, as FailedQueryLeavesFiveThousandSpaces shows.
  EXPECT_EQ(query.infoLevel, inet::HTTP_QUERY_RAW_HEADERS_CRLF);
  EXPECT_FALSE(query.bufferNull);
  EXPECT_EQ(query.bufferLength, 5000U);
  EXPECT_EQ(query.bufferBefore, std::string(5000, ' '));
  EXPECT_TRUE(query.indexNull);
}

// Method 1 gives POST and the https scheme gives port 443. A Content-Type line is appended after
// the default lines. The post text is copied into postBytes and sent as the body, 13 bytes, and
// postText itself is left as it was.
TEST(HttpRequest, HttpsPostFillsPostBytesFromPostText) {
  InetDouble fake;
  Text postText = "name=a&page=2";
  ByteBuffer postBytes;
  (void)HttpRequest("https://example.com/login",
                    {.method = 1, .postText = &postText, .postBytes = &postBytes});
  EXPECT_EQ(fake.openRequests.at(0).verb, "POST");
  EXPECT_EQ(fake.connects.at(0).port, 443);
  EXPECT_EQ(fake.openRequests.at(0).flags, 0x80800010U);
  EXPECT_EQ(fake.sends.at(0).headers,
            "Accept: */*\r\nReferer: https://example.com/login\r\nAccept-Language: zh-cn\r\n"
            "Content-Type: application/x-www-form-urlencoded");
  EXPECT_EQ(fake.sends.at(0).optional, "name=a&page=2");
  EXPECT_EQ(fake.sends.at(0).optionalLength, 13U);
  EXPECT_EQ(AsString(postBytes), "name=a&page=2");
  EXPECT_EQ(postText, "name=a&page=2");
}

// Methods 0 to 7 pick a verb. Any other value, negative or large, falls back to GET. Every verb
// but GET sends the body, and only POST adds a Content-Type line.
TEST(HttpRequest, MethodTableAndBodies) {
  const struct {
    int method;
    const char* verb;
    bool sendsBody;
    bool contentType;
  } cases[] = {
      {0, "GET", false, false},
      {1, "POST", true, true},
      {2, "HEAD", true, false},
      {3, "PUT", true, false},
      {4, "OPTIONS", true, false},
      {5, "DELETE", true, false},
      {6, "TRACE", true, false},
      {7, "CONNECT", true, false},
      {8, "GET", false, false},
      {9, "GET", false, false},
      {-1, "GET", false, false},
      {1 << 30, "GET", false, false},
      {-2147483647 - 1, "GET", false, false},
  };
  // A fresh double and an empty postBytes for each case keep one case's body from reaching the
  // next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    InetDouble fake;
    Text postText = "x";
    ByteBuffer postBytes;
    (void)HttpRequest("http://example.com/",
                      {.method = c.method, .postText = &postText, .postBytes = &postBytes});
    EXPECT_EQ(fake.openRequests.at(0).verb, c.verb);
    const auto& send = fake.sends.at(0);
    EXPECT_EQ(send.optional, c.sendsBody ? "x" : "");
    EXPECT_EQ(send.optionalLength, c.sendsBody ? 1U : 0U);
    EXPECT_EQ(AsString(postBytes), c.sendsBody ? "x" : "");
    EXPECT_EQ(send.headers->find("Content-Type") != std::string::npos, c.contentType);
  }
}

// Four body sources, each in its own scope so that every double records one run.
TEST(HttpRequest, BodyChoice) {
  {
    // GET neither sends a body nor touches postBytes, even when postBytes already holds bytes.
    SCOPED_TRACE("GET leaves postBytes alone and sends nothing");
    InetDouble fake;
    Text postText = "x";
    ByteBuffer postBytes = AsBytes("kept");
    (void)HttpRequest("http://example.com/",
                      {.method = 0, .postText = &postText, .postBytes = &postBytes});
    EXPECT_EQ(fake.sends.at(0).optionalLength, 0U);
    EXPECT_EQ(AsString(postBytes), "kept");
  }
  {
    // Non-empty postBytes is sent whole, with its NUL byte and high byte, and the length counts
    // all 4 bytes.
    SCOPED_TRACE("non-empty postBytes wins over postText");
    InetDouble fake;
    Text postText = "text";
    ByteBuffer postBytes = AsBytes(std::string("b\0y\xFF", 4));
    (void)HttpRequest("http://example.com/",
                      {.method = 1, .postText = &postText, .postBytes = &postBytes});
    EXPECT_EQ(fake.sends.at(0).optional, std::string("b\0y\xFF", 4));
    EXPECT_EQ(fake.sends.at(0).optionalLength, 4U);
    EXPECT_EQ(AsString(postBytes), std::string("b\0y\xFF", 4));
  }
  {
    // With no body at all, a null pointer of length 0 is sent, unlike the empty string of the
    // plain GET.
    SCOPED_TRACE("no body at all: a null pointer of length 0");
    InetDouble fake;
    (void)HttpRequest("http://example.com/", {.method = 3});
    EXPECT_TRUE(fake.sends.at(0).optionalNull);
    EXPECT_EQ(fake.sends.at(0).optionalLength, 0U);
  }
  {
    // Empty postBytes with no postText gives the same null body, and postBytes stays empty.
    SCOPED_TRACE("postText absent, postBytes given empty");
    InetDouble fake;
    ByteBuffer postBytes;
    (void)HttpRequest("http://example.com/", {.method = 1, .postBytes = &postBytes});
    EXPECT_TRUE(postBytes.empty());
    EXPECT_TRUE(fake.sends.at(0).optionalNull);
  }
}

// A block without a User-Agent name gets the default agent. Each sent block shows the caller's
// lines normalised and kept first, with the missing default lines after them. A line without ": ",
// such as "User-Agent:" alone, is dropped from what is sent.
TEST(HttpRequest, AgentFromTheHeaderBlock) {
  const struct {
    const char* block;
    const char* agent;
    const char* sent;
  } cases[] = {
      {"User-Agent: Agent/1.0\r\nAccept: */*", "Agent/1.0",
       "User-Agent: Agent/1.0\r\nAccept: */*\r\nReferer: http://example.com/\r\n"
       "Accept-Language: zh-cn"},
      {"user-agent: Agent/1.0", "Agent/1.0",
       "User-Agent: Agent/1.0\r\nAccept: */*\r\nReferer: http://example.com/\r\n"
       "Accept-Language: zh-cn"},
      {"Accept: text/html\r\nuser-agent: Agent/1.0", "text/html\r\nuser-agent: Agent/1.0",
       "Accept: text/html\r\nUser-Agent: Agent/1.0\r\nReferer: http://example.com/\r\n"
       "Accept-Language: zh-cn"},
      {"User-Agent: \r\nAccept: */*", "\r\nAccept: */*",
       "User-Agent: \r\nAccept: */*\r\nReferer: http://example.com/\r\nAccept-Language: zh-cn"},
      {"X-Test: 1", kDefaultAgent,
       "X-Test: 1\r\nAccept: */*\r\nReferer: http://example.com/\r\nAccept-Language: zh-cn"},
      {"", kDefaultAgent, "Accept: */*\r\nReferer: http://example.com/\r\nAccept-Language: zh-cn"},
      {"User-Agent:   A B  ", "A B",
       "User-Agent:   A B  \r\nAccept: */*\r\nReferer: http://example.com/\r\n"
       "Accept-Language: zh-cn"},
      {"User-Agent:", "", "Accept: */*\r\nReferer: http://example.com/\r\nAccept-Language: zh-cn"},
      {"USER-AGENT:x", "x",
       "Accept: */*\r\nReferer: http://example.com/\r\nAccept-Language: zh-cn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    InetDouble fake;
    // The block is passed by pointer, and the caller's variable ends up holding the block exactly
    // as sent.
    Text headers = c.block;
    (void)HttpRequest("http://example.com/", {.requestHeaders = &headers});
    EXPECT_EQ(fake.opens.at(0).agent, c.agent);
    EXPECT_EQ(fake.sends.at(0).headers, c.sent);
    EXPECT_EQ(headers, c.sent);
  }
}

// An absent or empty proxy text means direct access with null texts, as does one whose first byte
// is NUL. Otherwise the proxy is used with an empty bypass string. For a URL not starting with
// "https" (case ignored), the proxy name gets "http=" in front.
TEST(HttpRequest, ProxyTexts) {
  const Text empty;
  const Text address = "127.0.0.1:8080";
  const Text p = "p";
  const Text twoWords = "p q";
  const Text nulFirst(std::string("\0p", 2));
  const struct {
    const char* url;
    const Text* proxy;
    inet::DWORD access;
    MaybeText name;
    MaybeText bypass;
  } cases[] = {
      {"http://example.com/", nullptr, inet::INTERNET_OPEN_TYPE_DIRECT, std::nullopt, std::nullopt},
      {"http://example.com/", &empty, inet::INTERNET_OPEN_TYPE_DIRECT, std::nullopt, std::nullopt},
      {"http://example.com/", &address, inet::INTERNET_OPEN_TYPE_PROXY, "http=127.0.0.1:8080", ""},
      {"https://example.com/", &address, inet::INTERNET_OPEN_TYPE_PROXY, "127.0.0.1:8080", ""},
      {"HTTPS://example.com/", &p, inet::INTERNET_OPEN_TYPE_PROXY, "p", ""},
      {"example.com/", &twoWords, inet::INTERNET_OPEN_TYPE_PROXY, "http=p q", ""},
      {"http://example.com/", &nulFirst, inet::INTERNET_OPEN_TYPE_DIRECT, std::nullopt,
       std::nullopt},
  };
  for (const auto& c : cases) {
    // Absent proxies are shown as "(absent)" in the trace.
    SCOPED_TRACE(std::string(c.url) + " " + (c.proxy ? *c.proxy : "(absent)"));
    InetDouble fake;
    (void)HttpRequest(c.url, {.proxy = c.proxy});
    EXPECT_EQ(fake.opens.at(0).accessType, c.access);
    EXPECT_EQ(fake.opens.at(0).proxy, c.name);
    EXPECT_EQ(fake.opens.at(0).proxyBypass, c.bypass);
    EXPECT_EQ(fake.opens.at(0).flags, 0U);
  }
}

// The server, port, object and flags all come from the URL. A written port is kept modulo 65536:
// 70000 gives 4464 and -1 gives 65535. An empty port after ":" gives 0, and an empty URL gives
// server "", port 80 and object "/". The flags are pinned as whole values.
TEST(HttpRequest, SecureTestServerPortObjectAndFlags) {
  const struct {
    const char* url;
    bool noRedirect;
    const char* server;
    int port;
    const char* object;
    inet::DWORD flags;
  } cases[] = {
      {"HTTPS://example.com:8443/p#f", true, "example.com", 8443, "/p#f", 0x80A00010},
      {"https://example.com", false, "example.com", 443, "/", 0x80800010},
      {"http://example.com", true, "example.com", 80, "/", 0x80204010},
      {"https:/example.com/x", false, "https", 0, "/example.com/x", 0x80004010},
      {"https.example.com/x", false, "https.example.com", 443, "/x", 0x80004010},
      {"http://www.example.com:/x", false, "www.example.com", 0, "/x", 0x80004010},
      {"http://x:70000/", false, "x", 70000 % 65536, "/", 0x80004010},
      {"http://x:-1/", false, "x", 65535, "/", 0x80004010},
      {"", false, "", 80, "/", 0x80004010},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    InetDouble fake;
    (void)HttpRequest(c.url, {.noRedirect = c.noRedirect});
    EXPECT_EQ(fake.connects.at(0).serverName, c.server);
    EXPECT_EQ(fake.connects.at(0).port, c.port);
    ASSERT_EQ(fake.openRequests.size(), 1U);
    EXPECT_EQ(fake.openRequests[0].objectName, c.object);
    EXPECT_EQ(fake.openRequests[0].flags, c.flags);
  }
}

// The Referer line is the URL exactly as passed, with scheme case and fragment kept, not rebuilt
// from its parts.
TEST(HttpRequest, RefererCarriesTheUrlAsWritten) {
  InetDouble fake;
  (void)HttpRequest("HTTPS://example.com:8443/p#f", {.noRedirect = true});
  EXPECT_EQ(fake.sends.at(0).headers,
            "Accept: */*\r\nReferer: HTTPS://example.com:8443/p#f\r\nAccept-Language: zh-cn");
}

// With completion on, each default line is added only when its name followed by ":" is not found
// anywhere in the block, with case ignored. So "x-referer:" keeps Referer out, and "ACCEPT:" keeps
// Accept out. With completion off, the block is only normalised, and "X-Test:1", having no ": ",
// leaves nothing. Added lines go after the caller's, in the default order.
TEST(HttpRequest, CompletionAndNormalisation) {
  const struct {
    const char* block;
    bool complete;
    int method;
    const char* sent;
  } cases[] = {
      {"ACCEPT: text/html\r\nx-referer: y", true, 0,
       "ACCEPT: text/html\r\nX-Referer: y\r\nAccept-Language: zh-cn"},
      {"X-Test:1", false, 0, ""},
      {"", false, 0, ""},
      {"x-a: 1\r\n\r\nx-b: 2\r\n", false, 1, "X-A: 1\r\nX-B: 2"},
      {"content-type: text/plain", true, 1,
       "Content-Type: text/plain\r\nAccept: */*\r\nReferer: http://example.com/\r\n"
       "Accept-Language: zh-cn"},
      {"X: accept: y", true, 0,  // "accept:" inside a value satisfies the search
       "X: \r\nReferer: http://example.com/\r\nAccept-Language: zh-cn"},
      {"accept-language: en\r\nReferer: r", true, 0,
       "Accept-Language: en\r\nReferer: r\r\nAccept: */*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    InetDouble fake;
    Text headers = c.block;
    (void)HttpRequest(
        "http://example.com/",
        {.method = c.method, .requestHeaders = &headers, .completeHeaders = c.complete});
    EXPECT_EQ(fake.sends.at(0).headers, c.sent);
    EXPECT_EQ(headers, c.sent);
  }
}

// A non-empty cookie text becomes a last "Cookie: " line. A text already starting with "Cookie: "
// is used as it is, while "cookie: " gets the prefix again. An empty cookie text adds no line.
TEST(HttpRequest, CookieLine) {
  const struct {
    const char* cookies;
    bool complete;
    const char* block;
    const char* sent;
  } cases[] = {
      {"a=1; b=2", true, "",
       "Accept: */*\r\nReferer: http://example.com/\r\nAccept-Language: zh-cn\r\n"
       "Cookie: a=1; b=2"},
      {"Cookie: a=1", true, "",
       "Accept: */*\r\nReferer: http://example.com/\r\nAccept-Language: zh-cn\r\nCookie: a=1"},
      {"cookie: a=1", true, "",
       "Accept: */*\r\nReferer: http://example.com/\r\nAccept-Language: zh-cn\r\n"
       "Cookie: cookie: a=1"},
      {"a=1", false, "", "\r\nCookie: a=1"},
      {"a=1", false, "x-y: z", "X-Y: z\r\nCookie: a=1"},
      {"", false, "x-y: z", "X-Y: z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cookies);
    InetDouble fake;
    Text cookies = c.cookies;
    Text headers = c.block;
    (void)HttpRequest(
        "http://example.com/",
        {.cookies = &cookies, .requestHeaders = &headers, .completeHeaders = c.complete});
    EXPECT_EQ(fake.sends.at(0).headers, c.sent);
    EXPECT_EQ(headers, c.sent);
    // The cookie-suppressing flag is set whenever a cookies pointer is given, even to empty text.
    EXPECT_NE(fake.openRequests.at(0).flags & inet::INTERNET_FLAG_NO_COOKIES, 0U);
  }
}

// ---------------------------------------------------------------------------------------------
// What comes back.

TEST(HttpRequest, CookieCaptureFromRawHeaders) {
  // Only lines starting with "Set-Cookie: " in exactly that case and spacing count. Each value is
  // cut at its first ";", trimmed at both ends, and joined with "; ". For example, "  x = 1 ; y"
  // gives "x = 1". A line with no status line before it is still found.
  const struct {
    const char* raw;
    const char* received;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nSet-Cookie: sid=abc; path=/; HttpOnly\r\nSet-Cookie: lang=en\r\n"
       "Content-Length: 0\r\n\r\n",
       "sid=abc; lang=en"},
      {"HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: a=2; path=/\r\n\r\n", "a=1; a=2"},
      {"HTTP/1.1 200 OK\r\nSet-Cookie: a=set-cookie:b\r\n\r\n", "a=b"},
      {"HTTP/1.1 200 OK\r\nset-cookie: a=1\r\nSet-Cookie:a=1\r\nSET-COOKIE: b=2\r\n\r\n", ""},
      {"HTTP/1.1 200 OK\r\n\r\n", ""},
      {"HTTP/1.1 200 OK\r\nSet-Cookie: \r\nSet-Cookie: a=1\r\n\r\n", "; a=1"},
      {"HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: ;x\r\nSet-Cookie: b=2\r\n\r\n",
       "a=1; ; b=2"},
      {"HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: \r\n\r\n", "a=1; "},
      {"HTTP/1.1 200 OK\r\nSet-Cookie: \r\n\r\n", ""},
      {"HTTP/1.1 200 OK\r\nSet-Cookie:  x = 1 ; y\r\n\r\n", "x = 1"},
      {"Set-Cookie: first=1", "first=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    InetDouble fake;
    fake.rawHeaders = c.raw;
    Text received = "stale";
    Text raw = "stale";
    (void)HttpRequest("http://example.com/",
                      {.receivedCookies = &received, .rawResponseHeaders = &raw});
    EXPECT_EQ(raw, c.raw);
    EXPECT_EQ(received, c.received);
    // Without a cookies pointer the flag stays clear.
    EXPECT_EQ(fake.openRequests.at(0).flags & inet::INTERNET_FLAG_NO_COOKIES, 0U);
  }
}

// The merge is that of MergeCookies(), with the caller's cookies as previous and the captured ones
// as received. "sid=old; uid=7" merged with "sid=abc; lang=en" gives "sid=abc; lang=en; uid=7":
// sid=old is dropped because sid was received. Both the cookies and received variables end up with
// the result.
TEST(HttpRequest, MergeIntoTheCallersCookies) {
  const char* raw =
      "HTTP/1.1 200 OK\r\nSet-Cookie: sid=abc; path=/; HttpOnly\r\nSet-Cookie: lang=en\r\n"
      "Content-Length: 0\r\n\r\n";
  {
    InetDouble fake;
    fake.rawHeaders = raw;
    Text cookies = "sid=old; uid=7";
    Text received;
    (void)HttpRequest("http://example.com/", {.cookies = &cookies, .receivedCookies = &received});
    EXPECT_EQ(cookies, "sid=abc; lang=en; uid=7");
    EXPECT_EQ(received, "sid=abc; lang=en; uid=7");
  }
  {
    // With the merge off, the cookies text is untouched and received holds only what was captured.
    SCOPED_TRACE("merge switched off");
    InetDouble fake;
    fake.rawHeaders = raw;
    Text cookies = "sid=old; uid=7";
    Text received;
    (void)HttpRequest("http://example.com/",
                      {.cookies = &cookies, .receivedCookies = &received, .cookieMerge = false});
    EXPECT_EQ(cookies, "sid=old; uid=7");
    EXPECT_EQ(received, "sid=abc; lang=en");
  }
  {
    // An empty cookies text sends no Cookie line, yet it still counts as given for the merge and
    // for the flag.
    SCOPED_TRACE("cookies passed empty: no cookie line, the merge runs");
    InetDouble fake;
    fake.rawHeaders = raw;
    Text cookies;
    Text received;
    (void)HttpRequest("http://example.com/", {.cookies = &cookies, .receivedCookies = &received});
    Text empty;
    Text captured = "sid=abc; lang=en";
    Text merged = MergeCookies(&empty, &captured);
    EXPECT_EQ(cookies, merged);
    EXPECT_EQ(received, merged);
    EXPECT_NE(fake.openRequests.at(0).flags & inet::INTERNET_FLAG_NO_COOKIES, 0U);
    EXPECT_EQ(fake.sends.at(0).headers->find("Cookie"), std::string::npos);
  }
  {
    // With no cookies pointer there is nothing to merge into, and received holds the captured
    // text.
    SCOPED_TRACE("cookies absent: no merge, received alone");
    InetDouble fake;
    fake.rawHeaders = raw;
    Text received;
    (void)HttpRequest("http://example.com/", {.receivedCookies = &received});
    EXPECT_EQ(received, "sid=abc; lang=en");
  }
}

// With no raw headers set on the double, the query fails. raw keeps the 5000 spaces, and nothing
// is captured. The merge still runs: "a = 1; b=deleted" loses its spaces and its deleted item and
// becomes "a=1". The body is still returned.
TEST(HttpRequest, FailedQueryLeavesFiveThousandSpaces) {
  InetDouble fake;
  fake.FeedBody("body");
  Text raw = "stale";
  Text received = "stale";
  Text cookies = "a = 1; b=deleted";
  ByteBuffer body =
      HttpRequest("http://example.com/",
                  {.cookies = &cookies, .receivedCookies = &received, .rawResponseHeaders = &raw});
  EXPECT_EQ(AsString(body), "body");
  EXPECT_EQ(raw, std::string(5000, ' '));
  EXPECT_EQ(cookies, "a=1");
  EXPECT_EQ(received, "a=1");

  // With only receivedCookies given, a failed query turns "stale" into empty text.
  InetDouble second;
  Text alone = "stale";
  (void)HttpRequest("http://example.com/", {.receivedCookies = &alone});
  EXPECT_EQ(alone, "");
}

// The 5000-byte buffer must hold the text and its NUL. A 4999-byte text fits. A 5000-byte text
// does not and counts as a failed query: 5000 spaces and no cookies, while the body is still read.
TEST(HttpRequest, RawHeadersMustFitFiveThousandBytesWithTheirNul) {
  const std::string head = "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nX: ";
  for (std::size_t size : {4999U, 5000U, 6000U}) {
    SCOPED_TRACE(size);
    InetDouble fake;
    // The filler is sized so that the whole text is exactly `size` bytes, with the 4-byte
    // blank-line ending last.
    std::string text = head + std::string(size - head.size() - 4, 'x') + "\r\n\r\n";
    ASSERT_EQ(text.size(), size);
    fake.rawHeaders = text;
    fake.FeedBody("still read");
    Text raw;
    Text received;
    ByteBuffer body = HttpRequest("http://example.com/",
                                  {.receivedCookies = &received, .rawResponseHeaders = &raw});
    EXPECT_EQ(AsString(body), "still read");
    EXPECT_EQ(raw, size < 5000 ? text : std::string(5000, ' '));
    EXPECT_EQ(received, size < 5000 ? "a=1" : "");
  }
}

// The body is fed in pieces smaller than, equal to and larger than the 1024-byte request, and must
// come back whole and in order each time.
TEST(HttpRequest, BodyWholeAndInOrderWhateverTheReadSizes) {
  std::string body;
  for (int i = 0; i < 5000; ++i) {
    // The byte values vary with position, so a lost or reordered piece changes the result.
    body += static_cast<char>(i * 7 + i / 256);
  }
  for (std::size_t piece : {1U, 7U, 1000U, 1023U, 1024U, 4096U}) {
    SCOPED_TRACE(piece);
    InetDouble fake;
    fake.FeedBody(body, piece);
    EXPECT_EQ(AsString(HttpRequest("http://example.com/")), body);
    for (const auto& read : fake.readCalls) {
      EXPECT_EQ(read.bytesToRead, 1024U);
    }
  }
  // A double fed nothing gives an empty body.
  InetDouble empty;
  EXPECT_TRUE(HttpRequest("http://example.com/").empty());
}

TEST(HttpRequest, FailingReadEndsTheBody) {
  InetDouble fake;
  // The third scripted read is the failing one. Bytes from the reads before it are kept, and the
  // fourth read is never made, so three calls are recorded.
  fake.reads = {{"abc", false}, {"def", false}, {"", true}, {"never", false}};
  EXPECT_EQ(AsString(HttpRequest("http://example.com/")), "abcdef");
  EXPECT_EQ(fake.readCalls.size(), 3U);
}

// A failed send changes nothing that follows. Every call is still made in full order, the reads
// give nothing, and the query fails as in the test above.
TEST(HttpRequest, FailedSendGoesUnnoticed) {
  InetDouble fake;
  fake.sendResult = inet::FALSE;
  Text raw;
  Text received = "stale";
  ByteBuffer body = HttpRequest("http://example.com/",
                                {.receivedCookies = &received, .rawResponseHeaders = &raw});
  EXPECT_TRUE(body.empty());
  EXPECT_EQ(fake.calls, kFullRun);
  EXPECT_EQ(raw, std::string(5000, ' '));
  EXPECT_EQ(received, "");
}

// ---------------------------------------------------------------------------------------------
// Early returns leave every by-reference argument alone.

TEST(HttpRequest, FailedOpensCloseWhatWasOpenedAndChangeNothing) {
  // Failing each open step in turn: only the handles already opened are closed, in reverse order.
  // The raw headers and body fed to the double are never reached.
  const struct {
    const char* name;
    bool openFails, connectFails, openRequestFails;
    std::vector<std::string> calls;
  } cases[] = {
      {"open", true, false, false, {"InternetOpenA"}},
      {"connect",
       false,
       true,
       false,
       {"InternetOpenA", "InternetConnectA", "InternetCloseHandle(internet)"}},
      {"open request",
       false,
       false,
       true,
       {"InternetOpenA", "InternetConnectA", "HttpOpenRequestA", "InternetCloseHandle(connection)",
        "InternetCloseHandle(internet)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InetDouble fake;
    fake.openFails = c.openFails;
    fake.connectFails = c.connectFails;
    fake.openRequestFails = c.openRequestFails;
    fake.rawHeaders = "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\n\r\n";
    fake.FeedBody("body");
    const Text postText = "post";
    Text cookies = "c=1";
    Text received = "r=1";
    Text headers = "user-agent: me";
    Text raw = "raw";
    ByteBuffer postBytes;
    const Text proxy = "127.0.0.1:1";
    ByteBuffer body = HttpRequest("http://example.com/", {.method = 1,
                                                          .postText = &postText,
                                                          .cookies = &cookies,
                                                          .receivedCookies = &received,
                                                          .requestHeaders = &headers,
                                                          .rawResponseHeaders = &raw,
                                                          .postBytes = &postBytes,
                                                          .proxy = &proxy});
    EXPECT_TRUE(body.empty());
    EXPECT_EQ(fake.calls, c.calls);
    EXPECT_EQ(postText, "post");
    EXPECT_EQ(cookies, "c=1");
    EXPECT_EQ(received, "r=1");
    EXPECT_EQ(headers, "user-agent: me");
    EXPECT_EQ(raw, "raw");
    // postBytes stays empty even with method 1 and a postText, so it is filled only after all
    // three opens succeed.
    EXPECT_TRUE(postBytes.empty());
    EXPECT_EQ(proxy, "127.0.0.1:1");
  }
}

// After a full run, the header variable holds the sent block, postBytes holds the post text, and
// the URL, post text and proxy are unchanged. Both cookie variables hold the merge of "c=1" with
// the captured "s=2".
TEST(HttpRequest, StateAfterASuccessfulOpen) {
  InetDouble fake;
  fake.rawHeaders = "HTTP/1.1 200 OK\r\nSet-Cookie: s=2\r\n\r\n";
  fake.FeedBody("ok");
  const Text url = "http://example.com/x";
  const Text postText = "p=1";
  Text cookies = "c=1";
  Text received = "old";
  Text headers = "x-a: 1";
  Text raw = "old";
  ByteBuffer postBytes;
  const Text proxy = "127.0.0.1:1";
  ByteBuffer body = HttpRequest(url, {.method = 1,
                                      .postText = &postText,
                                      .cookies = &cookies,
                                      .receivedCookies = &received,
                                      .requestHeaders = &headers,
                                      .rawResponseHeaders = &raw,
                                      .postBytes = &postBytes,
                                      .proxy = &proxy});
  EXPECT_EQ(AsString(body), "ok");
  EXPECT_EQ(url, "http://example.com/x");
  EXPECT_EQ(postText, "p=1");
  EXPECT_EQ(proxy, "127.0.0.1:1");
  EXPECT_EQ(headers, *fake.sends.at(0).headers);
  EXPECT_EQ(headers,
            "X-A: 1\r\nAccept: */*\r\nReferer: http://example.com/x\r\nAccept-Language: zh-cn\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nCookie: c=1");
  EXPECT_EQ(AsString(postBytes), "p=1");
  EXPECT_EQ(raw, "HTTP/1.1 200 OK\r\nSet-Cookie: s=2\r\n\r\n");
  EXPECT_EQ(received, cookies);
  Text before = "c=1";
  Text got = "s=2";
  EXPECT_EQ(cookies, MergeCookies(&before, &got));
}

// ---------------------------------------------------------------------------------------------
// Bad input: any text gives a request or an empty result, never a crash.

TEST(HttpRequest, AnyTextIsTakenWithoutHarm) {
  // Malformed URLs, NUL and high bytes, 70000-byte texts and a 30-digit port. Each text serves as
  // URL, cookies, proxy and fed body. The second loop pairs it with an empty block, a block with a
  // high byte, and the text itself, used as raw headers, request headers and post text.
  const std::string texts[] = {
      "",
      ":",
      "\r\n",
      "http://",
      "https://",
      "https://:",
      "http://[::1",
      "http://a:b:c@/",
      "User-Agent:",
      "Cookie:",
      "Set-Cookie: ;;;",
      std::string("a\0b", 3),
      "\xD6\xD0\xCE\xC4://\xA1\xA1/\xFF",
      "\xFF",
      std::string(70000, 'x'),
      std::string(70000, ':'),
      "http://" + std::string(3000, 'h') + ":" + std::string(30, '9') + "/",
  };
  for (const std::string& a : texts) {
    for (const std::string& b : {std::string(""), std::string("User-Agent: \xFF"), a}) {
      InetDouble fake;
      fake.rawHeaders = b;
      fake.FeedBody(a);
      Text cookies = a;
      Text received;
      Text headers = b;
      Text raw;
      const Text proxy = a;
      const Text postText = b;
      // The method runs from 0 to 8, so a value outside the verb table is included.
      ByteBuffer body = HttpRequest(a, {.method = static_cast<int>(a.size() % 9),
                                        .postText = &postText,
                                        .cookies = &cookies,
                                        .receivedCookies = &received,
                                        .requestHeaders = &headers,
                                        .rawResponseHeaders = &raw,
                                        .proxy = &proxy});
      // Whatever the URL and headers, the fed body comes back unchanged.
      EXPECT_EQ(AsString(body), a);
      // Every run here gets past all three opens, so all three handles are closed.
      EXPECT_EQ(fake.closes.size(), 3U);
    }
  }
}

}  // namespace
