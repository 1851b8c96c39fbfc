// Tests of the URL routines: UrlDomain() on both of its roads, UrlPort() and UrlPath().

#include "web/url_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace {

// Without a label count: the host under each combination of the root and keep-port switches, the
// port and the path.
TEST(UrlParts, SchemeRoadTable) {
  const struct {
    Text url;
    Text host, root, keepPort, rootKeepPort;
    int port;
    Text path;
  } cases[] = {
      {"http://www.example.com/a/b?x=1", "www.example.com", "example.com", "www.example.com",
       "example.com", 80, "/a/b?x=1"},
      {"https://Example.COM:8443", "example.com", "example.com", "example.com:8443",
       "example.com:8443", 8443, "/"},
      {"HTTPS://WWW.Example.COM/Index.HTML?Q=1#Top", "www.example.com", "example.com",
       "www.example.com", "example.com", 443, "/Index.HTML?Q=1#Top"},
      {"www.example.com/x", "www.example.com", "example.com", "www.example.com", "example.com", 80,
       "/x"},
      {"HTTP://a.b.example.com:81/p?q#f", "a.b.example.com", "example.com", "a.b.example.com:81",
       "example.com:81", 81, "/p?q#f"},
      {"http://www.example.com?x=1", "www.example.com?x=1", "example.com?x=1",
       "www.example.com?x=1", "example.com?x=1", 80, "/"},
      {"http://www.example.com?x=1.2", "www.example.com?x=1.2", "com?x=1.2",
       "www.example.com?x=1.2", "com?x=1.2", 80, "/"},
      {"http://user:@www.example.com:8080/p", "user", "example.com", "user:@www.example.com:8080",
       "example.com:8080", 8080, "/p"},
      {"http://user:@www.example.com/", "user", "example.com", "user:@www.example.com",
       "example.com", 0, "/"},
      {"www.example.com/?go=http://a.example/b", "a.example", "a.example", "a.example", "a.example",
       80, "/b"},
      {"https.example.com/x", "https.example.com", "example.com", "https.example.com",
       "example.com", 443, "/x"},
      {"http://www.example.com:/x", "www.example.com", "example.com",
       "www.example.com:", "example.com:", 0, "/x"},
      {"http://www.example.com./", "www.example.com.", "example.com", "www.example.com.",
       "example.com", 80, "/"},
      {"ftp://files.example.com/x", "ftp", "ftp", "ftp:", "ftp:", 0, "//files.example.com/x"},
      {"", "", "", "", "", 80, "/"},
      {"http:///x", "", "", "", "", 80, "///x"},
      {"http://:8080/x", "", "", ":8080", ":8080", 8080, "//:8080/x"},
      {"//www.example.com/x", "", "", "", "", 80, "//www.example.com/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UrlDomain(c.url), c.host);
    EXPECT_EQ(UrlDomain(c.url, /*root=*/true), c.root);
    EXPECT_EQ(UrlDomain(c.url, false, /*keepPort=*/true), c.keepPort);
    EXPECT_EQ(UrlDomain(c.url, true, true), c.rootKeepPort);
    EXPECT_EQ(UrlPort(c.url), c.port);
    EXPECT_EQ(UrlPath(c.url), c.path);
  }
}

// With a label count k: the host for k = 0, 1, 2 with and without the root switch, and for k = 1
// with the keep-port switch.
TEST(UrlDomain, LabelRoadTable) {
  const struct {
    Text url;
    Text k0, k0Root, k1, k1Root, k2, k2Root, k1KeepPort;
  } cases[] = {
      {"http://www.example.com/a/b?x=1", "example.com", "com", "www.example.com", "example.com",
       "www.example.com", "www.example.com", "www.example.com"},
      {"https://Example.COM:8443", "example.com", "com", "example.com", "example.com",
       "example.com", "example.com", "example.com:8443"},
      {"HTTP://a.b.example.com:81/p?q#f", "example.com", "com", "b.example.com", "example.com",
       "a.b.example.com", "b.example.com", "b.example.com:81"},
      {"http://www.example.com?x=1.2", "com?x=1.2", "2", "example.com?x=1.2", "com?x=1.2",
       "www.example.com?x=1.2", "example.com?x=1.2", "example.com?x=1.2"},
      {"http://user:@www.example.com:8080/p", "example.com", "com", "user", "example.com", "user",
       "user", "user:@www.example.com:8080"},
      {"www.example.com/?go=http://a.example/b", "example.com", "com", "www.example.com",
       "example.com", "www.example.com", "www.example.com", "www.example.com"},
      {"http://www.example.com./", "example.com.", "com.", "www.example.com.", "example.com.",
       "www.example.com.", "www.example.com.", "www.example.com."},
      {"ftp://files.example.com/x", "ftp", "ftp", "ftp", "ftp", "ftp", "ftp", "ftp:"},
      {"", "", "", "", "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UrlDomain(c.url, false, false, 0), c.k0);
    EXPECT_EQ(UrlDomain(c.url, true, false, 0), c.k0Root);
    EXPECT_EQ(UrlDomain(c.url, false, false, 1), c.k1);
    EXPECT_EQ(UrlDomain(c.url, true, false, 1), c.k1Root);
    EXPECT_EQ(UrlDomain(c.url, false, false, 2), c.k2);
    EXPECT_EQ(UrlDomain(c.url, true, false, 2), c.k2Root);
    EXPECT_EQ(UrlDomain(c.url, false, true, 1), c.k1KeepPort);
  }
}

TEST(UrlDomain, NegativeLabelCountActsAsZero) {
  const Text urls[] = {
      "http://www.example.com/a/b?x=1",
      "HTTP://a.b.example.com:81/p?q#f",
      "http://www.example.com?x=1.2",
      "http://localhost:8080/",
      "",
      "a.b.c.d.e.f",
  };
  const int counts[] = {-1, -2, INT_MIN};
  for (const Text& url : urls) {
    for (const int k : counts) {
      SCOPED_TRACE(url + " k=" + std::to_string(k));
      for (const bool root : {false, true}) {
        for (const bool keepPort : {false, true}) {
          EXPECT_EQ(UrlDomain(url, root, keepPort, k), UrlDomain(url, root, keepPort, 0));
        }
      }
    }
  }
}

TEST(UrlDomain, LabelCountsBeyondTheDots) {
  const struct {
    Text url;
    int k;
    bool root;
    Text want;
  } cases[] = {
      {"http://a.b.c.d.e/", 1, false, "c.d.e"},
      {"http://a.b.c.d.e/", 2, false, "b.c.d.e"},
      {"http://a.b.c.d.e/", 3, false, "a.b.c.d.e"},
      {"http://a.b.c.d.e/", 4, false, "a.b.c.d.e"},
      {"http://a.b.c.d.e/", 3, true, "b.c.d.e"},
      {"http://a.b.c.d.e/", 4, true, "a.b.c.d.e"},
      {"http://a.b.c.d.e/", INT_MAX, false, "a.b.c.d.e"},
      {"http://a.b.c.d.e/", INT_MAX, true, "a.b.c.d.e"},
      // A dotted IPv4 address is counted like any host.
      {"http://192.0.2.1/x", 0, false, "2.1"},
      {"http://192.0.2.1/x", 1, false, "0.2.1"},
      {"http://192.0.2.1/x", 2, false, "192.0.2.1"},
      {"http://192.0.2.1/x", 0, true, "1"},
      // Only dots in front of the last byte count.
      {"http://a.b./", 0, false, "a.b."},
      {"http://a.b./", 0, true, "b."},
      {"http://.../", 0, false, ".."},
      {"http://.../", 0, true, "."},
      {"http://.../", 1, false, "..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url + " k=" + std::to_string(c.k) + (c.root ? " root" : ""));
    EXPECT_EQ(UrlDomain(c.url, c.root, false, c.k), c.want);
  }
}

// A host of many labels: the label road passes over `labelCount` dots from the end, whatever
// their number, and keeps the text behind the next one or two.
TEST(UrlDomain, LabelRoadOverManyLabels) {
  const int labels = 3000;
  std::vector<Text> label;
  Text host;
  for (int i = 0; i < labels; ++i) {
    label.push_back("l" + std::to_string(i));
    host += (i == 0 ? "" : ".") + label.back();
  }
  // The last `n` labels joined again, or the whole host when it has fewer.
  const auto lastLabels = [&](long n) {
    Text kept;
    for (long i = std::max(0L, labels - n); i < labels; ++i) {
      kept += (kept.empty() ? "" : ".") + label[static_cast<std::size_t>(i)];
    }
    return kept;
  };
  const Text url = "http://" + host + ":81/p.q";
  const Text lastWithPort = lastLabels(1) + ":81";
  EXPECT_EQ(UrlDomain(url, false, true, 0), lastLabels(2) + ":81");
  EXPECT_EQ(UrlDomain(url, true, true, 0), lastWithPort);
  for (const int k : {1, 2, 100, labels - 3, labels - 2, labels - 1, labels, INT_MAX}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(UrlDomain(url, false, false, k), lastLabels(static_cast<long>(k) + 2));
    EXPECT_EQ(UrlDomain(url, true, false, k), lastLabels(static_cast<long>(k) + 1));
    EXPECT_EQ(UrlDomain(url, false, true, k), lastLabels(static_cast<long>(k) + 2) + ":81");
  }
  // A dot at the very end is not counted, and stays.
  EXPECT_EQ(UrlDomain("http://" + host + "./", false, false, 1), lastLabels(3) + ".");
}

// A host that also stands, all but its last byte, in front of the scheme: the path is still
// found behind the host's first occurrence.
TEST(UrlPath, HostRepeatedInFront) {
  const Text run(3000, 'a');
  EXPECT_EQ(UrlPath(run + "http://" + run + "b/x?y"), "/x?y");
  EXPECT_EQ(UrlDomain(run + "http://" + run + "b/x?y"), run + "b");
  // The host's first occurrence is at the very beginning here: the path runs from the scheme's "/".
  EXPECT_EQ(UrlPath(run + "b" + run + "http://" + run + "b/x"), "//" + run + "b/x");
}

TEST(UrlParts, TextInFrontOfTheScheme) {
  // In front of "https://" a blank hides the scheme: "http://" is put in front of the whole.
  const Text hidden = " https://www.example.com/x";
  EXPECT_EQ(UrlDomain(hidden), " https");
  EXPECT_EQ(UrlDomain(hidden, false, true), " https:");
  EXPECT_EQ(UrlDomain(hidden, true), " https");
  EXPECT_EQ(UrlPort(hidden), 0);
  EXPECT_EQ(UrlPath(hidden), "//www.example.com/x");
  // The label road removes the marker wherever it stands and keeps the blank on the first label.
  EXPECT_EQ(UrlDomain(hidden, false, false, 0), "example.com");
  EXPECT_EQ(UrlDomain(hidden, false, false, 1), " www.example.com");
  EXPECT_EQ(UrlDomain(hidden, true, false, 2), " www.example.com");

  // In front of "http://" the scheme road drops it.
  const Text dropped = " http://www.example.com/x";
  EXPECT_EQ(UrlDomain(dropped), "www.example.com");
  EXPECT_EQ(UrlPort(dropped), 80);
  EXPECT_EQ(UrlPath(dropped), "/x");
  EXPECT_EQ(UrlDomain(dropped, false, false, 1), " www.example.com");
}

TEST(UrlParts, BracketedIpv6IsNotRecognised) {
  const struct {
    Text url;
    Text host, keepPort;
    int port;
    Text path;
  } cases[] = {
      {"http://[::1]:8080/x", "[", "[::1]:8080", 8080, "/x"},
      {"http://[::1]/x", "[", "[::1]", 1, "/x"},
      {"http://[2001:db8::7]/", "[2001", "[2001:db8::7]", 7, "/"},
      {"https://[2001:db8::a]/x", "[2001", "[2001:db8::a]", 0, "/x"},
      {"https://[2001:DB8::1]:8443/P", "[2001", "[2001:db8::1]:8443", 8443, "/P"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UrlDomain(c.url), c.host);
    EXPECT_EQ(UrlDomain(c.url, false, true), c.keepPort);
    EXPECT_EQ(UrlPort(c.url), c.port);
    EXPECT_EQ(UrlPath(c.url), c.path);
  }
}

TEST(UrlParts, UserInformationStaysInTheHost) {
  const struct {
    Text url;
    Text host, root, k0, keepPort;
    int port;
    Text path;
  } cases[] = {
      // A user name alone stays in front of the host name.
      {"http://user@www.example.com/x", "user@www.example.com", "example.com", "example.com",
       "user@www.example.com", 80, "/x"},
      // With a password the host is the user name, and the port is read from the password on.
      {"http://user:secret@www.example.com/x", "user", "example.com", "example.com",
       "user:secret@www.example.com", 0, "/x"},
      {"http://user:8pw@www.example.com/x", "user", "example.com", "example.com",
       "user:8pw@www.example.com", 8, "/x"},
      {"http://user:pw@www.example.com:8080/x", "user", "example.com", "example.com",
       "user:pw@www.example.com:8080", 8080, "/x"},
      {"https://user:pw@www.example.com/x", "user", "example.com", "example.com",
       "user:pw@www.example.com", 0, "/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UrlDomain(c.url), c.host);
    EXPECT_EQ(UrlDomain(c.url, true), c.root);
    EXPECT_EQ(UrlDomain(c.url, false, false, 0), c.k0);
    EXPECT_EQ(UrlDomain(c.url, false, true), c.keepPort);
    EXPECT_EQ(UrlPort(c.url), c.port);
    EXPECT_EQ(UrlPath(c.url), c.path);
  }
}

TEST(UrlParts, HostOfOneLabelWithPort) {
  const Text url = "http://localhost:8080/status";
  for (const bool root : {false, true}) {
    EXPECT_EQ(UrlDomain(url, root), "localhost");
    EXPECT_EQ(UrlDomain(url, root, true), "localhost:8080");
    for (const int k : {-1, 0, 1, 2, INT_MAX}) {
      SCOPED_TRACE(std::to_string(k) + (root ? " root" : ""));
      EXPECT_EQ(UrlDomain(url, root, false, k), "localhost");
      EXPECT_EQ(UrlDomain(url, root, true, k), "localhost:8080");
    }
  }
  EXPECT_EQ(UrlPort(url), 8080);
  EXPECT_EQ(UrlPath(url), "/status");
}

TEST(UrlParts, PortsAndPaths) {
  const struct {
    Text url;
    int port;
    Text path;
  } cases[] = {
      {"https://www.example.com/", 443, "/"},
      {"HTTPS://WWW.EXAMPLE.COM", 443, "/"},
      {"httpsx/", 443, "/"},
      {"http://127.0.0.1:65535/", 65535, "/"},
      {"http://127.0.0.1:99999/", 99999, "/"},
      {"http://127.0.0.1:-5/", -5, "/"},
      {"http://127.0.0.1:4294967297/", 1, "/"},
      {"http://127.0.0.1:8a/", 8, "/"},
      {"http://127.0.0.1:\xA3\xB8\xA3\xB1/", 81, "/"},  // full-width digits
      // The path keeps the URL's case and is found behind the host, whatever its case.
      {"HTTP://WWW.EXAMPLE.COM/Dir/File.TXT", 80, "/Dir/File.TXT"},
      {"http://www.example.com/\xD6\xD0/\xCE\xC4?q=\xC4\xE3", 80, "/\xD6\xD0/\xCE\xC4?q=\xC4\xE3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UrlPort(c.url), c.port);
    EXPECT_EQ(UrlPath(c.url), c.path);
  }
}

TEST(UrlDomain, LowersAsciiOnly) {
  // The second byte of a two-byte character is never lowered.
  EXPECT_EQ(UrlDomain("http://\xD6X.Example.COM/"), "\xD6X.example.com");
  EXPECT_EQ(UrlDomain("http://\xC4\xE3\xBA\xC3.CN/x"), "\xC4\xE3\xBA\xC3.cn");
}

// Odd bytes, lone lead bytes and extreme label counts: every call returns, the path begins
// with "/" and the host is a piece of the lowered URL.
TEST(UrlParts, OddInputGivesSomeResult) {
  const Text urls[] = {
      "",
      "/",
      ":",
      ".",
      "\xFF",
      "\x80",
      "http://",
      "https://",
      "http://\xD6",
      "http://\xD6/",
      "http://a\xD6/b",
      "http:\xD6//x/",
      "\x81:\x81.\x81/\x81",
      "\x01\x02\x7F\xFE\xFF",
      "::::////....",
      "https://https://http://x/",
      "http://\xA1\xA1.\xA1\xA1:\xA1\xA1/",
  };
  const std::optional<int> counts[] = {std::nullopt, INT_MIN, -1, 0, 1, 3, INT_MAX};
  for (const Text& url : urls) {
    SCOPED_TRACE(url);
    const Text lowered = ToLowerAscii(url);
    const Text path = UrlPath(url);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '/');
    (void)UrlPort(url);
    for (const auto& k : counts) {
      for (const bool root : {false, true}) {
        for (const bool keepPort : {false, true}) {
          const Text host = UrlDomain(url, root, keepPort, k);
          EXPECT_NE(lowered.find(host), Text::npos) << host;
        }
      }
    }
  }
}

}  // namespace
