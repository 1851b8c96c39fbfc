// File: tests/integration/support/servers.h
//
// Real servers for tests, each started by the test on a free loopback port with a configuration
// in a temporary folder, and stopped (folder removed) when the object goes away:
// - NginxServer: nginx with the echo module, plain HTTP or HTTPS;
// - TestCa: a certificate authority made with the openssl tool, and certificates it signs;
// - TinyproxyServer: a real HTTP proxy;
// - ScriptedServer: a TCP server whose handler writes each answer by hand, for responses that no
//   real server sends (broken status lines, truncated bodies, a byte at a time, stalls).
// Everything listens on 127.0.0.1 only.

#ifndef TESTS_INTEGRATION_SUPPORT_SERVERS_H_
#define TESTS_INTEGRATION_SUPPORT_SERVERS_H_

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_servers {

// A folder under $TMPDIR (or /tmp) that is removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Writes `content` to `path`, replacing the file.
void WriteFile(const std::string& path, const std::string& content);
// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// Returns a loopback TCP port that was free a moment ago.
int FreePort();

// Waits up to `seconds` until 127.0.0.1:`port` accepts connections.
bool WaitForPort(int port, double seconds);

// A child process started from an argument list, with stdout and stderr in `logPath`; stopped
// with SIGTERM (then SIGKILL) when the object goes away.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::string& logPath);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  bool running();
  // Waits for the process to end; returns its exit status (-1 when killed).
  int Wait();
  void Stop();

 private:
  pid_t pid_ = -1;
};

// Certificate and key files for a TLS server.
struct TlsFiles {
  std::string certificate;
  std::string key;
};

// A certificate authority made at run time, its files in a temporary folder.
class TestCa {
 public:
  TestCa();
  // The CA's own certificate (PEM), for SSL_CERT_FILE.
  const std::string& caFile() const { return caFile_; }
  // A server certificate signed by this CA for the subject alternative names `san`
  // (e.g. "IP:127.0.0.1,DNS:localhost").
  TlsFiles Issue(const std::string& name, const std::string& san);
  // A self-signed certificate for `san` that this CA did not sign.
  TlsFiles SelfSigned(const std::string& name, const std::string& san);
  // A certificate signed by this CA for `san`, valid only from `notBefore` to `notAfter`
  // (both "YYYYMMDDHHMMSSZ"), e.g. one that expired long ago.
  TlsFiles IssueDated(const std::string& name, const std::string& san, const std::string& notBefore,
                      const std::string& notAfter);

 private:
  TempDir dir_;
  std::string caFile_;
  std::string caKey_;
};

// Locations for request tests (put inside NginxServer's server block):
//   /hello          200 "hello"
//   /echo           the method, ":" and the request body ("PUT:x")
//   /headers        the request line and header lines as they arrived
//   /missing /broken  404 "not here" / 500 "broken"
//   /redirect       302 to /hello, setting the cookie "hop=1"
//   /redirect-relative  302 with the relative Location "/hello"
//   /redirect-307   307 to /echo;  /redirect-loop  302 to itself
//   /set-cookie     sets "sid=abc; path=/; HttpOnly" and "lang=en";  /set-other  sets "other=1"
//   /show-cookie    "[" + the Cookie header + "]";  /via  "[" + the Via header + "]"
//   /big-headers    200 "big headers" with over 6000 bytes of headers and the cookie "big=1"
std::string StandardLocations();

// nginx on 127.0.0.1 with the echo module loaded. `serverConfig` goes inside the server block
// (locations and the like); the document root is root().
class NginxServer {
 public:
  explicit NginxServer(const std::string& serverConfig, const TlsFiles* tls = nullptr);
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  bool started() const { return started_; }
  int port() const { return port_; }
  // "http://127.0.0.1:port" + path (https for a TLS server).
  std::string Url(const std::string& path) const;
  // The document root; files written there are served.
  std::string root() const { return dir_.path() + "/www"; }
  // nginx's access log so far: "METHOD URI STATUS" per line.
  std::string AccessLog() const;
  // The access log once it holds `entry` at least `count` times, or after 5 s: nginx writes a
  // request's line a moment after it has answered it.
  std::string AccessLogWith(const std::string& entry, int count = 1) const;
  std::string ErrorLog() const;

 private:
  TempDir dir_;
  bool tls_ = false;
  int port_ = 0;
  bool started_ = false;
  std::unique_ptr<ChildProcess> process_;
};

// tinyproxy on 127.0.0.1, logging every connection.
class TinyproxyServer {
 public:
  TinyproxyServer();
  ~TinyproxyServer();
  TinyproxyServer(const TinyproxyServer&) = delete;
  TinyproxyServer& operator=(const TinyproxyServer&) = delete;

  bool started() const { return started_; }
  int port() const { return port_; }
  // "127.0.0.1:port".
  std::string address() const;
  std::string Log() const;

 private:
  TempDir dir_;
  int port_ = 0;
  bool started_ = false;
  std::unique_ptr<ChildProcess> process_;
};

// One accepted connection of a ScriptedServer, as its handler sees it. Every call ends early
// when the server is being stopped; Send() and Hold() also when the client has gone.
class ScriptedConnection {
 public:
  ScriptedConnection(int socket, const std::atomic<bool>* stopping)
      : socket_(socket), stopping_(stopping) {}
  // The request as far as it had arrived when the handler was called: its header block (read
  // until the empty line, for at most 2 s) and whatever body came with it.
  const std::string& request() const { return request_; }
  // Sends `bytes`; false when the client is gone or the server stops.
  bool Send(const std::string& bytes);
  // Sends `bytes` one at a time with `gap` milliseconds between two bytes.
  bool SendSlowly(const std::string& bytes, int gap);
  // Sends nothing for `milliseconds` and reads nothing more of the request; returns false when
  // the client closed the connection first (or the server stops), true when the time ran out.
  bool Hold(int milliseconds);

 private:
  friend class ScriptedServer;
  int socket_;
  const std::atomic<bool>* stopping_;
  std::string request_;
};

// A TCP server on 127.0.0.1 that takes one connection at a time: it reads the request's header
// block (ScriptedConnection::request()), calls the handler, then closes the connection.
class ScriptedServer {
 public:
  using Handler = std::function<void(ScriptedConnection&)>;

  // Answers every connection with `response`.
  explicit ScriptedServer(std::string response);
  explicit ScriptedServer(Handler handler);
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:port" + path.
  std::string Url(const std::string& path) const;
  // The requests received so far, one entry per connection, as request() saw them.
  std::vector<std::string> Requests() const;

 private:
  void Serve();

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace testing_servers

#endif  // TESTS_INTEGRATION_SUPPORT_SERVERS_H_
