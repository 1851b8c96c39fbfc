// File: tests/platform/inet/inet_double.h
//
// A recording double of the seven WinINet functions, for tests only. While an InetDouble lives,
// inet::Api() hands out its table: every call is recorded with its arguments (texts copied as
// they were passed, null kept apart from empty), the handles are tokens of the double's own, and
// the test decides what the opens return, what each read gives and what the raw header query
// answers.

#ifndef TESTS_PLATFORM_INET_INET_DOUBLE_H_
#define TESTS_PLATFORM_INET_INET_DOUBLE_H_

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/inet/inet.h"

namespace inet_double {

using inet::BOOL;
using inet::DWORD;
using inet::DWORD_PTR;
using inet::HINTERNET;
using inet::INTERNET_PORT;

using MaybeText = std::optional<std::string>;  // nullopt: a null pointer was passed

struct OpenCall {
  MaybeText agent;
  DWORD accessType = 0;
  MaybeText proxy;
  MaybeText proxyBypass;
  DWORD flags = 0;
};

struct ConnectCall {
  HINTERNET internet = nullptr;
  MaybeText serverName;
  INTERNET_PORT port = 0;
  MaybeText userName;
  MaybeText password;
  DWORD service = 0;
  DWORD flags = 0;
  DWORD_PTR context = 0;
};

struct OpenRequestCall {
  HINTERNET connection = nullptr;
  MaybeText verb;
  MaybeText objectName;
  MaybeText version;
  MaybeText referrer;
  bool acceptTypesNull = true;
  DWORD flags = 0;
  DWORD_PTR context = 0;
};

struct SendCall {
  HINTERNET request = nullptr;
  MaybeText headers;  // the dwHeadersLength bytes at lpszHeaders
  DWORD headersLength = 0;
  bool optionalNull = true;
  std::string optional;  // the dwOptionalLength bytes at lpOptional
  DWORD optionalLength = 0;
};

struct ReadCall {
  HINTERNET file = nullptr;
  DWORD bytesToRead = 0;
};

struct QueryCall {
  HINTERNET request = nullptr;
  DWORD infoLevel = 0;
  bool bufferNull = true;
  DWORD bufferLength = 0;    // *lpdwBufferLength on entry
  std::string bufferBefore;  // the buffer's bytes on entry, up to that length
  bool indexNull = true;
};

// A read as the test scripts it: bytes handed out (cut to the requested size, the rest kept for
// the next read), or a failing read.
struct ScriptedRead {
  std::string bytes;
  bool fails = false;
};

class InetDouble {
 public:
  // Installs the double's table; the destructor puts back the one before.
  InetDouble();
  ~InetDouble();
  InetDouble(const InetDouble&) = delete;
  InetDouble& operator=(const InetDouble&) = delete;

  // What the calls answer. A null handle from an open is a failure.
  bool openFails = false;
  bool connectFails = false;
  bool openRequestFails = false;
  BOOL sendResult = inet::TRUE;
  std::deque<ScriptedRead> reads;         // an empty queue reads as the end of the body
  std::optional<std::string> rawHeaders;  // nullopt: the query fails

  // Feeds `body` as reads of `piece` bytes.
  void FeedBody(const std::string& body, std::size_t piece = 1024);

  // What was called. `calls` names every call in order, with its handle: "InternetOpenA",
  // "InternetConnectA", "HttpOpenRequestA", "HttpSendRequestA", "InternetReadFile",
  // "HttpQueryInfoA", "InternetCloseHandle(request)" (or connection, internet, other).
  std::vector<std::string> calls;
  std::vector<OpenCall> opens;
  std::vector<ConnectCall> connects;
  std::vector<OpenRequestCall> openRequests;
  std::vector<SendCall> sends;
  std::vector<ReadCall> readCalls;
  std::vector<QueryCall> queries;
  std::vector<HINTERNET> closes;

  // The handles the double hands out.
  HINTERNET internetHandle() { return &internetToken_; }
  HINTERNET connectionHandle() { return &connectionToken_; }
  HINTERNET requestHandle() { return &requestToken_; }

  // Which function names each call's handle belongs to, for the `calls` record.
  std::string NameOf(HINTERNET handle);

 private:
  const inet::Functions* previous_;
  char internetToken_ = 0;
  char connectionToken_ = 0;
  char requestToken_ = 0;
};

}  // namespace inet_double

#endif  // TESTS_PLATFORM_INET_INET_DOUBLE_H_
