// File: platform/inet/inet.h
//
// The WinINet-shaped internet API that the request routine calls: seven functions in their ANSI
// forms with WinINet's own signatures, the types and constants they use, and the binder that
// resolves each function by name at its first use.
//
// On Windows the binder loads "wininet.dll" and resolves the names there (inet_win.cpp). On Linux
// the names resolve to this layer's own implementation over libcurl (inet_posix.cpp), which keeps
// WinINet's synchronous contract: HttpSendRequestA returns once the final response's headers are
// in, InternetReadFile hands out the body piece by piece from a bounded buffer, HttpQueryInfoA
// gives the raw header text. Tests put a table of their own in place with SetFunctionsForTesting().
//
// Errors are reported the WinINet way: a null handle or FALSE, and a code for LastError().

#ifndef PLATFORM_INET_INET_H_
#define PLATFORM_INET_INET_H_

#include <cstdint>

// The types and constants are this namespace's own on both platforms, with WinINet's values and
// sizes. <windows.h> and <wininet.h> define many of the same names as macros, so a Windows source
// that needs both includes this header first.
#if defined(_WIN32)
#if defined(TRUE) || defined(INTERNET_FLAG_RELOAD)
#error "include platform/inet/inet.h before <windows.h> and <wininet.h>"
#endif
#define INET_API __stdcall
#else
#define INET_API
#endif

namespace inet {

// WinINet's types.
using BOOL = int;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using DWORD_PTR = std::uintptr_t;
using INTERNET_PORT = WORD;
using HINTERNET = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPDWORD = DWORD*;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Access types of InternetOpenA().
inline constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
inline constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
inline constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;

// Ports and services of InternetConnectA().
inline constexpr INTERNET_PORT INTERNET_INVALID_PORT_NUMBER = 0;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;
inline constexpr DWORD INTERNET_SERVICE_HTTP = 3;

// Request flags of HttpOpenRequestA() (INTERNET_FLAG_SECURE also on InternetConnectA()).
inline constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
inline constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;
inline constexpr DWORD INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000;
inline constexpr DWORD INTERNET_FLAG_NO_COOKIES = 0x00080000;
inline constexpr DWORD INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP = 0x00008000;
inline constexpr DWORD INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS = 0x00004000;
inline constexpr DWORD INTERNET_FLAG_NEED_FILE = 0x00000010;

// Info level of HttpQueryInfoA().
inline constexpr DWORD HTTP_QUERY_RAW_HEADERS_CRLF = 22;

// Error codes reported through LastError().
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
inline constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
inline constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
inline constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
inline constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
inline constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
inline constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
inline constexpr DWORD ERROR_INTERNET_CONNECTION_RESET = 12031;
inline constexpr DWORD ERROR_INTERNET_SEC_CERT_CN_INVALID = 12038;
inline constexpr DWORD ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR = 12039;
inline constexpr DWORD ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR = 12040;
inline constexpr DWORD ERROR_INTERNET_INVALID_CA = 12045;
inline constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12150;
inline constexpr DWORD ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
inline constexpr DWORD ERROR_HTTP_INVALID_QUERY_REQUEST = 12061;
inline constexpr DWORD ERROR_HTTP_REDIRECT_FAILED = 12156;
inline constexpr DWORD ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;

// The seven functions, as WinINet declares them.
using InternetOpenAFn = HINTERNET INET_API(LPCSTR lpszAgent, DWORD dwAccessType, LPCSTR lpszProxy,
                                           LPCSTR lpszProxyBypass, DWORD dwFlags);
using InternetConnectAFn = HINTERNET INET_API(HINTERNET hInternet, LPCSTR lpszServerName,
                                              INTERNET_PORT nServerPort, LPCSTR lpszUserName,
                                              LPCSTR lpszPassword, DWORD dwService, DWORD dwFlags,
                                              DWORD_PTR dwContext);
using HttpOpenRequestAFn = HINTERNET INET_API(HINTERNET hConnect, LPCSTR lpszVerb,
                                              LPCSTR lpszObjectName, LPCSTR lpszVersion,
                                              LPCSTR lpszReferrer, LPCSTR* lplpszAcceptTypes,
                                              DWORD dwFlags, DWORD_PTR dwContext);
using HttpSendRequestAFn = BOOL INET_API(HINTERNET hRequest, LPCSTR lpszHeaders,
                                         DWORD dwHeadersLength, LPVOID lpOptional,
                                         DWORD dwOptionalLength);
using InternetReadFileFn = BOOL INET_API(HINTERNET hFile, LPVOID lpBuffer,
                                         DWORD dwNumberOfBytesToRead,
                                         LPDWORD lpdwNumberOfBytesRead);
using HttpQueryInfoAFn = BOOL INET_API(HINTERNET hRequest, DWORD dwInfoLevel, LPVOID lpBuffer,
                                       LPDWORD lpdwBufferLength, LPDWORD lpdwIndex);
using InternetCloseHandleFn = BOOL INET_API(HINTERNET hInternet);

// The table through which callers reach the seven functions.
struct Functions {
  InternetOpenAFn* InternetOpenA;
  InternetConnectAFn* InternetConnectA;
  HttpOpenRequestAFn* HttpOpenRequestA;
  HttpSendRequestAFn* HttpSendRequestA;
  InternetReadFileFn* InternetReadFile;
  HttpQueryInfoAFn* HttpQueryInfoA;
  InternetCloseHandleFn* InternetCloseHandle;
};

// Api()
// Returns the table in use: the one installed by SetFunctionsForTesting(), else the bound table.
// Each entry of the bound table resolves its function by name (ResolveFunction()) the first time
// it is called and forwards every call to it; when the name does not resolve, every call fails
// with a null handle or FALSE. Thread-safe.
[[nodiscard]] const Functions& Api();

// SetFunctionsForTesting()
// Makes `table` the table that Api() returns; null puts the bound table back. Returns the table
// that was installed before (null for the bound one). For tests only; not thread-safe against
// calls in flight.
const Functions* SetFunctionsForTesting(const Functions* table);

// ResolveFunction()
// Returns the address of the function called `name` ("InternetOpenA", ...), or null when the
// platform has none by that name. Implemented per platform.
[[nodiscard]] void* ResolveFunction(const char* name);

// LastError()
// Returns the error code that the last failing call on this thread left (GetLastError() on
// Windows); ERROR_SUCCESS after a call that succeeded.
[[nodiscard]] DWORD LastError();

}  // namespace inet

#endif  // PLATFORM_INET_INET_H_
