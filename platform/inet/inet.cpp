// File: platform/inet/inet.cpp
//
// The binder behind Api(): one forwarding entry per function, each resolving its target by name
// the first time it is called, and the switch that lets tests put their own table in place.

#include "platform/inet/inet.h"

#include <atomic>

namespace inet {
namespace {

// Turns the address that ResolveFunction() gives into a pointer of the function's own type. A name
// that does not resolve gives null here, and each forwarding entry checks for that.
template <typename Fn>
Fn* Bind(const char* name) {
  return reinterpret_cast<Fn*>(ResolveFunction(name));
}

HINTERNET INET_API BoundInternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy,
                                      LPCSTR proxyBypass, DWORD flags) {
  // A function-local static is set up once, on the first call, even with several threads calling
  // at once. A name that fails to resolve stays null for the rest of the process and is never
  // looked up again, so every later call fails.
  static InternetOpenAFn* const fn = Bind<InternetOpenAFn>("InternetOpenA");
  return fn != nullptr ? fn(agent, accessType, proxy, proxyBypass, flags) : nullptr;
}

HINTERNET INET_API BoundInternetConnectA(HINTERNET internet, LPCSTR serverName,
                                         INTERNET_PORT serverPort, LPCSTR userName, LPCSTR password,
                                         DWORD service, DWORD flags, DWORD_PTR context) {
  static InternetConnectAFn* const fn = Bind<InternetConnectAFn>("InternetConnectA");
  return fn != nullptr
             ? fn(internet, serverName, serverPort, userName, password, service, flags, context)
             : nullptr;
}

HINTERNET INET_API BoundHttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR objectName,
                                         LPCSTR version, LPCSTR referrer, LPCSTR* acceptTypes,
                                         DWORD flags, DWORD_PTR context) {
  static HttpOpenRequestAFn* const fn = Bind<HttpOpenRequestAFn>("HttpOpenRequestA");
  return fn != nullptr
             ? fn(connection, verb, objectName, version, referrer, acceptTypes, flags, context)
             : nullptr;
}

BOOL INET_API BoundHttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength,
                                    LPVOID optional, DWORD optionalLength) {
  static HttpSendRequestAFn* const fn = Bind<HttpSendRequestAFn>("HttpSendRequestA");
  return fn != nullptr ? fn(request, headers, headersLength, optional, optionalLength) : FALSE;
}

BOOL INET_API BoundInternetReadFile(HINTERNET file, LPVOID buffer, DWORD bytesToRead,
                                    LPDWORD bytesRead) {
  static InternetReadFileFn* const fn = Bind<InternetReadFileFn>("InternetReadFile");
  if (fn == nullptr) {
    // Reports zero bytes read when the function is missing, so a caller that reads the count after
    // a failure sees no data.
    if (bytesRead != nullptr) {
      *bytesRead = 0;
    }
    return FALSE;
  }
  return fn(file, buffer, bytesToRead, bytesRead);
}

BOOL INET_API BoundHttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer,
                                  LPDWORD bufferLength, LPDWORD index) {
  static HttpQueryInfoAFn* const fn = Bind<HttpQueryInfoAFn>("HttpQueryInfoA");
  return fn != nullptr ? fn(request, infoLevel, buffer, bufferLength, index) : FALSE;
}

BOOL INET_API BoundInternetCloseHandle(HINTERNET handle) {
  static InternetCloseHandleFn* const fn = Bind<InternetCloseHandleFn>("InternetCloseHandle");
  return fn != nullptr ? fn(handle) : FALSE;
}

// Aggregate initialization is positional: the entries must follow the field order of Functions, or
// calls land on the wrong function.
constexpr Functions kBound = {
    &BoundInternetOpenA,       &BoundInternetConnectA, &BoundHttpOpenRequestA,
    &BoundHttpSendRequestA,    &BoundInternetReadFile, &BoundHttpQueryInfoA,
    &BoundInternetCloseHandle,
};

// Null means no test table is installed, so Api() falls back to kBound.
std::atomic<const Functions*> installed{nullptr};

}  // namespace

const Functions& Api() {
  // Acquire pairs with the release half of the exchange in SetFunctionsForTesting(). A table
  // filled in before it was installed is therefore seen complete here.
  const Functions* table = installed.load(std::memory_order_acquire);
  return table != nullptr ? *table : kBound;
}

const Functions* SetFunctionsForTesting(const Functions* table) {
  // Returns the table installed before, so a test can restore it. Null stands for the bound table.
  return installed.exchange(table, std::memory_order_acq_rel);
}

}  // namespace inet
