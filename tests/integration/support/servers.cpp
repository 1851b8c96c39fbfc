// File: tests/integration/support/servers.cpp
//
// The test servers of servers.h.

#include "tests/integration/support/servers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace testing_servers {
namespace {

constexpr int kStartAttempts = 5;

std::string Quote(const std::string& path) { return "\"" + path + "\""; }

bool Run(const std::vector<std::string>& argv, const std::string& logPath) {
  ChildProcess child(argv, logPath);
  return child.Wait() == 0;
}

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

// mkdtemp replaces the trailing XXXXXX in place, so the pattern is passed as a writable buffer and
// then kept as the path. An empty TMPDIR counts as unset and falls back to /tmp.
TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/webclient-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

// The error_code overload of remove_all is used so that a failed removal never throws out of a
// destructor.
TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// With trunc, an existing file is emptied before writing. No error is reported when the file
// cannot be opened.
void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

// When the file cannot be opened, no characters are copied into the string stream and the result
// is empty, as the header promises.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Binding to port 0 lets the kernel choose the port, and getsockname reads the number back. The
// socket is then closed so that the server can bind that port. The result is 0 when socket or bind
// fails.
int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = Loopback(0);
  int port = 0;
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
  }
  if (fd >= 0) {
    close(fd);
  }
  return port;
}

// Tries a fresh connection every 20 ms until the deadline. For example, seconds = 0.05 allows
// about three tries, at 0, 20 and 40 ms. A zero or negative time returns false without trying.
bool WaitForPort(int port, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(port);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    if (ok) {
      return true;
    }
    usleep(20 * 1000);
  }
  return false;
}

// The char* array is built before fork and points into argv's own strings, so the child needs no
// allocation before execvp. The strings must outlive the call, which they do because execvp
// replaces the child.
ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& logPath) {
  std::vector<char*> args;
  for (const std::string& arg : argv) {
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // O_APPEND lets several commands share one log file, such as openssl.log, without overwriting
    // each other. Standard input comes from /dev/null so that no child waits on the terminal.
    int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    int null = open("/dev/null", O_RDONLY);
    if (log >= 0) {
      dup2(log, 1);
      dup2(log, 2);
    }
    if (null >= 0) {
      dup2(null, 0);
    }
    // execvp returns only when the program could not be started. _exit(127) then ends the child
    // without running the parent's exit handlers, and Wait() sees status 127.
    execvp(args[0], args.data());
    _exit(127);
  }
}

ChildProcess::~ChildProcess() { Stop(); }

// Blocks until the child ends. After reaping, pid_ is -1, so later calls to Wait, running and Stop
// do nothing. A child ended by a signal, or no child at all, gives -1.
int ChildProcess::Wait() {
  if (pid_ <= 0) {
    return -1;
  }
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// WNOHANG makes waitpid return 0 while the child is alive. Once the child has been reaped here,
// pid_ becomes -1 so that it is never waited for twice.
bool ChildProcess::running() {
  if (pid_ <= 0) {
    return false;
  }
  int status = 0;
  pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

// Sends SIGTERM, then checks 250 times at 20 ms intervals, which is about 5 seconds, before
// SIGKILL. The final blocking waitpid reaps the child so that no zombie remains.
void ChildProcess::Stop() {
  if (pid_ <= 0) {
    return;
  }
  kill(pid_, SIGTERM);
  for (int i = 0; i < 250; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    usleep(20 * 1000);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

// ---------------------------------------------------------------------------------------------

TestCa::TestCa() {
  // Makes the key and self-signed certificate in one openssl call, valid for two days. The CA
  // basic constraint and the keyCertSign usage let these files sign the certificates made by Issue
  // and IssueDated.
  caFile_ = dir_.path() + "/ca.pem";
  caKey_ = dir_.path() + "/ca.key";
  Run({"openssl",
       "req",
       "-x509",
       "-newkey",
       "ec",
       "-pkeyopt",
       "ec_paramgen_curve:prime256v1",
       "-nodes",
       "-keyout",
       caKey_,
       "-out",
       caFile_,
       "-days",
       "2",
       "-subj",
       "/CN=Webclient Test CA",
       "-addext",
       "basicConstraints=critical,CA:TRUE",
       "-addext",
       "keyUsage=critical,keyCertSign,cRLSign"},
      dir_.path() + "/openssl.log");
}

// name becomes a file name in the CA's folder, so issuing the same name twice overwrites the
// earlier files. The SAN goes into a separate .ext file because x509 -req does not copy extensions
// from the CSR. Run's results are not checked here.
TlsFiles TestCa::Issue(const std::string& name, const std::string& san) {
  std::string base = dir_.path() + "/" + name;
  TlsFiles files{base + ".pem", base + ".key"};
  WriteFile(base + ".ext", "subjectAltName=" + san + "\nbasicConstraints=CA:FALSE\n");
  Run({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
       "-keyout", files.key, "-out", base + ".csr", "-subj", "/CN=" + name},
      dir_.path() + "/openssl.log");
  Run({"openssl", "x509", "-req", "-in", base + ".csr", "-CA", caFile_, "-CAkey", caKey_,
       "-CAcreateserial", "-out", files.certificate, "-days", "2", "-extfile", base + ".ext"},
      dir_.path() + "/openssl.log");
  return files;
}

// A single req -x509 call makes both the key and the certificate. The SAN is added with -addext,
// and no CA is involved at all.
TlsFiles TestCa::SelfSigned(const std::string& name, const std::string& san) {
  std::string base = dir_.path() + "/" + name;
  TlsFiles files{base + ".pem", base + ".key"};
  Run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
       "-nodes", "-keyout", files.key, "-out", files.certificate, "-days", "2", "-subj",
       "/CN=" + name, "-addext", "subjectAltName=" + san},
      dir_.path() + "/openssl.log");
  return files;
}

TlsFiles TestCa::IssueDated(const std::string& name, const std::string& san,
                            const std::string& notBefore, const std::string& notAfter) {
  // "openssl x509" takes no start date; "openssl ca" does, with a small database of its own.
  std::string base = dir_.path() + "/" + name;
  TlsFiles files{base + ".pem", base + ".key"};
  // Each dated certificate gets its own "name-ca" database folder with an empty index. rand_serial
  // avoids the need for a serial file, the "any" policy requires only a commonName, and
  // unique_subject = no allows the same subject to be signed again.
  std::string db = base + "-ca";
  std::filesystem::create_directories(db);
  WriteFile(db + "/index.txt", "");
  WriteFile(db + "/ca.conf", "[ca]\ndefault_ca = dated\n[dated]\ndatabase = " + db +
                                 "/index.txt\nnew_certs_dir = " + db + "\nrand_serial = yes\n" +
                                 "default_md = sha256\npolicy = any\nunique_subject = no\n" +
                                 "[any]\ncommonName = supplied\n");
  WriteFile(base + ".ext", "subjectAltName=" + san + "\nbasicConstraints=CA:FALSE\n");
  Run({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
       "-keyout", files.key, "-out", base + ".csr", "-subj", "/CN=" + name},
      dir_.path() + "/openssl.log");
  // -batch suppresses openssl's confirmation prompts, and -notext writes only the PEM block.
  // -startdate and -enddate set the validity window that x509 cannot set.
  Run({"openssl",       "ca",          "-batch", "-notext",         "-config",
       db + "/ca.conf", "-cert",       caFile_,  "-keyfile",        caKey_,
       "-in",           base + ".csr", "-out",   files.certificate, "-startdate",
       notBefore,       "-enddate",    notAfter, "-extfile",        base + ".ext"},
      dir_.path() + "/openssl.log");
  return files;
}

// ---------------------------------------------------------------------------------------------

std::string StandardLocations() {
  // Two 3000-byte header values push the response headers past 6000 bytes. The raw string is
  // closed and reopened around each one so that they can be concatenated in.
  std::string a(3000, 'a');
  std::string b(3000, 'b');
  return R"(
    location = /hello { return 200 "hello"; }
    location = /echo { echo_read_request_body; echo -n "$request_method:"; echo_request_body; }
    location = /headers { echo -n $echo_client_request_headers; }
    location = /missing { return 404 "not here"; }
    location = /broken { return 500 "broken"; }
    location = /redirect { add_header Set-Cookie "hop=1; path=/"; return 302 /hello; }
    location = /redirect-relative { absolute_redirect off; return 302 /hello; }
    location = /redirect-307 { return 307 /echo; }
    location = /redirect-loop { return 302 /redirect-loop; }
    location = /set-cookie {
      add_header Set-Cookie "sid=abc; path=/; HttpOnly";
      add_header Set-Cookie "lang=en";
      return 200 "cookies set";
    }
    location = /set-other { add_header Set-Cookie "other=1; path=/"; return 200 "other set"; }
    location = /show-cookie { echo -n "[$http_cookie]"; }
    location = /via { echo -n "[$http_via]"; }
    location = /big-headers {
      add_header X-Big-A ")" +
         a + R"(";
      add_header X-Big-B ")" +
         b + R"(";
      add_header Set-Cookie "big=1";
      return 200 "big headers";
    }
)";
}

// Each attempt picks a new port, writes the configuration, starts nginx and waits up to 10 s for
// the port. If nginx exits first, for example because another process took the port, running()
// ends the wait and the next attempt begins. After kStartAttempts failures, started() stays false.
NginxServer::NginxServer(const std::string& serverConfig, const TlsFiles* tls)
    : tls_(tls != nullptr) {
  // All pid, log and temp paths point into the temporary folder. daemon off and master_process off
  // keep nginx itself as the child, so ChildProcess's signals reach the process that serves
  // requests.
  const std::string& d = dir_.path();
  std::filesystem::create_directories(root());
  for (int attempt = 0; attempt < kStartAttempts && !started_; ++attempt) {
    port_ = FreePort();
    std::ostringstream conf;
    conf << "load_module /usr/lib/nginx/modules/ngx_http_echo_module.so;\n"
         << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
         << "pid " << Quote(d + "/nginx.pid") << ";\n"
         << "error_log " << Quote(d + "/error.log") << " warn;\n"
         << "events { worker_connections 512; }\n"
         << "http {\n"
         << "  log_format plain '$request_method $request_uri $status';\n"
         << "  access_log " << Quote(d + "/access.log") << " plain;\n"
         << "  client_body_temp_path " << Quote(d + "/client_body") << ";\n"
         << "  proxy_temp_path " << Quote(d + "/proxy") << ";\n"
         << "  fastcgi_temp_path " << Quote(d + "/fastcgi") << ";\n"
         << "  uwsgi_temp_path " << Quote(d + "/uwsgi") << ";\n"
         << "  scgi_temp_path " << Quote(d + "/scgi") << ";\n"
         << "  default_type application/octet-stream;\n"
         << "  sendfile on;\n  tcp_nopush on;\n"
         << "  client_max_body_size 0;\n  client_body_buffer_size 1m;\n"
         << "  server {\n"
         << "    listen 127.0.0.1:" << port_ << (tls_ ? " ssl" : "") << ";\n"
         << "    root " << Quote(root()) << ";\n";
    if (tls_) {
      conf << "    ssl_certificate " << Quote(tls->certificate) << ";\n"
           << "    ssl_certificate_key " << Quote(tls->key) << ";\n";
    }
    conf << serverConfig << "\n  }\n}\n";
    WriteFile(d + "/nginx.conf", conf.str());
    // -p sets the prefix, and -e sends even the earliest startup errors to the folder's error.log
    // rather than to a system location.
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"nginx", "-p", d, "-e", d + "/error.log", "-c", d + "/nginx.conf"},
        d + "/stdout.log");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline && process_->running()) {
      if (WaitForPort(port_, 0.05)) {
        started_ = true;
        break;
      }
    }
    // Resetting destroys the ChildProcess, which stops a nginx that is still alive before the next
    // attempt reuses the same folder.
    if (!started_) {
      process_.reset();
    }
  }
}

// Stops nginx (SIGTERM, then SIGKILL) explicitly in the destructor body, before the members,
// including the temporary folder, are destroyed.
NginxServer::~NginxServer() { process_.reset(); }

std::string NginxServer::Url(const std::string& path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

std::string NginxServer::AccessLog() const { return ReadFile(dir_.path() + "/access.log"); }

// Searching from at + 1 counts overlapping matches, and counting stops at count. For example, with
// entry "GET /hello 200" and count 2, the log is reread every 20 ms until it holds two matches.
// After 5 s the log is returned anyway, so the caller must check it. A count of 0 or less returns
// at once.
std::string NginxServer::AccessLogWith(const std::string& entry, int count) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    std::string log = AccessLog();
    int found = 0;
    for (std::size_t at = log.find(entry); at != std::string::npos && found < count;
         at = log.find(entry, at + 1)) {
      ++found;
    }
    if (found >= count || std::chrono::steady_clock::now() >= deadline) return log;
    usleep(20 * 1000);
  }
}

// nginx's own error log comes first, followed by what the process wrote to stdout and stderr.
std::string NginxServer::ErrorLog() const {
  return ReadFile(dir_.path() + "/error.log") + ReadFile(dir_.path() + "/stdout.log");
}

// ---------------------------------------------------------------------------------------------

TinyproxyServer::TinyproxyServer() {
  const std::string& d = dir_.path();
  // The same start-and-retry scheme as NginxServer. -d keeps tinyproxy in the foreground as the
  // direct child, and LogLevel Connect makes it report each connection in its output.
  for (int attempt = 0; attempt < kStartAttempts && !started_; ++attempt) {
    port_ = FreePort();
    std::ostringstream conf;
    conf << "Port " << port_ << "\nListen 127.0.0.1\nTimeout 30\nMaxClients 50\n"
         << "LogLevel Connect\n";
    WriteFile(d + "/tinyproxy.conf", conf.str());
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"tinyproxy", "-d", "-c", d + "/tinyproxy.conf"},
        d + "/tinyproxy.log");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline && process_->running()) {
      if (WaitForPort(port_, 0.05)) {
        started_ = true;
        break;
      }
    }
    if (!started_) {
      process_.reset();
    }
  }
}

TinyproxyServer::~TinyproxyServer() { process_.reset(); }

std::string TinyproxyServer::address() const { return "127.0.0.1:" + std::to_string(port_); }

// Reads the file that holds the child's captured stdout and stderr.
std::string TinyproxyServer::Log() const { return ReadFile(dir_.path() + "/tinyproxy.log"); }

// ---------------------------------------------------------------------------------------------

bool ScriptedConnection::Send(const std::string& bytes) {
  // Polls for writability in 50 ms slices so that stopping_ is checked at least that often.
  // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that would end
  // the test process.
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    if (*stopping_) {
      return false;
    }
    pollfd writable{socket_, POLLOUT, 0};
    if (poll(&writable, 1, 50) <= 0) {
      continue;
    }
    ssize_t n = send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) {
      return false;
    }
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// The first byte goes out without a pause. For example, "abc" with gap 100 sends a, waits 100 ms,
// sends b, waits, then sends c, about 200 ms in all. A hang-up during a pause ends it early.
bool ScriptedConnection::SendSlowly(const std::string& bytes, int gap) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0 && !Hold(gap)) {
      return false;
    }
    if (!Send(bytes.substr(i, 1))) {
      return false;
    }
  }
  return true;
}

// Waits in slices of at most 20 ms, checking stopping_ before each one. Adding 1 to left makes up
// for truncation to whole milliseconds: 7.6 ms left becomes 7 and is waited as 8. POLLIN is not
// requested, so request bytes still arriving do not end the wait.
bool ScriptedConnection::Hold(int milliseconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (auto now = std::chrono::steady_clock::now(); now < deadline;
       now = std::chrono::steady_clock::now()) {
    if (*stopping_) {
      return false;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    // A hang-up shows without reading what the client may still be sending.
    pollfd hangup{socket_, POLLRDHUP, 0};
    if (poll(&hangup, 1, static_cast<int>(std::min<long>(left + 1, 20))) > 0 &&
        (hangup.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
      return false;
    }
  }
  return true;
}

// The response is moved into the lambda. Send's result is ignored, so a client that leaves early
// simply ends that connection.
ScriptedServer::ScriptedServer(std::string response)
    : ScriptedServer(
          [response = std::move(response)](ScriptedConnection& c) { c.Send(response); }) {}

// Binding to port 0 lets the kernel pick the port, and the backlog of 16 queues clients that
// connect while a handler runs. The thread starts last, once handler_, listener_ and port_ are
// set, because Serve reads them.
ScriptedServer::ScriptedServer(Handler handler) : handler_(std::move(handler)) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address = Loopback(0);
  bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener_, 16);
  socklen_t length = sizeof address;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

// Setting stopping_ first makes Serve's loops, and any Send or Hold in a running handler, return
// within about 50 ms. The join comes before close so that the thread never polls a closed
// descriptor.
ScriptedServer::~ScriptedServer() {
  stopping_ = true;
  thread_.join();
  close(listener_);
}

std::string ScriptedServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Returns a copy taken under the mutex, because Serve appends to requests_ from its own thread.
std::vector<std::string> ScriptedServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

// Handles one client at a time, and the 50 ms poll lets stopping_ end the loop. Reading stops at
// the first empty line, after 2 s, or when the peer closes. A partial request is still recorded
// and handed to the handler. request refers to connection.request_, which the handler sees through
// request().
void ScriptedServer::Serve() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (poll(&waiting, 1, 50) <= 0) {
      continue;
    }
    int client = accept(listener_, nullptr, nullptr);
    if (client < 0) {
      continue;
    }
    ScriptedConnection connection(client, &stopping_);
    std::string& request = connection.request_;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (request.find("\r\n\r\n") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline && !stopping_) {
      pollfd readable{client, POLLIN, 0};
      if (poll(&readable, 1, 50) <= 0) {
        continue;
      }
      char chunk[4096];
      ssize_t n = recv(client, chunk, sizeof chunk, 0);
      if (n <= 0) {
        break;
      }
      request.append(chunk, static_cast<std::size_t>(n));
    }
    {
      // The request is recorded before the handler runs, so Requests() shows it even while the
      // handler is stalling.
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(request);
    }
    handler_(connection);
    // shutdown ends both directions, so the client sees the end of the stream even if it still
    // holds the connection open.
    shutdown(client, SHUT_RDWR);
    close(client);
  }
}

}  // namespace testing_servers
