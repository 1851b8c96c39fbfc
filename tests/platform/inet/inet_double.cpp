// File: tests/platform/inet/inet_double.cpp
//
// The recording double of inet_double.h. One double is active at a time.

#include "tests/platform/inet/inet_double.h"

#include <algorithm>
#include <cstring>

namespace inet_double {
namespace {

using inet::LPCSTR;
using inet::LPDWORD;
using inet::LPVOID;

// Points to the live double; every Double function dereferences it, so they may run only while an
// InetDouble exists, which is also the only time their table is installed.
InetDouble* active = nullptr;

// Keeps null apart from empty: a null pointer becomes nullopt, "" becomes an empty string.
MaybeText Copy(LPCSTR text) { return text != nullptr ? MaybeText(text) : std::nullopt; }

HINTERNET INET_API DoubleInternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy,
                                       LPCSTR proxyBypass, DWORD flags) {
  active->calls.emplace_back("InternetOpenA");
  active->opens.push_back({Copy(agent), accessType, Copy(proxy), Copy(proxyBypass), flags});
  // The call is recorded before the scripted answer, so a failing open still appears in `opens`.
  return active->openFails ? nullptr : active->internetHandle();
}

HINTERNET INET_API DoubleInternetConnectA(HINTERNET internet, LPCSTR serverName, INTERNET_PORT port,
                                          LPCSTR userName, LPCSTR password, DWORD service,
                                          DWORD flags, DWORD_PTR context) {
  active->calls.emplace_back("InternetConnectA");
  active->connects.push_back(
      {internet, Copy(serverName), port, Copy(userName), Copy(password), service, flags, context});
  return active->connectFails ? nullptr : active->connectionHandle();
}

HINTERNET INET_API DoubleHttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR objectName,
                                          LPCSTR version, LPCSTR referrer, LPCSTR* acceptTypes,
                                          DWORD flags, DWORD_PTR context) {
  active->calls.emplace_back("HttpOpenRequestA");
  active->openRequests.push_back({connection, Copy(verb), Copy(objectName), Copy(version),
                                  Copy(referrer), acceptTypes == nullptr, flags, context});
  return active->openRequestFails ? nullptr : active->requestHandle();
}

BOOL INET_API DoubleHttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength,
                                     LPVOID optional, DWORD optionalLength) {
  active->calls.emplace_back("HttpSendRequestA");
  SendCall call;
  call.request = request;
  if (headers != nullptr) {
    // A length of (DWORD)-1 takes the headers up to their NUL; any other length takes exactly that
    // many bytes, embedded NULs included.
    call.headers = headersLength == static_cast<DWORD>(-1) ? std::string(headers)
                                                           : std::string(headers, headersLength);
  }
  call.headersLength = headersLength;
  // optionalNull keeps a null body apart from an empty one.
  call.optionalNull = optional == nullptr;
  if (optional != nullptr) {
    call.optional.assign(static_cast<const char*>(optional), optionalLength);
  }
  call.optionalLength = optionalLength;
  active->sends.push_back(call);
  return active->sendResult;
}

BOOL INET_API DoubleInternetReadFile(HINTERNET file, LPVOID buffer, DWORD bytesToRead,
                                     LPDWORD bytesRead) {
  active->calls.emplace_back("InternetReadFile");
  active->readCalls.push_back({file, bytesToRead});
  *bytesRead = 0;
  // An empty queue answers TRUE with 0 bytes, which readers take as the end of the body.
  if (active->reads.empty()) {
    return inet::TRUE;
  }
  ScriptedRead& next = active->reads.front();
  if (next.fails) {
    active->reads.pop_front();
    return inet::FALSE;
  }
  // A scripted piece longer than the request is handed out in parts: "abcdefghij" read with 4
  // gives "abcd" and keeps "efghij" at the front for the next read; the piece is popped only once
  // it is used up.
  std::size_t n = std::min<std::size_t>(bytesToRead, next.bytes.size());
  std::memcpy(buffer, next.bytes.data(), n);
  *bytesRead = static_cast<DWORD>(n);
  next.bytes.erase(0, n);
  if (next.bytes.empty()) {
    active->reads.pop_front();
  }
  return inet::TRUE;
}

BOOL INET_API DoubleHttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer,
                                   LPDWORD bufferLength, LPDWORD index) {
  active->calls.emplace_back("HttpQueryInfoA");
  QueryCall call;
  call.request = request;
  call.infoLevel = infoLevel;
  call.bufferNull = buffer == nullptr;
  // bufferLength must not be null; its value on entry is recorded before it is overwritten.
  call.bufferLength = *bufferLength;
  if (buffer != nullptr) {
    call.bufferBefore.assign(static_cast<const char*>(buffer), *bufferLength);
  }
  call.indexNull = index == nullptr;
  active->queries.push_back(call);
  if (!active->rawHeaders) {
    return inet::FALSE;
  }
  const std::string& text = *active->rawHeaders;
  // Room is needed for the text plus its NUL: "\r\n\r\n" with a length of 4 sets the length to 5
  // and fails; with 16 it copies 5 bytes and reports 4.
  if (buffer == nullptr || *bufferLength < text.size() + 1) {
    *bufferLength = static_cast<DWORD>(text.size() + 1);
    return inet::FALSE;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  *bufferLength = static_cast<DWORD>(text.size());
  return inet::TRUE;
}

BOOL INET_API DoubleInternetCloseHandle(HINTERNET handle) {
  // The handle is named in the record, e.g. "InternetCloseHandle(request)".
  active->calls.push_back("InternetCloseHandle(" + active->NameOf(handle) + ")");
  active->closes.push_back(handle);
  return inet::TRUE;
}

// Aggregate initialization is positional, so these pointers fill Functions' members in declaration
// order.
constexpr inet::Functions kTable = {
    &DoubleInternetOpenA,       &DoubleInternetConnectA, &DoubleHttpOpenRequestA,
    &DoubleHttpSendRequestA,    &DoubleInternetReadFile, &DoubleHttpQueryInfoA,
    &DoubleInternetCloseHandle,
};

}  // namespace

// SetFunctionsForTesting returns the table it replaces; that table is kept so the destructor can
// restore it.
InetDouble::InetDouble() : previous_(inet::SetFunctionsForTesting(&kTable)) { active = this; }

InetDouble::~InetDouble() {
  inet::SetFunctionsForTesting(previous_);
  // Only one double may live at a time: a second would overwrite `active`, and the first one's
  // destructor would then clear it.
  active = nullptr;
}

// Cuts the body into consecutive pieces, the last one shorter: 2500 bytes with piece 1024 gives
// 1024, 1024 and 452. An empty body queues nothing and so reads as an immediate end.
void InetDouble::FeedBody(const std::string& body, std::size_t piece) {
  for (std::size_t at = 0; at < body.size(); at += piece) {
    reads.push_back({body.substr(at, piece), false});
  }
}

// Compares against the three token addresses; any other handle, null included, is "other".
std::string InetDouble::NameOf(HINTERNET handle) {
  if (handle == internetHandle()) {
    return "internet";
  }
  if (handle == connectionHandle()) {
    return "connection";
  }
  if (handle == requestHandle()) {
    return "request";
  }
  return "other";
}

}  // namespace inet_double
