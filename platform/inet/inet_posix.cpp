// File: platform/inet/inet_posix.cpp
//
// The seven functions on Linux, over libcurl's multi interface.
//
// Handles are objects in a registry: an internet handle (agent, proxy entries), a connection
// handle (server, port) and a request handle (verb, object, flags and one transfer). A request
// handle drives its own multi handle only while a call is in progress: HttpSendRequestA() until
// the final response's headers are in, InternetReadFile() until it has bytes to hand out. The body
// passes through one bounded buffer per request; when it is full the transfer is paused until the
// reader has drained it, so the layer never holds more than about kBufferLimit of a body.
//
// Redirects are followed here rather than by libcurl, so that the send knows which response is
// the final one and the WinINet rules on schemes and limits apply. Cookies live in one libcurl
// share for the whole process; a request without INTERNET_FLAG_NO_COOKIES uses it.
//
// The receive time-out is WinINet's: the request fails once nothing has moved on its connections
// for 30 s, however long it has been running. libcurl's low-speed limit measures an average
// instead and would cut off a server that sends a byte every two seconds, so the layer watches
// its own sockets: the kernel's time since the last data came in (TCP_INFO) and the count of
// bytes sent.

#include <curl/curl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/inet/inet.h"

namespace inet {
namespace {

// The most body bytes a request holds before it pauses its transfer.
constexpr std::size_t kBufferLimit = 256 * 1024;
// libcurl's receive buffer per transfer.
constexpr long kReceiveBufferSize = 128 * 1024;
// WinINet's time-outs: 60 s to connect (TLS and a proxy tunnel included); once connected, 30 s in
// which nothing comes in and nothing goes out end the transfer.
constexpr long kConnectTimeoutSeconds = 60;
constexpr std::chrono::seconds kReceiveTimeout{30};
// Redirects followed by one send before it gives up.
constexpr int kMaxRedirects = 10;

thread_local DWORD lastError = ERROR_SUCCESS;

void SetError(DWORD code) { lastError = code; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') {
      x = static_cast<unsigned char>(x - 'A' + 'a');
    }
    if (y >= 'A' && y <= 'Z') {
      y = static_cast<unsigned char>(y - 'A' + 'a');
    }
    if (x != y) {
      return false;
    }
  }
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// ---------------------------------------------------------------------------------------------
// Process-wide libcurl state: global initialisation and the cookie store.

class CurlGlobal {
 public:
  CurlGlobal() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    share_ = curl_share_init();
    if (share_ != nullptr) {
      curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &Lock);
      curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &Unlock);
      curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
      curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }
  }
  ~CurlGlobal() {
    if (share_ != nullptr) {
      curl_share_cleanup(share_);
    }
    curl_global_cleanup();
  }
  CurlGlobal(const CurlGlobal&) = delete;
  CurlGlobal& operator=(const CurlGlobal&) = delete;

  CURLSH* cookieShare() const { return share_; }

 private:
  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<CurlGlobal*>(user)->mutexes_[Slot(data)].lock();
  }
  static void Unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<CurlGlobal*>(user)->mutexes_[Slot(data)].unlock();
  }
  static std::size_t Slot(curl_lock_data data) {
    return std::min<std::size_t>(static_cast<std::size_t>(data), kSlots - 1);
  }

  static constexpr std::size_t kSlots = CURL_LOCK_DATA_LAST + 1;
  CURLSH* share_ = nullptr;
  std::array<std::mutex, kSlots> mutexes_;
};

CurlGlobal& Global() {
  static CurlGlobal global;
  return global;
}

// ---------------------------------------------------------------------------------------------
// Handles.

enum class Kind { kInternet, kConnection, kRequest };

class Handle {
 public:
  explicit Handle(Kind kind) : kind_(kind) {}
  virtual ~Handle() = default;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  Kind kind() const { return kind_; }
  Handle* parent = nullptr;
  std::vector<Handle*> children;

 private:
  Kind kind_;
};

// Where a request of one scheme goes: the proxy address for libcurl, or direct.
struct ProxyEntries {
  std::optional<std::string> http;
  std::optional<std::string> https;
  std::optional<std::string> any;
};

class InternetHandle : public Handle {
 public:
  InternetHandle() : Handle(Kind::kInternet) {}
  std::optional<std::string> agent;
  ProxyEntries proxies;
};

class ConnectionHandle : public Handle {
 public:
  ConnectionHandle() : Handle(Kind::kConnection) {}
  std::string server;
  INTERNET_PORT port = 0;
};

class RequestHandle;

std::mutex registryMutex;
std::unordered_set<Handle*>& Registry() {
  static std::unordered_set<Handle*> registry;
  return registry;
}

// Finds a live handle of the given kind; sets the error and gives null otherwise.
template <typename T>
T* Find(HINTERNET handle, Kind kind) {
  std::lock_guard<std::mutex> lock(registryMutex);
  auto it = Registry().find(static_cast<Handle*>(handle));
  if (handle == nullptr || it == Registry().end()) {
    SetError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if ((*it)->kind() != kind) {
    SetError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  return static_cast<T*>(*it);
}

HINTERNET Register(std::unique_ptr<Handle> handle, Handle* parent) {
  std::lock_guard<std::mutex> lock(registryMutex);
  Handle* raw = handle.release();
  if (parent != nullptr) {
    if (Registry().count(parent) == 0) {
      delete raw;
      SetError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    raw->parent = parent;
    parent->children.push_back(raw);
  }
  Registry().insert(raw);
  SetError(ERROR_SUCCESS);
  return raw;
}

// Unlinks `handle` and its children from the registry and collects them, children first.
void Unlink(Handle* handle, std::vector<Handle*>* out) {
  for (Handle* child : handle->children) {
    child->parent = nullptr;
    Unlink(child, out);
  }
  handle->children.clear();
  if (handle->parent != nullptr) {
    auto& siblings = handle->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
    handle->parent = nullptr;
  }
  Registry().erase(handle);
  out->push_back(handle);
}

// ---------------------------------------------------------------------------------------------
// Proxy texts: space- (or semicolon-) separated entries "[protocol=][scheme://]host[:port]".

std::string WithDefaultPort(std::string address) {
  std::size_t hostStart = address.find("://");
  hostStart = hostStart == std::string::npos ? 0 : hostStart + 3;
  std::size_t bracket = address.rfind(']');
  std::size_t colon = address.rfind(':');
  bool hasPort = colon != std::string::npos && colon >= hostStart &&
                 (bracket == std::string::npos || colon > bracket);
  if (!hasPort) {
    address += ":80";
  }
  return address;
}

ProxyEntries ParseProxyList(std::string_view list) {
  ProxyEntries entries;
  std::size_t pos = 0;
  while (pos < list.size()) {
    std::size_t end = list.find_first_of(" ;", pos);
    if (end == std::string_view::npos) {
      end = list.size();
    }
    std::string_view entry = list.substr(pos, end - pos);
    pos = end + 1;
    if (entry.empty()) {
      continue;
    }
    std::optional<std::string>* slot = &entries.any;
    std::size_t equals = entry.find('=');
    std::size_t slash = entry.find('/');
    if (equals != std::string_view::npos && (slash == std::string_view::npos || equals < slash)) {
      std::string_view protocol = entry.substr(0, equals);
      entry.remove_prefix(equals + 1);
      if (EqualsIgnoreCase(protocol, "http")) {
        slot = &entries.http;
      } else if (EqualsIgnoreCase(protocol, "https")) {
        slot = &entries.https;
      } else {
        continue;  // ftp= and unknown protocols serve no HTTP request
      }
    }
    if (entry.empty() || slot->has_value()) {
      continue;
    }
    *slot = WithDefaultPort(std::string(entry));
  }
  return entries;
}

// ---------------------------------------------------------------------------------------------
// The request handle and its transfer.

DWORD ErrorFromCurl(CURLcode code) {
  switch (code) {
    case CURLE_OK:
      return ERROR_SUCCESS;
    case CURLE_URL_MALFORMAT:
      return ERROR_INTERNET_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
      return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
      return ERROR_INTERNET_TIMEOUT;
    case CURLE_PEER_FAILED_VERIFICATION:
      return ERROR_INTERNET_INVALID_CA;
    case CURLE_SSL_CONNECT_ERROR:
      return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_OUT_OF_MEMORY:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_INTERNET_CONNECTION_ABORTED;
  }
}

// Percent-encodes the bytes that cannot stand in a request target as they are.
std::string EscapeTarget(std::string_view target) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(target.size());
  for (char c : target) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

class CurlUrl {
 public:
  CurlUrl() : url_(curl_url()) {}
  explicit CurlUrl(CURLU* url) : url_(url) {}
  ~CurlUrl() { curl_url_cleanup(url_); }
  CurlUrl(const CurlUrl& other) : url_(curl_url_dup(other.url_)) {}
  CurlUrl& operator=(const CurlUrl&) = delete;
  CURLU* get() const { return url_; }
  bool Set(CURLUPart part, const char* value, unsigned flags = 0) {
    return url_ != nullptr && curl_url_set(url_, part, value, flags) == CURLUE_OK;
  }
  std::string Get(CURLUPart part) const {
    char* value = nullptr;
    if (url_ == nullptr || curl_url_get(url_, part, &value, 0) != CURLUE_OK) {
      return {};
    }
    std::string result(value);
    curl_free(value);
    return result;
  }

 private:
  CURLU* url_;
};

class RequestHandle : public Handle {
 public:
  RequestHandle() : Handle(Kind::kRequest) {}
  ~RequestHandle() override {
    EndTransfer();
    if (multi_ != nullptr) {
      curl_multi_cleanup(multi_);
    }
    if (easy_ != nullptr) {
      curl_easy_cleanup(easy_);
    }
  }

  // Fixed at open time.
  std::optional<std::string> agent;
  ProxyEntries proxies;
  std::string verb;
  std::unique_ptr<CurlUrl> target;  // null when the server or object name cannot form a URL
  std::string httpVersion;
  std::optional<std::string> referrer;
  std::optional<std::string> acceptTypes;
  DWORD flags = 0;

  BOOL Send(std::string_view headerBlock, const void* optional, DWORD optionalLength);
  BOOL Read(void* buffer, DWORD toRead, DWORD* read);
  BOOL QueryRawHeaders(void* buffer, DWORD* length) const;

 private:
  bool StartTransfer(const CurlUrl& url);
  void EndTransfer();
  void Pump();
  // True once the connected transfer has moved no byte for kReceiveTimeout; it is then ended
  // with a time-out.
  bool TimedOut();
  void ResetResponse();
  // Decides what the send does with a complete response: 0 hand it back, 1 follow its Location,
  // or an error code to fail the send with (the response stays readable).
  DWORD RedirectDecision(std::unique_ptr<CurlUrl>* next) const;

  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user);
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user);
  static curl_socket_t OnOpenSocket(void* user, curlsocktype purpose, curl_sockaddr* address);
  static int OnCloseSocket(void* user, curl_socket_t socket);

  CURLM* multi_ = nullptr;
  CURL* easy_ = nullptr;
  curl_slist* headerList_ = nullptr;
  bool inMulti_ = false;

  // The request as the caller sent it, and the state of the current leg.
  std::vector<std::string> callerHeaders_;
  std::vector<char> body_;
  std::unique_ptr<CurlUrl> legUrl_;  // libcurl reads it while the leg runs
  std::string legVerb_;
  bool legHasBody_ = false;
  bool legSecure_ = false;

  // The response of the current leg.
  bool sent_ = false;
  bool headersComplete_ = false;
  bool beyondHeaders_ = false;
  std::vector<std::string> headerLines_;
  long status_ = 0;
  std::string location_;
  std::vector<unsigned char> buffer_;
  std::size_t bufferPos_ = 0;
  bool paused_ = false;
  bool done_ = false;
  CURLcode result_ = CURLE_OK;

  // For the receive time-out: the sockets of this request's connections, the last moment the
  // transfer was seen to move, and the bytes sent by then.
  std::vector<curl_socket_t> sockets_;
  std::chrono::steady_clock::time_point movedAt_;
  curl_off_t sentSeen_ = 0;
};

void RequestHandle::ResetResponse() {
  headersComplete_ = false;
  beyondHeaders_ = false;
  headerLines_.clear();
  status_ = 0;
  location_.clear();
  buffer_.clear();
  bufferPos_ = 0;
  paused_ = false;
  done_ = false;
  result_ = CURLE_OK;
}

void RequestHandle::EndTransfer() {
  if (inMulti_) {
    curl_multi_remove_handle(multi_, easy_);
    inMulti_ = false;
  }
  if (headerList_ != nullptr) {
    curl_slist_free_all(headerList_);
    headerList_ = nullptr;
  }
}

bool HasHeader(const std::vector<std::string>& lines, std::string_view name) {
  for (const std::string& line : lines) {
    std::size_t colon = line.find(':');
    if (colon != std::string::npos && EqualsIgnoreCase(TrimBlanks(line.substr(0, colon)), name)) {
      return true;
    }
  }
  return false;
}

bool RequestHandle::StartTransfer(const CurlUrl& url) {
  CurlGlobal& global = Global();
  if (multi_ == nullptr) {
    multi_ = curl_multi_init();
  }
  // A fresh easy handle per leg: curl_easy_reset() would lose the cookie file list that
  // CURLOPT_COOKIEFILE builds (libcurl 7.88 leaks it). Connections stay in the multi's cache.
  if (easy_ != nullptr) {
    curl_easy_cleanup(easy_);
  }
  easy_ = curl_easy_init();
  if (multi_ == nullptr || easy_ == nullptr) {
    SetError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  ResetResponse();
  movedAt_ = std::chrono::steady_clock::now();
  sentSeen_ = 0;
  legSecure_ = EqualsIgnoreCase(url.Get(CURLUPART_SCHEME), "https");

  CURL* e = easy_;
  curl_easy_setopt(e, CURLOPT_CURLU, url.get());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION,
                   httpVersion == "HTTP/1.0" ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_HTTP09_ALLOWED, 1L);
  curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &OnOpenSocket);
  curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, this);
  curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, &OnCloseSocket);
  curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, this);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, this);

  // Certificates and host names are always verified; the trust store is the system's, or the
  // one that OpenSSL's own variables name.
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (const char* file = std::getenv("SSL_CERT_FILE"); file != nullptr && *file != '\0') {
    curl_easy_setopt(e, CURLOPT_CAINFO, file);
  }
  if (const char* dir = std::getenv("SSL_CERT_DIR"); dir != nullptr && *dir != '\0') {
    curl_easy_setopt(e, CURLOPT_CAPATH, dir);
  }

  // The proxy for this scheme, or none (an empty proxy also keeps libcurl off the environment's).
  const std::optional<std::string>& specific = legSecure_ ? proxies.https : proxies.http;
  const std::optional<std::string>& proxy = specific ? specific : proxies.any;
  curl_easy_setopt(e, CURLOPT_PROXY, proxy ? proxy->c_str() : "");
  curl_easy_setopt(e, CURLOPT_NOPROXY, "");
  curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

  if ((flags & INTERNET_FLAG_NO_COOKIES) == 0 && global.cookieShare() != nullptr) {
    curl_easy_setopt(e, CURLOPT_SHARE, global.cookieShare());
    curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
  }

  // The header lines: the caller's, then what WinINet itself would or would not add.
  for (const std::string& line : callerHeaders_) {
    std::size_t colon = line.find(':');
    if (TrimBlanks(std::string_view(line).substr(colon + 1)).empty()) {
      // libcurl drops a header written "Name:"; "Name;" sends it with an empty value.
      headerList_ = curl_slist_append(headerList_, (line.substr(0, colon) + ";").c_str());
    } else {
      headerList_ = curl_slist_append(headerList_, line.c_str());
    }
  }
  auto addUnlessGiven = [this](std::string_view name, const std::string& line) {
    if (!HasHeader(callerHeaders_, name)) {
      headerList_ = curl_slist_append(headerList_, line.c_str());
    }
  };
  addUnlessGiven("Accept", acceptTypes ? "Accept: " + *acceptTypes : std::string("Accept:"));
  if (referrer) {
    addUnlessGiven("Referer", "Referer: " + *referrer);
  }
  addUnlessGiven("Expect", "Expect:");
  if (agent && !agent->empty()) {
    curl_easy_setopt(e, CURLOPT_USERAGENT, agent->c_str());
  } else if (agent) {
    addUnlessGiven("User-Agent", "User-Agent;");
  }

  // The verb and the body. Every verb but GET carries a Content-Length, 0 without a body.
  if (legVerb_ == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  }
  if (legVerb_ == "GET" && !legHasBody_) {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (legVerb_ != "HEAD" || legHasBody_) {
    addUnlessGiven("Content-Type", "Content-Type:");
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(legHasBody_ ? body_.size() : 0));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, legHasBody_ && !body_.empty() ? body_.data() : "");
  }
  if (legVerb_ != "GET" || legHasBody_) {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, legVerb_.c_str());
  }
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headerList_);

  if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
    SetError(ERROR_INTERNET_INTERNAL_ERROR);
    return false;
  }
  inMulti_ = true;
  return true;
}

void RequestHandle::Pump() {
  int running = 0;
  curl_multi_perform(multi_, &running);
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy_) {
      done_ = true;
      result_ = message->data.result;
    }
  }
}

bool RequestHandle::TimedOut() {
  const auto now = std::chrono::steady_clock::now();
  curl_off_t connected = 0;
  if (curl_easy_getinfo(easy_, CURLINFO_PRETRANSFER_TIME_T, &connected) != CURLE_OK ||
      connected == 0) {
    movedAt_ = now;  // still connecting: the connect time-out applies
    return false;
  }
  curl_off_t sent = 0;
  if (curl_easy_getinfo(easy_, CURLINFO_SIZE_UPLOAD_T, &sent) == CURLE_OK && sent != sentSeen_) {
    sentSeen_ = sent;
    movedAt_ = now;
  }
  for (curl_socket_t socket : sockets_) {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
        length >= offsetof(tcp_info, tcpi_last_data_recv) + sizeof info.tcpi_last_data_recv) {
      movedAt_ = std::max(movedAt_, now - std::chrono::milliseconds(info.tcpi_last_data_recv));
    }
  }
  if (now - movedAt_ < kReceiveTimeout) {
    return false;
  }
  EndTransfer();
  done_ = true;
  result_ = CURLE_OPERATION_TIMEDOUT;
  return true;
}

DWORD RequestHandle::RedirectDecision(std::unique_ptr<CurlUrl>* next) const {
  bool redirect =
      status_ == 301 || status_ == 302 || status_ == 303 || status_ == 307 || status_ == 308;
  if (!redirect || location_.empty() || (flags & INTERNET_FLAG_NO_AUTO_REDIRECT) != 0) {
    return 0;
  }
  char* current = nullptr;
  if (curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &current) != CURLE_OK ||
      current == nullptr) {
    return ERROR_HTTP_REDIRECT_FAILED;
  }
  auto url = std::make_unique<CurlUrl>();
  if (!url->Set(CURLUPART_URL, current) ||
      !url->Set(CURLUPART_URL, location_.c_str(), CURLU_URLENCODE | CURLU_NON_SUPPORT_SCHEME)) {
    return ERROR_INTERNET_INVALID_URL;
  }
  std::string scheme = url->Get(CURLUPART_SCHEME);
  bool toSecure = EqualsIgnoreCase(scheme, "https");
  if (!toSecure && !EqualsIgnoreCase(scheme, "http")) {
    return 0;  // another scheme: the redirect response is the answer
  }
  if (url->Get(CURLUPART_HOST).empty()) {
    return ERROR_INTERNET_INVALID_URL;
  }
  if (!legSecure_ && toSecure && (flags & INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS) == 0) {
    return ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR;
  }
  if (legSecure_ && !toSecure && (flags & INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP) == 0) {
    return ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR;
  }
  *next = std::move(url);
  return 1;
}

BOOL RequestHandle::Send(std::string_view headerBlock, const void* optional, DWORD optionalLength) {
  EndTransfer();
  sent_ = true;
  ResetResponse();
  if (target == nullptr) {
    done_ = true;
    SetError(ERROR_INTERNET_NAME_NOT_RESOLVED);
    return FALSE;
  }

  // Header lines end with CR LF, a lone CR or a lone LF; empty lines and lines without a colon
  // are skipped.
  callerHeaders_.clear();
  std::size_t pos = 0;
  while (pos < headerBlock.size()) {
    std::size_t end = headerBlock.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      end = headerBlock.size();
    }
    std::string_view line = headerBlock.substr(pos, end - pos);
    pos = end + 1;
    if (end + 1 < headerBlock.size() && headerBlock[end] == '\r' && headerBlock[end + 1] == '\n') {
      ++pos;
    }
    if (line.find(':') != std::string_view::npos) {
      callerHeaders_.emplace_back(line);
    }
  }
  const char* bytes = static_cast<const char*>(optional);
  body_.assign(bytes, bytes + (bytes != nullptr ? optionalLength : 0));
  legVerb_ = verb;
  legHasBody_ = !body_.empty();

  legUrl_ = std::make_unique<CurlUrl>(*target);
  for (int redirects = 0;; ++redirects) {
    if (!StartTransfer(*legUrl_)) {
      done_ = true;
      return FALSE;
    }
    while (!headersComplete_ && !done_) {
      Pump();
      if (!headersComplete_ && !done_ && !TimedOut()) {
        curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
      }
    }
    if (!headersComplete_) {
      SetError(ErrorFromCurl(result_ != CURLE_OK ? result_ : CURLE_GOT_NOTHING));
      return FALSE;
    }
    std::unique_ptr<CurlUrl> next;
    DWORD decision = RedirectDecision(&next);
    if (decision == 0) {
      SetError(ERROR_SUCCESS);
      return TRUE;
    }
    if (decision != 1) {
      SetError(decision);
      return FALSE;
    }
    if (redirects >= kMaxRedirects) {
      SetError(ERROR_HTTP_REDIRECT_FAILED);
      return FALSE;
    }
    // 301, 302 and 303 turn every verb but HEAD into a GET without a body; 307 and 308 repeat
    // the request as it was.
    if (status_ != 307 && status_ != 308) {
      if (legVerb_ != "HEAD") {
        legVerb_ = "GET";
      }
      if (legHasBody_) {
        legHasBody_ = false;
        callerHeaders_.erase(std::remove_if(callerHeaders_.begin(), callerHeaders_.end(),
                                            [](const std::string& line) {
                                              std::vector<std::string> one{line};
                                              return HasHeader(one, "Content-Type") ||
                                                     HasHeader(one, "Content-Length");
                                            }),
                             callerHeaders_.end());
      }
    }
    EndTransfer();
    legUrl_ = std::move(next);
  }
}

BOOL RequestHandle::Read(void* buffer, DWORD toRead, DWORD* read) {
  if (!sent_) {
    SetError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return FALSE;
  }
  // The time-out counts within this call: the time the caller took between two reads is not
  // the server's silence.
  movedAt_ = std::chrono::steady_clock::now();
  unsigned char* out = static_cast<unsigned char*>(buffer);
  DWORD given = 0;
  while (given < toRead) {
    if (bufferPos_ == buffer_.size()) {
      buffer_.clear();
      bufferPos_ = 0;
      if (done_) {
        break;
      }
      if (paused_) {
        paused_ = false;
        curl_easy_pause(easy_, CURLPAUSE_CONT);
      }
      if (buffer_.empty()) {
        Pump();
        if (buffer_.empty() && !done_ && !TimedOut()) {
          curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
      }
      continue;
    }
    std::size_t n = std::min<std::size_t>(toRead - given, buffer_.size() - bufferPos_);
    std::memcpy(out + given, buffer_.data() + bufferPos_, n);
    bufferPos_ += n;
    given += static_cast<DWORD>(n);
  }
  *read = given;
  if (given == 0 && done_ && result_ != CURLE_OK && headersComplete_) {
    SetError(ErrorFromCurl(result_));
    return FALSE;
  }
  SetError(ERROR_SUCCESS);
  return TRUE;
}

BOOL RequestHandle::QueryRawHeaders(void* buffer, DWORD* length) const {
  std::string text;
  if (!sent_) {
    text = "\r\n\r\n";
  } else if (!headersComplete_) {
    SetError(ERROR_HTTP_HEADER_NOT_FOUND);
    return FALSE;
  } else {
    for (const std::string& line : headerLines_) {
      text += line;
      text += "\r\n";
    }
    text += "\r\n";
  }
  if (buffer == nullptr || *length < text.size() + 1) {
    *length = static_cast<DWORD>(text.size() + 1);
    SetError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  *length = static_cast<DWORD>(text.size());
  SetError(ERROR_SUCCESS);
  return TRUE;
}

std::size_t RequestHandle::OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* self = static_cast<RequestHandle*>(user);
  std::size_t total = size * count;
  if (self->headersComplete_) {
    return total;  // trailers of a chunked body
  }
  std::string_view line(data, total);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
    line.remove_suffix(1);
  }
  if (line.substr(0, 5) == "HTTP/") {
    // A new response begins: an interim one before it is forgotten.
    self->headerLines_.clear();
    self->location_.clear();
    self->headerLines_.emplace_back(line);
    std::size_t space = line.find(' ');
    long code = 0;
    for (std::size_t i = space + 1; space != std::string_view::npos && i < line.size() &&
                                    line[i] >= '0' && line[i] <= '9' && code < 1000;
         ++i) {
      code = code * 10 + (line[i] - '0');
    }
    self->status_ = code;
    return total;
  }
  if (line.empty()) {
    if (self->status_ >= 100 && self->status_ < 200 && self->status_ != 101) {
      self->headerLines_.clear();
      return total;
    }
    self->headersComplete_ = true;
    return total;
  }
  self->headerLines_.emplace_back(line);
  std::size_t colon = line.find(':');
  if (colon != std::string_view::npos && EqualsIgnoreCase(line.substr(0, colon), "Location")) {
    self->location_ = std::string(TrimBlanks(line.substr(colon + 1)));
  }
  return total;
}

std::size_t RequestHandle::OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* self = static_cast<RequestHandle*>(user);
  std::size_t total = size * count;
  if (!self->headersComplete_) {
    // A response without a status line: all of it is body.
    self->headerLines_.assign({"HTTP/1.0 200 OK"});
    self->status_ = 200;
    self->headersComplete_ = true;
  }
  if (self->buffer_.size() - self->bufferPos_ >= kBufferLimit) {
    self->paused_ = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  if (self->bufferPos_ > 0) {
    self->buffer_.erase(self->buffer_.begin(),
                        self->buffer_.begin() + static_cast<std::ptrdiff_t>(self->bufferPos_));
    self->bufferPos_ = 0;
  }
  self->buffer_.insert(self->buffer_.end(), data, data + total);
  return total;
}

curl_socket_t RequestHandle::OnOpenSocket(void* user, curlsocktype /*purpose*/,
                                          curl_sockaddr* address) {
  curl_socket_t socket = ::socket(address->family, address->socktype, address->protocol);
  if (socket != CURL_SOCKET_BAD) {
    static_cast<RequestHandle*>(user)->sockets_.push_back(socket);
  }
  return socket;
}

int RequestHandle::OnCloseSocket(void* user, curl_socket_t socket) {
  auto& sockets = static_cast<RequestHandle*>(user)->sockets_;
  sockets.erase(std::remove(sockets.begin(), sockets.end(), socket), sockets.end());
  return close(socket);
}

// ---------------------------------------------------------------------------------------------
// The seven functions.

HINTERNET INET_API InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy,
                                 LPCSTR /*proxyBypass*/, DWORD /*flags*/) {
  Global();
  auto handle = std::make_unique<InternetHandle>();
  if (agent != nullptr) {
    handle->agent = agent;
  }
  switch (accessType) {
    case INTERNET_OPEN_TYPE_DIRECT:
    case INTERNET_OPEN_TYPE_PRECONFIG:
      break;
    case INTERNET_OPEN_TYPE_PROXY:
      if (proxy == nullptr) {
        SetError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      handle->proxies = ParseProxyList(proxy);
      break;
    default:
      SetError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
  return Register(std::move(handle), nullptr);
}

HINTERNET INET_API InternetConnectA(HINTERNET internet, LPCSTR serverName, INTERNET_PORT serverPort,
                                    LPCSTR /*userName*/, LPCSTR /*password*/, DWORD service,
                                    DWORD flags, DWORD_PTR /*context*/) {
  auto* parent = Find<InternetHandle>(internet, Kind::kInternet);
  if (parent == nullptr) {
    return nullptr;
  }
  if (serverName == nullptr || *serverName == '\0' || service != INTERNET_SERVICE_HTTP) {
    SetError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto handle = std::make_unique<ConnectionHandle>();
  handle->server = serverName;
  // Port 0 is the service's default, chosen by this call's own flags.
  handle->port = serverPort != INTERNET_INVALID_PORT_NUMBER ? serverPort
                 : (flags & INTERNET_FLAG_SECURE) != 0      ? INTERNET_DEFAULT_HTTPS_PORT
                                                            : INTERNET_DEFAULT_HTTP_PORT;
  return Register(std::move(handle), parent);
}

std::unique_ptr<CurlUrl> MakeTarget(bool secure, const std::string& server, INTERNET_PORT port,
                                    std::string_view object) {
  // The fragment never goes on the wire.
  object = object.substr(0, object.find('#'));
  std::string text = secure ? "https://localhost" : "http://localhost";
  if (object.empty() || object.front() != '/') {
    text += '/';
  }
  text += EscapeTarget(object);
  auto url = std::make_unique<CurlUrl>();
  std::string host = server;
  if (host.find(':') != std::string::npos && host.front() != '[') {
    host = "[" + host + "]";
  }
  if (!url->Set(CURLUPART_URL, text.c_str()) || !url->Set(CURLUPART_HOST, host.c_str()) ||
      !url->Set(CURLUPART_PORT, std::to_string(port).c_str())) {
    return nullptr;
  }
  return url;
}

HINTERNET INET_API HttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR objectName,
                                    LPCSTR version, LPCSTR referrer, LPCSTR* acceptTypes,
                                    DWORD flags, DWORD_PTR /*context*/) {
  std::optional<std::string> agent;
  ProxyEntries proxies;
  std::string server;
  INTERNET_PORT port = 0;
  {
    auto* parent = Find<ConnectionHandle>(connection, Kind::kConnection);
    if (parent == nullptr) {
      return nullptr;
    }
    std::lock_guard<std::mutex> lock(registryMutex);
    auto* internet = static_cast<InternetHandle*>(parent->parent);
    if (internet != nullptr) {
      agent = internet->agent;
      proxies = internet->proxies;
    }
    server = parent->server;
    port = parent->port;
  }
  auto handle = std::make_unique<RequestHandle>();
  handle->agent = std::move(agent);
  handle->proxies = std::move(proxies);
  handle->verb = verb != nullptr && *verb != '\0' ? verb : "GET";
  handle->httpVersion = version != nullptr ? version : "HTTP/1.1";
  if (referrer != nullptr && *referrer != '\0') {
    handle->referrer = referrer;
  }
  if (acceptTypes != nullptr) {
    std::string joined;
    for (LPCSTR* type = acceptTypes; *type != nullptr; ++type) {
      joined += joined.empty() ? "" : ", ";
      joined += *type;
    }
    if (!joined.empty()) {
      handle->acceptTypes = joined;
    }
  }
  handle->flags = flags;
  handle->target = MakeTarget((flags & INTERNET_FLAG_SECURE) != 0, server, port,
                              objectName != nullptr ? objectName : "");
  return Register(std::move(handle), static_cast<Handle*>(connection));
}

BOOL INET_API HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength,
                               LPVOID optional, DWORD optionalLength) {
  auto* handle = Find<RequestHandle>(request, Kind::kRequest);
  if (handle == nullptr) {
    return FALSE;
  }
  std::string_view block;
  if (headers != nullptr) {
    block = headersLength == static_cast<DWORD>(-1) ? std::string_view(headers)
                                                    : std::string_view(headers, headersLength);
  }
  return handle->Send(block, optional, optionalLength);
}

BOOL INET_API InternetReadFile(HINTERNET file, LPVOID buffer, DWORD bytesToRead,
                               LPDWORD bytesRead) {
  if (bytesRead == nullptr) {
    SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *bytesRead = 0;
  auto* handle = Find<RequestHandle>(file, Kind::kRequest);
  if (handle == nullptr) {
    return FALSE;
  }
  if (buffer == nullptr && bytesToRead > 0) {
    SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return handle->Read(buffer, bytesToRead, bytesRead);
}

BOOL INET_API HttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer,
                             LPDWORD bufferLength, LPDWORD /*index*/) {
  auto* handle = Find<RequestHandle>(request, Kind::kRequest);
  if (handle == nullptr) {
    return FALSE;
  }
  if (bufferLength == nullptr) {
    SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (infoLevel != HTTP_QUERY_RAW_HEADERS_CRLF) {
    SetError(ERROR_HTTP_INVALID_QUERY_REQUEST);
    return FALSE;
  }
  return handle->QueryRawHeaders(buffer, bufferLength);
}

BOOL INET_API InternetCloseHandle(HINTERNET handle) {
  std::vector<Handle*> closed;
  {
    std::lock_guard<std::mutex> lock(registryMutex);
    auto it = Registry().find(static_cast<Handle*>(handle));
    if (handle == nullptr || it == Registry().end()) {
      SetError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    Unlink(*it, &closed);
  }
  for (Handle* h : closed) {
    delete h;
  }
  SetError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace

void* ResolveFunction(const char* name) {
  struct Entry {
    const char* name;
    void* address;
  };
  static const Entry kEntries[] = {
      {"InternetOpenA", reinterpret_cast<void*>(&InternetOpenA)},
      {"InternetConnectA", reinterpret_cast<void*>(&InternetConnectA)},
      {"HttpOpenRequestA", reinterpret_cast<void*>(&HttpOpenRequestA)},
      {"HttpSendRequestA", reinterpret_cast<void*>(&HttpSendRequestA)},
      {"InternetReadFile", reinterpret_cast<void*>(&InternetReadFile)},
      {"HttpQueryInfoA", reinterpret_cast<void*>(&HttpQueryInfoA)},
      {"InternetCloseHandle", reinterpret_cast<void*>(&InternetCloseHandle)},
  };
  if (name == nullptr) {
    return nullptr;
  }
  for (const Entry& entry : kEntries) {
    if (std::strcmp(entry.name, name) == 0) {
      return entry.address;
    }
  }
  return nullptr;
}

DWORD LastError() { return lastError; }

}  // namespace inet
