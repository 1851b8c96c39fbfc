// Tests of HttpRequest() against servers that misbehave on purpose: oversized and broken headers,
// bodies cut short, redirect loops, a byte at a time, stalls, bad certificates, a 1 GiB body and
// 10,000 cookies. Each checks what the caller is handed back (body, raw response headers, the
// cookies received and merged) and that the call ends in bounded time.
//
// Run with "--fetch URL SIZE" the executable is the child process of the 1 GiB test instead: it
// makes one HttpRequest() for URL, checks the body and prints its own peak memory.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/integration/support/servers.h"
#include "web/http_request.h"

namespace {

using testing_servers::NginxServer;
using testing_servers::ScriptedConnection;
using testing_servers::ScriptedServer;
using testing_servers::StandardLocations;
using testing_servers::TestCa;

using Clock = std::chrono::steady_clock;

// The raw header text for a failure message: 5000 spaces are named, not printed.
std::string Shown(const Text& raw) { return raw == std::string(5000, ' ') ? "(5000 spaces)" : raw; }

std::string AsString(const ByteBuffer& bytes) { return std::string(bytes.begin(), bytes.end()); }

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// What one HttpRequest() hands back to its caller.
struct Outcome {
  std::string body;
  Text raw;
  Text received;
  Text cookies;  // the caller's cookie text after the call
  Text headers;  // the header block as sent
  double seconds = 0;
};

// One GET of `url`. With `cookies` the caller keeps its own cookies (and the merge runs);
// without, the process-wide store is in use.
Outcome Fetch(const std::string& url, const Text* cookies = nullptr, bool noRedirect = false) {
  Outcome out;
  out.received = "stale";
  out.raw = "stale";
  HttpRequestOptions options;
  options.receivedCookies = &out.received;
  options.rawResponseHeaders = &out.raw;
  options.requestHeaders = &out.headers;
  options.noRedirect = noRedirect;
  if (cookies != nullptr) {
    out.cookies = *cookies;
    options.cookies = &out.cookies;
  }
  auto start = Clock::now();
  out.body = AsString(HttpRequest(url, options));
  out.seconds = SecondsSince(start);
  return out;
}

// The path of a request line "GET /path HTTP/1.1".
std::string RequestPath(const std::string& request) {
  std::size_t start = request.find(' ');
  std::size_t end = request.find(' ', start + 1);
  return start == std::string::npos || end == std::string::npos
             ? std::string()
             : request.substr(start + 1, end - start - 1);
}

// ---------------------------------------------------------------------------------------------
// Raw headers far over 5000 bytes.

TEST(HostileServer, RawHeadersOverTheBufferGiveSpacesButTheBody) {
  // The raw header text is the header bytes as sent here, so its length is exact: 4999 bytes and
  // the NUL fit the 5000-byte buffer, 5000 do not.
  auto headerOfLength = [](std::size_t length) {
    std::string head = "HTTP/1.1 200 OK\r\nSet-Cookie: sid=7; path=/\r\nContent-Length: 4\r\n";
    std::string filler = "X-Fill: ";
    std::size_t rest = length - head.size() - filler.size() - 4;  // CR LF, then the empty line
    return head + filler + std::string(rest, 'f') + "\r\n\r\n";
  };
  std::string manyLines = "HTTP/1.1 200 OK\r\nSet-Cookie: sid=7\r\nContent-Length: 4\r\n";
  for (int i = 0; i < 3000; ++i) {
    manyLines += "X-Line-" + std::to_string(i) + ": " + std::string(10, 'v') + "\r\n";
  }
  manyLines += "\r\n";
  const std::string oneLongLine =
      "HTTP/1.1 200 OK\r\nSet-Cookie: sid=7\r\nX-Long: " + std::string(90 * 1024, 'L') +
      "\r\nContent-Length: 4\r\n\r\n";

  const struct {
    const char* name;
    std::string head;
    bool fits;
  } cases[] = {
      {"4999 bytes", headerOfLength(4999), true},
      {"5000 bytes", headerOfLength(5000), false},
      {"3000 lines, 75 KB", manyLines, false},
      {"one line of 90 KiB", oneLongLine, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server(c.head + "body");
    const Text mine = "uid=1";
    Outcome got = Fetch(server.Url("/"), &mine);
    EXPECT_EQ(got.body, "body");
    if (c.fits) {
      EXPECT_EQ(Shown(got.raw), c.head);
      EXPECT_EQ(got.received, "sid=7; uid=1");
      EXPECT_EQ(got.cookies, "sid=7; uid=1");
    } else {
      EXPECT_EQ(Shown(got.raw), "(5000 spaces)");
      EXPECT_EQ(got.received, "uid=1");
      EXPECT_EQ(got.cookies, "uid=1");
    }
  }
}

TEST(HostileServer, HeaderBlockOfMegabytesIsRefusedEarly) {
  // A server that never ends its header block: the response is refused once the headers pass a
  // fixed bound, rather than read on and held, and the caller gets the empty result.
  std::atomic<int> megabytesSent{0};
  Outcome got;
  {
    ScriptedServer server([&](ScriptedConnection& c) {
      if (!c.Send("HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\n")) {
        return;
      }
      const std::string line = "X-Flood: " + std::string(998, 'x') + "\r\n";
      std::string block;
      for (int i = 0; i < 1000; ++i) {
        block += line;
      }
      while (megabytesSent < 64 && c.Send(block)) {
        ++megabytesSent;
      }
    });
    const Text mine = "uid=1";
    got = Fetch(server.Url("/"), &mine);
  }
  EXPECT_EQ(got.body, "");
  EXPECT_EQ(Shown(got.raw), "(5000 spaces)");
  EXPECT_EQ(got.received, "uid=1");
  EXPECT_EQ(got.cookies, "uid=1");
  // What the socket buffers took in besides, at most.
  EXPECT_LT(megabytesSent, 32);
}

// ---------------------------------------------------------------------------------------------
// Bodies shorter than announced, connections closed in the headers, garbage status lines.

TEST(HostileServer, BodyShorterThanItsLengthGivesWhatArrived) {
  const std::string head =
      "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nSet-Cookie: t=1; path=/\r\n\r\n";
  const struct {
    const char* name;
    std::string response;
    std::string raw;
    std::string body;
  } cases[] = {
      {"10 of 100000 bytes", head + "0123456789", head, "0123456789"},
      {"no byte of the body", head, head, ""},
      {"3000 of 100000 bytes", head + std::string(3000, 'z'), head, std::string(3000, 'z')},
      {"chunked, cut in a chunk",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nSet-Cookie: t=1\r\n\r\n5\r\nab",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nSet-Cookie: t=1\r\n\r\n", "ab"},
      {"chunked, no last chunk",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nSet-Cookie: t=1\r\n\r\n3\r\nabc\r\n",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nSet-Cookie: t=1\r\n\r\n", "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server(c.response);
    const Text mine = "t=0; u=2";
    Outcome got = Fetch(server.Url("/"), &mine);
    EXPECT_EQ(got.body, c.body);
    EXPECT_EQ(Shown(got.raw), c.raw);
    EXPECT_EQ(got.received, "t=1; u=2");
    EXPECT_EQ(got.cookies, "t=1; u=2");
    EXPECT_LT(got.seconds, 10);
  }
}

TEST(HostileServer, ConnectionClosedInTheHeadersGivesTheEmptyResult) {
  const struct {
    const char* name;
    std::string response;
  } cases[] = {
      {"nothing at all", ""},
      {"half a status line", "HTTP/1.1 2"},
      {"status line only", "HTTP/1.1 200 OK\r\n"},
      {"after a cookie line", "HTTP/1.1 200 OK\r\nSet-Cookie: lost=1\r\n"},
      {"in a header name", "HTTP/1.1 200 OK\r\nSet-Cookie: lost=1\r\nContent-Le"},
      {"before the empty line", "HTTP/1.1 200 OK\r\nSet-Cookie: lost=1\r\nContent-Length: 4\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server(c.response);
    const Text mine = "a=1; b=2";
    Outcome got = Fetch(server.Url("/"), &mine);
    EXPECT_EQ(got.body, "");
    EXPECT_EQ(Shown(got.raw), "(5000 spaces)");
    EXPECT_EQ(got.received, "a=1; b=2");  // the merge of the caller's text and nothing
    EXPECT_EQ(got.cookies, "a=1; b=2");
    EXPECT_EQ(got.headers, "Accept: */*\r\nReferer: " + server.Url("/") +
                               "\r\nAccept-Language: zh-cn\r\nCookie: a=1; b=2");
    EXPECT_LT(got.seconds, 10);

    // Without a cookie text of the caller's the received text is simply empty.
    got = Fetch(server.Url("/"));
    EXPECT_EQ(got.body, "");
    EXPECT_EQ(got.received, "");
  }
}

TEST(HostileServer, GarbageStatusLines) {
  const std::string binary("\x16\x03\x01\x00\xFF\xFE garbage \x00\r\n\r\nrest", 24);
  const std::string noLineEnd(20000, 'g');
  const struct {
    const char* name;
    std::string response;
    std::string body;  // the empty text: the empty result with 5000 spaces as raw headers
    std::string raw;
  } cases[] = {
      // No status line at all: everything is body, under a status line of WinINet's making.
      {"text", "garbage\r\nSet-Cookie: x=1\r\n\r\nmore", "garbage\r\nSet-Cookie: x=1\r\n\r\nmore",
       "HTTP/1.0 200 OK\r\n\r\n"},
      {"binary", binary, binary, "HTTP/1.0 200 OK\r\n\r\n"},
      {"20000 bytes without a line end", noLineEnd, noLineEnd, "HTTP/1.0 200 OK\r\n\r\n"},
      {"HTTPS/1.1", "HTTPS/1.1 200 OK\r\n\r\nbody", "HTTPS/1.1 200 OK\r\n\r\nbody",
       "HTTP/1.0 200 OK\r\n\r\n"},
      // A status line that is one but cannot be read fails the request.
      {"no status code", "HTTP/1.1 abc\r\nSet-Cookie: x=1\r\n\r\nbody", "", ""},
      {"unknown version", "HTTP/9.9 200 OK\r\nSet-Cookie: x=1\r\n\r\nbody", "", ""},
      {"negative code", "HTTP/1.1 -200 OK\r\nSet-Cookie: x=1\r\n\r\nbody", "", ""},
      {"NUL in a header", std::string("HTTP/1.1 200 OK\r\nSet-Cookie: x=") + '\0' + "y\r\n\r\nbody",
       "", ""},
      {"status line of 200 KB", "HTTP/1.1 200 " + std::string(200000, 'r') + "\r\n\r\nbody", "",
       ""},
      // Readable though unusual.
      {"no reason phrase", "HTTP/1.1 200\r\nSet-Cookie: x=1\r\nContent-Length: 4\r\n\r\nbody",
       "body", "HTTP/1.1 200\r\nSet-Cookie: x=1\r\nContent-Length: 4\r\n\r\n"},
      {"bare LF line ends", "HTTP/1.1 200 OK\nSet-Cookie: x=1\nContent-Length: 4\n\nbody", "body",
       "HTTP/1.1 200 OK\r\nSet-Cookie: x=1\r\nContent-Length: 4\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server(c.response);
    Outcome got = Fetch(server.Url("/"));
    EXPECT_EQ(got.body, c.body);
    if (c.raw.empty()) {
      EXPECT_EQ(Shown(got.raw), "(5000 spaces)");
      EXPECT_EQ(got.received, "");
    } else {
      EXPECT_EQ(Shown(got.raw), c.raw);
      EXPECT_EQ(got.received, c.raw.find("Set-Cookie: x=1") != std::string::npos ? "x=1" : "");
    }
    EXPECT_LT(got.seconds, 10);
  }
}

// ---------------------------------------------------------------------------------------------
// Redirect loops.

TEST(HostileServer, RedirectLoopEndsWithTheLastRedirectResponse) {
  // "/a" sends to "/b" and "/b" back to "/a", each setting a cookie of its own.
  ScriptedServer server([](ScriptedConnection& c) {
    const bool atA = RequestPath(c.request()) == "/a";
    c.Send(std::string("HTTP/1.1 302 Found\r\nLocation: ") + (atA ? "/b" : "/a") +
           "\r\nSet-Cookie: " + (atA ? "from=a" : "from=b") +
           "; path=/\r\nContent-Length: 4\r\n\r\n" + (atA ? "at a" : "at b"));
  });
  const Text mine = "uid=9";
  Outcome got = Fetch(server.Url("/a"), &mine);
  // The first request and ten redirects, then the send gives up; the eleventh response is what
  // the caller sees.
  std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 11U);
  for (std::size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(RequestPath(requests[i]), i % 2 == 0 ? "/a" : "/b");
    EXPECT_NE(requests[i].find("\r\nCookie: uid=9\r\n"), std::string::npos) << requests[i];
  }
  EXPECT_EQ(got.body, "at a");
  EXPECT_EQ(got.raw,
            "HTTP/1.1 302 Found\r\nLocation: /b\r\nSet-Cookie: from=a; path=/\r\n"
            "Content-Length: 4\r\n\r\n");
  EXPECT_EQ(got.received, "from=a; uid=9");
  EXPECT_EQ(got.cookies, "from=a; uid=9");
  EXPECT_LT(got.seconds, 10);

  // With redirects switched off the first response is the answer, and one request is made.
  ScriptedServer once([](ScriptedConnection& c) {
    c.Send("HTTP/1.1 301 Moved\r\nLocation: /\r\nContent-Length: 4\r\n\r\nself");
  });
  got = Fetch(once.Url("/"), nullptr, true);
  EXPECT_EQ(got.body, "self");
  EXPECT_EQ(got.raw.rfind("HTTP/1.1 301 Moved\r\n", 0), 0U);
  EXPECT_EQ(once.Requests().size(), 1U);
}

// ---------------------------------------------------------------------------------------------
// Slow servers and stalls. WinINet's receive time-out is 30 s: a receive that brings nothing for
// that long ends the request; bytes that keep coming, however slowly, do not.

TEST(HostileServer, ResponseSentOneByteAtATime) {
  const std::string lengthResponse =
      "HTTP/1.1 200 OK\r\nSet-Cookie: slow=1; path=/\r\nContent-Length: 11\r\n\r\nhello world";
  const std::string chunkedResponse =
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nSet-Cookie: slow=1\r\n\r\n"
      "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n";
  for (const std::string& response : {lengthResponse, chunkedResponse}) {
    SCOPED_TRACE(response);
    ScriptedServer server([&](ScriptedConnection& c) { c.SendSlowly(response, 5); });
    const Text mine = "slow=0";
    Outcome got = Fetch(server.Url("/"), &mine);
    EXPECT_EQ(got.body, "hello world");
    EXPECT_EQ(Shown(got.raw), response.substr(0, response.find("\r\n\r\n") + 4));
    EXPECT_EQ(got.received, "slow=1");
    EXPECT_EQ(got.cookies, "slow=1");
  }
}

TEST(HostileServerSlow, SlowButSteadyServerIsNotCutOff) {
  // 2.2 s between two bytes of the status line (35 s for the line alone) and of the body, 42 s
  // in all: every receive brings a byte well within the time-out, so the whole response arrives.
  const std::string status = "HTTP/1.1 200 OK\r\n";
  const std::string head = status + "Set-Cookie: s=1\r\nContent-Length: 4\r\n\r\n";
  ScriptedServer server([&](ScriptedConnection& c) {
    c.SendSlowly(status, 2200);
    c.Send(head.substr(status.size()));
    c.SendSlowly("body", 2200);
  });
  Outcome got = Fetch(server.Url("/"));
  EXPECT_EQ(got.body, "body");
  EXPECT_EQ(Shown(got.raw), head);
  EXPECT_EQ(got.received, "s=1");
  EXPECT_GT(got.seconds, 40);
}

TEST(HostileServerSlow, ServerSilentBeforeTheHeadersTimesOut) {
  ScriptedServer server([](ScriptedConnection& c) { c.Hold(120 * 1000); });
  const Text mine = "a=1";
  Outcome got = Fetch(server.Url("/"), &mine);
  EXPECT_EQ(got.body, "");
  EXPECT_EQ(Shown(got.raw), "(5000 spaces)");
  EXPECT_EQ(got.received, "a=1");
  EXPECT_GE(got.seconds, 29);
  EXPECT_LT(got.seconds, 45);
}

TEST(HostileServerSlow, ServerSilentInTheBodyTimesOutWithWhatArrived) {
  const std::string head = "HTTP/1.1 200 OK\r\nSet-Cookie: t=1\r\nContent-Length: 100\r\n\r\n";
  ScriptedServer server([&](ScriptedConnection& c) {
    if (c.Send(head + "0123456789")) {
      c.Hold(120 * 1000);
    }
  });
  Outcome got = Fetch(server.Url("/"));
  EXPECT_EQ(got.body, "0123456789");
  EXPECT_EQ(Shown(got.raw), head);
  EXPECT_EQ(got.received, "t=1");
  EXPECT_GE(got.seconds, 29);
  EXPECT_LT(got.seconds, 45);
}

TEST(HostileServerSlow, ServerThatStopsReadingThePostTimesOut) {
  // The server reads the header block and nothing of the 64 MB body: once the socket buffers are
  // full nothing moves.
  ScriptedServer server([](ScriptedConnection& c) { c.Hold(120 * 1000); });
  ByteBuffer post(64U << 20, 'p');
  Text raw;
  auto start = Clock::now();
  ByteBuffer body =
      HttpRequest(server.Url("/"), {.method = 1, .rawResponseHeaders = &raw, .postBytes = &post});
  double seconds = SecondsSince(start);
  EXPECT_TRUE(body.empty());
  EXPECT_EQ(Shown(raw), "(5000 spaces)");
  EXPECT_GE(seconds, 29);
  EXPECT_LT(seconds, 45);
}

// ---------------------------------------------------------------------------------------------
// Certificates.

class HostileTls : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SSL_CERT_FILE", ca_.caFile().c_str(), 1); }
  void TearDown() override { unsetenv("SSL_CERT_FILE"); }
  TestCa ca_;
};

TEST_F(HostileTls, ExpiredNotYetValidAndSelfSignedCertificatesGetNoRequest) {
  const std::string san = "IP:127.0.0.1,DNS:localhost";
  const struct {
    const char* name;
    testing_servers::TlsFiles files;
    bool trusted;
  } cases[] = {
      {"valid", ca_.Issue("valid", san), true},
      {"expired", ca_.IssueDated("expired", san, "20200101000000Z", "20200201000000Z"), false},
      {"not yet valid", ca_.IssueDated("future", san, "20900101000000Z", "20900201000000Z"), false},
      {"self-signed", ca_.SelfSigned("rogue", san), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NginxServer server(StandardLocations(), &c.files);
    ASSERT_TRUE(server.started()) << server.ErrorLog();
    const Text mine = "sid=old";
    Outcome got = Fetch(server.Url("/set-cookie"), &mine);
    if (c.trusted) {
      EXPECT_EQ(got.body, "cookies set");
      EXPECT_EQ(got.received, "sid=abc; lang=en");
      continue;
    }
    EXPECT_EQ(got.body, "");
    EXPECT_EQ(Shown(got.raw), "(5000 spaces)");
    EXPECT_EQ(got.received, "sid=old");
    EXPECT_EQ(got.cookies, "sid=old");
    EXPECT_LT(got.seconds, 10);
    // Nothing of the request reached the server.
    EXPECT_EQ(server.AccessLog(), "");
  }
}

// ---------------------------------------------------------------------------------------------
// 10,000 Set-Cookie lines.

TEST(HostileServer, TenThousandSetCookieLines) {
  std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n";
  for (int i = 0; i < 10000; ++i) {
    head += "Set-Cookie: c" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
  }
  head += "\r\n";
  ScriptedServer server(head + "ok");

  // The caller's own cookies: far more than the raw header buffer holds, so nothing is captured
  // and the merge keeps the caller's text.
  const Text mine = "c1=old; own=1";
  Outcome got = Fetch(server.Url("/"), &mine);
  EXPECT_EQ(got.body, "ok");
  EXPECT_EQ(Shown(got.raw), "(5000 spaces)");
  EXPECT_EQ(got.received, "c1=old; own=1");
  EXPECT_EQ(got.cookies, "c1=old; own=1");

  // The process-wide store: the response is read all the same, and the host still answers the
  // next request ("localhost" keeps these cookies away from other tests' 127.0.0.1).
  NginxServer nginx(StandardLocations());
  ASSERT_TRUE(nginx.started()) << nginx.ErrorLog();
  const std::string port = std::to_string(server.port());
  got = Fetch("http://localhost:" + port + "/");
  EXPECT_EQ(got.body, "ok");
  EXPECT_EQ(got.received, "");
  got = Fetch("http://localhost:" + std::to_string(nginx.port()) + "/show-cookie");
  EXPECT_EQ(got.raw.rfind("HTTP/1.1 200 OK\r\n", 0), 0U) << got.raw;
  EXPECT_EQ(got.body.rfind("[c", 0), 0U) << got.body;
}

// ---------------------------------------------------------------------------------------------
// A 1 GiB body.

constexpr std::uint64_t kWordFactor = 0x9E3779B97F4A7C15ULL;

// The body bytes from `offset` on (a multiple of 8), `size` of them (a multiple of 8).
void FillPattern(std::uint64_t offset, char* out, std::size_t size) {
  for (std::size_t i = 0; i < size; i += 8) {
    std::uint64_t word = (offset + i) * kWordFactor;
    std::memcpy(out + i, &word, 8);
  }
}

// Peak resident size of this process in KiB ("VmHWM" of /proc/self/status), or -1.
long PeakResidentKiB() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) {
    return -1;
  }
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) {
      break;
    }
  }
  std::fclose(status);
  return kib;
}

// The child's side: fetch, check, report on stdout.
int FetchChild(const char* url, const char* sizeText) {
  const std::uint64_t size = std::strtoull(sizeText, nullptr, 10);
  const long before = PeakResidentKiB();
  Text raw;
  ByteBuffer body = HttpRequest(url, {.rawResponseHeaders = &raw});
  const long peak = PeakResidentKiB();
  bool same = body.size() == size;
  std::vector<char> expected(1 << 20);
  for (std::uint64_t at = 0; same && at < body.size(); at += expected.size()) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(expected.size(), size - at));
    FillPattern(at, expected.data(), n);
    same = std::memcmp(body.data() + at, expected.data(), n) == 0;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("size=%zu same=%d before_kib=%ld peak_kib=%ld maxrss_kib=%ld status=%s\n",
              body.size(), same ? 1 : 0, before, peak, usage.ru_maxrss,
              raw.substr(0, raw.find("\r\n")).c_str());
  return 0;
}

TEST(HostileServerSlow, GigabyteBodyAddsNoSecondCopy) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a 1 GiB body under AddressSanitizer's shadow memory and quarantine measures "
                  "the sanitizer, not the request";
#else
  constexpr std::uint64_t kSize = 1ULL << 30;
  // The body is made as it is sent, never stored.
  ScriptedServer server([](ScriptedConnection& c) {
    if (!c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kSize) + "\r\n\r\n")) {
      return;
    }
    std::string piece(1 << 20, '\0');
    for (std::uint64_t at = 0; at < kSize; at += piece.size()) {
      FillPattern(at, piece.data(), piece.size());
      if (!c.Send(piece)) {
        return;
      }
    }
  });
  testing_servers::TempDir dir;
  const std::string log = dir.path() + "/child.log";
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  auto start = Clock::now();
  testing_servers::ChildProcess child({self, "--fetch", server.Url("/big"), std::to_string(kSize)},
                                      log);
  ASSERT_EQ(child.Wait(), 0) << testing_servers::ReadFile(log);
  const double seconds = SecondsSince(start);

  const std::string report = testing_servers::ReadFile(log);
  std::size_t size = 0;
  int same = 0;
  long before = 0;
  long peak = 0;
  long maxrss = 0;
  ASSERT_EQ(
      std::sscanf(report.c_str(), "size=%zu same=%d before_kib=%ld peak_kib=%ld maxrss_kib=%ld",
                  &size, &same, &before, &peak, &maxrss),
      5)
      << report;
  EXPECT_EQ(size, kSize);
  EXPECT_EQ(same, 1);
  EXPECT_NE(report.find("status=HTTP/1.1 200 OK"), std::string::npos) << report;
  // The routine's own result is the one copy of the body; the layer adds a fixed margin at most.
  const long limitKiB = static_cast<long>(kSize / 1024 * 5 / 4) + 32 * 1024;
  EXPECT_GT(peak, 0);
  EXPECT_LE(peak, limitKiB) << report;
  EXPECT_LE(maxrss, limitKiB) << report;
  std::printf("1 GiB body: %.1f s, peak resident %ld MiB (before the request %ld MiB)\n", seconds,
              peak / 1024, before / 1024);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--fetch") == 0) {
    return FetchChild(argv[2], argv[3]);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
