// File: web/http_request.h
//
// HttpRequest(): one HTTP or HTTPS request, synchronous, over the WinINet-shaped layer in
// platform/inet.

#ifndef WEB_HTTP_REQUEST_H_
#define WEB_HTTP_REQUEST_H_

#include "text/text.h"

// The eleven optional arguments of HttpRequest(). A null pointer is an absent argument: it reads
// as empty and whatever the request would write into it is dropped. Pointers to `const` are only
// read; the others are the caller's variables, written as HttpRequest() describes.
struct HttpRequestOptions {
  int method = 0;                      // 0 GET, 1 POST, 2 HEAD, 3 PUT, 4 OPTIONS, 5 DELETE,
                                       // 6 TRACE, 7 CONNECT; anything else is a GET
  const Text* postText = nullptr;      // the body when `postBytes` is empty
  Text* cookies = nullptr;             // presence: caller keeps its own cookies
  Text* receivedCookies = nullptr;     // out: the cookies the response set (or the merge)
  Text* requestHeaders = nullptr;      // in and out: the header block, as sent on return
  Text* rawResponseHeaders = nullptr;  // out: the raw response header text
  bool noRedirect = false;             // hand back a redirect response itself
  ByteBuffer* postBytes = nullptr;     // in and out: the body; filled from `postText`
  const Text* proxy = nullptr;         // "host:port"; empty means a direct connection
  bool cookieMerge = true;             // merge the received cookies into `cookies`
  bool completeHeaders = true;         // add the default header lines
};

// HttpRequest()
// Performs one request for `url` and returns the response body; the empty buffer when the
// internet handle, the connection or the request cannot be opened, or when nothing was read.
// Blocks the calling thread until the body has been read and every handle is closed.
//
// Example:
//   Text jar = "sid=1";
//   ByteBuffer body = HttpRequest("https://example.com/login",
//                                 {.method = 1, .postText = &form, .cookies = &jar});
[[nodiscard]] ByteBuffer HttpRequest(const Text& url, const HttpRequestOptions& options = {});

#endif  // WEB_HTTP_REQUEST_H_
