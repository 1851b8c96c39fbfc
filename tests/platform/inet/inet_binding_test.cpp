// Tests of the binder (names, first-use binding, the test switch) and of the layer's handle rules
// that need no server.

#include <gtest/gtest.h>

#include <string>

#include "platform/inet/inet.h"
#include "tests/platform/inet/inet_double.h"

namespace {

using namespace inet;  // NOLINT(google-build-using-namespace): WinINet's names read best bare

// Names resolve only by exact, case-sensitive match: the W variant, a lowercase spelling, the
// empty name, a trailing space and a null pointer each give null.
TEST(ResolveFunction, KnowsTheSevenNamesAndNoOther) {
  for (const char* name :
       {"InternetOpenA", "InternetConnectA", "HttpOpenRequestA", "HttpSendRequestA",
        "InternetReadFile", "HttpQueryInfoA", "InternetCloseHandle"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(ResolveFunction(name), nullptr);
  }
  for (const char* name : {"InternetOpenW", "internetopena", "", "InternetOpenA "}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ResolveFunction(name), nullptr);
  }
  EXPECT_EQ(ResolveFunction(nullptr), nullptr);
}

// While an InetDouble lives, Api() hands out a different table, and its destruction brings back
// the very table that was bound before.
TEST(Api, TheDoubleTakesOverAndGivesBack) {
  const Functions* bound = &Api();
  {
    inet_double::InetDouble fake;
    EXPECT_NE(&Api(), bound);
    HINTERNET h = Api().InternetOpenA("agent", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    EXPECT_EQ(h, fake.internetHandle());
    ASSERT_EQ(fake.opens.size(), 1U);
    EXPECT_EQ(fake.opens[0].agent, "agent");
    // A null proxy is recorded as nullopt, not as an empty string.
    EXPECT_FALSE(fake.opens[0].proxy.has_value());
  }
  EXPECT_EQ(&Api(), bound);
  // Back on the real table, a first close of a handle succeeds and a second close of the same
  // handle fails with ERROR_INVALID_HANDLE.
  HINTERNET real = Api().InternetOpenA("agent", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  EXPECT_NE(real, nullptr);
  EXPECT_TRUE(Api().InternetCloseHandle(real));
  EXPECT_FALSE(Api().InternetCloseHandle(real));
  EXPECT_EQ(LastError(), ERROR_INVALID_HANDLE);
}

// Proxy access needs a non-null proxy text, but any text is taken, even an empty or malformed one;
// access values other than the three named ones are refused.
TEST(Layer, OpenChecksItsArguments) {
  const struct {
    DWORD access;
    const char* proxy;
    bool opens;
  } cases[] = {
      {INTERNET_OPEN_TYPE_DIRECT, nullptr, true},
      {INTERNET_OPEN_TYPE_PRECONFIG, nullptr, true},
      {INTERNET_OPEN_TYPE_PROXY, "127.0.0.1:1", true},
      {INTERNET_OPEN_TYPE_PROXY, "http=127.0.0.1:1", true},
      {INTERNET_OPEN_TYPE_PROXY, "", true},
      {INTERNET_OPEN_TYPE_PROXY, "=;;= ftp=x", true},
      {INTERNET_OPEN_TYPE_PROXY, nullptr, false},
      {2, nullptr, false},
      {99, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.access) + " " + (c.proxy ? c.proxy : "(null)"));
    HINTERNET h = Api().InternetOpenA("a", c.access, c.proxy, "", 0);
    EXPECT_EQ(h != nullptr, c.opens);
    if (h != nullptr) {
      Api().InternetCloseHandle(h);
    } else {
      // Each refused open is expected to leave ERROR_INVALID_PARAMETER.
      EXPECT_EQ(LastError(), ERROR_INVALID_PARAMETER);
    }
  }
}

TEST(Layer, HandlesOfTheWrongKindAreRefused) {
  const Functions& api = Api();
  HINTERNET internet = api.InternetOpenA(nullptr, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  ASSERT_NE(internet, nullptr);
  // An internet handle where a connection handle is wanted is a wrong kind, not an invalid handle.
  EXPECT_EQ(api.HttpOpenRequestA(internet, "GET", "/", nullptr, nullptr, nullptr, 0, 0), nullptr);
  EXPECT_EQ(LastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  EXPECT_EQ(api.InternetConnectA(nullptr, "h", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0),
            nullptr);
  EXPECT_EQ(LastError(), ERROR_INVALID_HANDLE);
  // A null server name and a service other than INTERNET_SERVICE_HTTP are both refused; the error
  // code is not checked here.
  EXPECT_EQ(
      api.InternetConnectA(internet, nullptr, 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0),
      nullptr);
  EXPECT_EQ(api.InternetConnectA(internet, "h", 80, nullptr, nullptr, 1, 0, 0), nullptr);

  // Connecting to a name that cannot resolve, on port 0, still yields a handle, so no network is
  // touched before a send.
  HINTERNET connection =
      api.InternetConnectA(internet, "h.invalid", 0, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  ASSERT_NE(connection, nullptr);
  // All-null request arguments are accepted.
  HINTERNET request =
      api.HttpOpenRequestA(connection, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0);
  ASSERT_NE(request, nullptr);
  char buffer[16];
  // The count starts at 5 so the test can see that a refused read still sets it to 0.
  DWORD count = 5;
  EXPECT_FALSE(api.InternetReadFile(connection, buffer, sizeof buffer, &count));
  EXPECT_EQ(count, 0U);
  EXPECT_FALSE(api.HttpSendRequestA(internet, nullptr, 0, nullptr, 0));

  // Before any send the raw header text is the empty header block.
  DWORD length = sizeof buffer;
  // With room for 16 bytes, the reported length is 4, the text without a terminating NUL.
  EXPECT_TRUE(api.HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer, &length, nullptr));
  EXPECT_EQ(std::string(buffer, length), "\r\n\r\n");
  length = sizeof buffer;
  EXPECT_FALSE(api.HttpQueryInfoA(request, 1, buffer, &length, nullptr));

  // Closing the internet handle closes its children.
  EXPECT_TRUE(api.InternetCloseHandle(internet));
  // Both children are already closed with their parent, so closing them again fails.
  EXPECT_FALSE(api.InternetCloseHandle(request));
  EXPECT_FALSE(api.InternetCloseHandle(connection));
}

}  // namespace
