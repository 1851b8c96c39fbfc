// File: platform/inet/inet_win.cpp
//
// The functions behind the binder on Windows: wininet.dll's own. The DLL is loaded with
// LoadLibraryA at the first call that needs it and each function is resolved by name with
// GetProcAddress; nothing of WinINet is in the program's import table.

#include "platform/inet/inet.h"

// After inet.h (see there): these define TRUE, FALSE, the error codes and WinINet's constants as
// macros.
#include <windows.h>
#include <wininet.h>

#include <cstring>

namespace inet {
namespace {

// The binder's types stand for WinINet's own: same sizes, same calling convention.
static_assert(sizeof(inet::BOOL) == sizeof(::BOOL));
static_assert(sizeof(inet::DWORD) == sizeof(::DWORD));
static_assert(sizeof(inet::DWORD_PTR) == sizeof(::DWORD_PTR));
static_assert(sizeof(inet::INTERNET_PORT) == sizeof(::INTERNET_PORT));
static_assert(sizeof(inet::HINTERNET) == sizeof(::HINTERNET));

// The names the layer binds; any other name resolves to nothing, as on Linux.
constexpr const char* kNames[] = {
    "InternetOpenA",    "InternetConnectA", "HttpOpenRequestA",    "HttpSendRequestA",
    "InternetReadFile", "HttpQueryInfoA",   "InternetCloseHandle",
};

// wininet.dll, loaded once for the process and never unloaded; null when it cannot be loaded.
HMODULE WinInet() {
  static const HMODULE library = LoadLibraryA("wininet.dll");
  return library;
}

}  // namespace

void* ResolveFunction(const char* name) {
  if (name == nullptr) {
    return nullptr;
  }
  for (const char* known : kNames) {
    if (std::strcmp(known, name) == 0) {
      const HMODULE library = WinInet();
      return library != nullptr ? reinterpret_cast<void*>(GetProcAddress(library, known)) : nullptr;
    }
  }
  return nullptr;
}

DWORD LastError() { return ::GetLastError(); }

}  // namespace inet
