// File: bench/startup/startup_bench.cpp
//
// How long webclient-shell takes from its process start until its window is on screen, against
// a bare Qt Widgets window of the same size started the same way (bare_window.cpp). Goal: the
// shell takes at most 1.2 times as long as the bare window.
//
// Method. The benchmark starts an X server of its own (Xvfb, on a free display) and watches it
// from outside through a connection of its own, so that neither program is changed or told
// anything: it selects the root window's substructure events (a top-level window's creation,
// geometry and mapping) and asks the DAMAGE extension to report every drawing on the root
// window and the windows within it. A run forks and executes one program with DISPLAY set to
// that server; the clock starts just before the fork. Two marks are taken when their events
// arrive:
//   mapped  the first MapNotify of a 348 x 162 top-level window: the window is shown;
//   drawn   the first drawing inside that window after it was mapped: the program's first frame
//           is on screen (both programs set no window background, so the server draws nothing
//           there by itself).
// The program is then ended (SIGTERM) and its window's destruction awaited before the next run.
// The two programs run alternately, one warm-up run each first (not counted), each run a fresh
// process with the same environment. Reported: the median of each mark, and their ratios; the
// goal is judged on the drawn mark, the window as a user first sees it. (The mapped mark alone
// can mislead: where no session bus answers, Qt's accessibility bridge waits for one when the
// first widget is shown, which is one of the shell's controls before its window is mapped but
// the bare window itself after it is mapped; both wait before their first frame.)

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

constexpr int kWidth = 348;
constexpr int kHeight = 162;
constexpr double kGoal = 1.2;
constexpr auto kRunTimeout = std::chrono::seconds(20);

// ---- Xvfb --------------------------------------------------------------------------------------

struct XServer {
  pid_t pid = -1;
  std::string display;  // ":N"
};

// Starts Xvfb on a display it picks itself (-displayfd); nothing when it does not come up.
std::optional<XServer> StartXvfb() {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // the server ends with the benchmark, however it ends
    close(fds[0]);
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) dup2(devNull, STDERR_FILENO);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c;
  while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (pid < 0 || number.empty()) {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    return std::nullopt;
  }
  return XServer{pid, ":" + number};
}

// ---- The DAMAGE extension, spoken directly (libxcb carries no binding for it here) ------------

xcb_extension_t damageExtension = {"DAMAGE", 0};

constexpr std::uint8_t kDamageQueryVersion = 0;
constexpr std::uint8_t kDamageCreate = 1;
constexpr std::uint8_t kDamageReportRawRectangles = 0;

struct DamageQueryVersionRequest {
  std::uint8_t majorOpcode;
  std::uint8_t minorOpcode;
  std::uint16_t length;
  std::uint32_t clientMajor;
  std::uint32_t clientMinor;
};

struct DamageCreateRequest {
  std::uint8_t majorOpcode;
  std::uint8_t minorOpcode;
  std::uint16_t length;
  std::uint32_t damage;
  std::uint32_t drawable;
  std::uint8_t level;
  std::uint8_t pad[3];
};

struct DamageNotifyEvent {
  std::uint8_t responseType;
  std::uint8_t level;
  std::uint16_t sequence;
  std::uint32_t drawable;
  std::uint32_t damage;
  std::uint32_t timestamp;
  std::int16_t x, y;  // the drawn area, in the drawable's coordinates
  std::uint16_t width, height;
  std::int16_t geometryX, geometryY;
  std::uint16_t geometryWidth, geometryHeight;
};
static_assert(sizeof(DamageNotifyEvent) == 32);

template <typename Request>
unsigned SendRequest(xcb_connection_t* c, std::uint8_t opcode, bool hasReply, Request* request) {
  const xcb_protocol_request_t header = {1, &damageExtension, opcode,
                                         static_cast<std::uint8_t>(hasReply ? 0 : 1)};
  iovec parts[3] = {};
  parts[2].iov_base = request;
  parts[2].iov_len = sizeof(Request);
  return xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &header);
}

// Has the server report every drawing on `window` and inside it; returns the first event code
// of the extension, or nothing when the server lacks it.
std::optional<std::uint8_t> WatchDrawing(xcb_connection_t* c, xcb_window_t window) {
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &damageExtension);
  if (ext == nullptr || !ext->present) return std::nullopt;
  DamageQueryVersionRequest version = {0, 0, 0, 1, 1};
  const unsigned sequence = SendRequest(c, kDamageQueryVersion, true, &version);
  xcb_generic_error_t* error = nullptr;
  void* reply = xcb_wait_for_reply(c, sequence, &error);
  std::free(reply);
  if (error != nullptr) {
    std::free(error);
    return std::nullopt;
  }
  DamageCreateRequest create = {0, 0, 0, xcb_generate_id(c), window, kDamageReportRawRectangles,
                                {}};
  xcb_generic_error_t* failed =
      xcb_request_check(c, {SendRequest(c, kDamageCreate, false, &create)});
  if (failed != nullptr) {
    std::free(failed);
    return std::nullopt;
  }
  return ext->first_event;
}

// ---- The observer ------------------------------------------------------------------------------

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  [[nodiscard]] bool Meets(int ox, int oy, int ow, int oh) const {
    return ox < x + width && x < ox + ow && oy < y + height && y < oy + oh;
  }
};

struct Marks {
  double mappedMs = 0;
  double drawnMs = 0;
  double cpuMs = 0;  // the processor time the program used, all its threads, until it was ended
};

// One connection to the server that sees every top-level window come and go and every drawing.
class Observer {
 public:
  ~Observer() {
    if (c_ != nullptr) xcb_disconnect(c_);
  }

  // Connects to `display`; false with a message on the standard error when that fails.
  bool Connect(const std::string& display) {
    c_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c_) != 0) {
      std::fprintf(stderr, "startup_bench: cannot connect to %s\n", display.c_str());
      return false;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t* error = xcb_request_check(
        c_, xcb_change_window_attributes_checked(c_, root_, XCB_CW_EVENT_MASK, &mask));
    if (error != nullptr) {
      std::free(error);
      std::fprintf(stderr, "startup_bench: cannot watch the root window\n");
      return false;
    }
    const std::optional<std::uint8_t> damage = WatchDrawing(c_, root_);
    if (!damage) {
      std::fprintf(stderr, "startup_bench: the X server has no DAMAGE extension\n");
      return false;
    }
    damageEvent_ = *damage;
    return true;
  }

  // Waits, until `deadline`, for the first map of a kWidth x kHeight top-level window and the
  // first drawing inside it; the marks count from `start`. Nothing when the deadline passes or
  // `child` ends first.
  std::optional<Marks> WatchStart(Clock::time_point start, Clock::time_point deadline,
                                  pid_t child) {
    Marks marks;
    std::optional<Rect> mappedAt;
    while (true) {
      xcb_generic_event_t* event = NextEvent(deadline);
      if (event == nullptr) {
        siginfo_t info{};
        // Has the child ended? Asked without reaping it: the caller collects it.
        if (Clock::now() >= deadline ||
            (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
             info.si_pid == child)) {
          return std::nullopt;
        }
        continue;
      }
      const Clock::time_point at = Clock::now();
      const std::uint8_t type = event->response_type & 0x7F;
      if (type == XCB_CREATE_NOTIFY) {
        const auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
        windows_[e->window] = Rect{e->x, e->y, e->width, e->height};
      } else if (type == XCB_CONFIGURE_NOTIFY) {
        const auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
        if (e->event == root_) windows_[e->window] = Rect{e->x, e->y, e->width, e->height};
      } else if (type == XCB_DESTROY_NOTIFY) {
        windows_.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
      } else if (type == XCB_MAP_NOTIFY && !mappedAt) {
        const auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
        auto w = windows_.find(e->window);
        if (e->event == root_ && w != windows_.end() && w->second.width == kWidth &&
            w->second.height == kHeight) {
          mappedAt = w->second;
          window_ = e->window;
          marks.mappedMs = Ms(at - start).count();
        }
      } else if (type == damageEvent_ && mappedAt) {
        const auto* e = reinterpret_cast<DamageNotifyEvent*>(event);
        if (mappedAt->Meets(e->x, e->y, e->width, e->height)) {
          marks.drawnMs = Ms(at - start).count();
          std::free(event);
          return marks;
        }
      }
      std::free(event);
    }
  }

  // Waits, until `deadline`, for the window found by the last WatchStart() to be destroyed, then
  // drops every event the server has sent so far.
  void AwaitGone(Clock::time_point deadline) {
    bool gone = window_ == XCB_NONE;
    while (!gone) {
      xcb_generic_event_t* event = NextEvent(deadline);
      if (event == nullptr) {
        if (Clock::now() >= deadline) break;
        continue;
      }
      if ((event->response_type & 0x7F) == XCB_DESTROY_NOTIFY) {
        const xcb_window_t w = reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window;
        windows_.erase(w);
        gone = w == window_;
      }
      std::free(event);
    }
    window_ = XCB_NONE;
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
      if ((event->response_type & 0x7F) == XCB_DESTROY_NOTIFY) {
        windows_.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
      }
      std::free(event);
    }
  }

 private:
  // The next event, or null when none came before `deadline` (or within a short while, so that
  // the caller can look at its child).
  xcb_generic_event_t* NextEvent(Clock::time_point deadline) {
    if (xcb_generic_event_t* event = xcb_poll_for_event(c_)) return event;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return nullptr;
    pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
    poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
    return xcb_poll_for_event(c_);
  }

  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = XCB_NONE;
  xcb_window_t window_ = XCB_NONE;
  std::uint8_t damageEvent_ = 0;
  std::map<xcb_window_t, Rect> windows_;
};

// ---- Runs --------------------------------------------------------------------------------------

struct Subject {
  const char* label;
  std::string path;
  fs::path log;  // the standard error of its last run
  std::vector<Marks> runs;
};

// The environment for both programs: this process's, on the benchmark's display and Qt's X11
// platform, with no session manager to talk to.
std::vector<std::string> ChildEnvironment(const std::string& display) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "QT_QPA_PLATFORM" ||
        name == "SESSION_MANAGER") {
      continue;
    }
    env.push_back(entry);
  }
  env.push_back("DISPLAY=" + display);
  env.push_back("QT_QPA_PLATFORM=xcb");
  return env;
}

// One run of `subject`: starts it, takes its marks, ends it.
std::optional<Marks> RunOnce(Subject* subject, Observer* observer,
                             const std::vector<std::string>& env) {
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  char* argv[] = {subject->path.data(), nullptr};
  const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  const int log = open(subject->log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    execve(argv[0], argv, envp.data());
    _exit(127);
  }
  close(devNull);
  close(log);
  if (pid < 0) return std::nullopt;

  std::optional<Marks> marks = observer->WatchStart(start, start + kRunTimeout, pid);
  kill(pid, SIGTERM);
  rusage usage{};
  wait4(pid, nullptr, 0, &usage);
  if (marks) {
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    marks->cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
  }
  observer->AwaitGone(Clock::now() + std::chrono::seconds(5));
  return marks;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<double> Column(const Subject& s, double Marks::*field) {
  std::vector<double> values;
  for (const Marks& m : s.runs) values.push_back(m.*field);
  return values;
}

void PrintFailure(const Subject& s) {
  std::fprintf(stderr,
               "startup_bench: %s showed no %d x %d window (it ended first, or %lld s passed)\n",
               s.label, kWidth, kHeight, static_cast<long long>(kRunTimeout.count()));
  std::ifstream log(s.log);
  std::stringstream text;
  text << log.rdbuf();
  if (!text.str().empty()) std::fprintf(stderr, "its standard error:\n%s\n", text.str().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 20;
  std::string shell = WEBCLIENT_SHELL_PATH;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--shell") == 0 && i + 1 < argc) {
      shell = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: %s [--runs N] [--shell PATH]\n"
                   "  N     runs of each program (default 20)\n"
                   "  PATH  another build of webclient-shell to measure (default: this build's)\n",
                   argv[0]);
      return 2;
    }
  }

  const std::optional<XServer> server = StartXvfb();
  if (!server) {
    std::fprintf(stderr, "startup_bench: Xvfb did not start\n");
    return 1;
  }
  struct StopServer {
    pid_t pid;
    ~StopServer() {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  } stopServer{server->pid};

  Observer observer;
  if (!observer.Connect(server->display)) return 1;

  const fs::path logs = fs::temp_directory_path();
  const std::string tag = std::to_string(getpid());
  Subject subjects[2] = {
      {"bare Qt window", BARE_WINDOW_PATH, logs / ("startup_bench_bare_" + tag + ".log"), {}},
      {"webclient-shell", shell, logs / ("startup_bench_shell_" + tag + ".log"), {}},
  };
  const std::vector<std::string> env = ChildEnvironment(server->display);

  int status = 0;
  // One warm-up run each, then the counted runs, alternating which of the two goes first.
  for (int round = -1; round < runs && status == 0; ++round) {
    for (int k = 0; k < 2 && status == 0; ++k) {
      Subject& s = subjects[round % 2 == 0 ? k : 1 - k];
      const std::optional<Marks> marks = RunOnce(&s, &observer, env);
      if (!marks) {
        PrintFailure(s);
        status = 1;
      } else if (round >= 0) {
        s.runs.push_back(*marks);
      }
    }
  }
  for (const Subject& s : subjects) {
    std::error_code ignored;
    fs::remove(s.log, ignored);
  }
  if (status != 0) return status;

  std::printf(
      "start-up until the window is on screen: Xvfb %s (1920x1080x24), fresh process "
      "per run, %d runs each, alternating, after one warm-up each\n\n",
      server->display.c_str(), runs);
  std::printf("%-16s %10s %10s %18s %8s\n", "", "mapped ms", "drawn ms", "drawn min..max ms",
              "CPU ms");
  double mapped[2], drawn[2];
  for (int i = 0; i < 2; ++i) {
    const std::vector<double> d = Column(subjects[i], &Marks::drawnMs);
    mapped[i] = Median(Column(subjects[i], &Marks::mappedMs));
    drawn[i] = Median(d);
    char range[40];
    std::snprintf(range, sizeof range, "%.1f..%.1f", *std::min_element(d.begin(), d.end()),
                  *std::max_element(d.begin(), d.end()));
    std::printf("%-16s %10.1f %10.1f %18s %8.1f\n", subjects[i].label, mapped[i], drawn[i], range,
                Median(Column(subjects[i], &Marks::cpuMs)));
  }
  std::printf(
      "(medians of the runs; mapped: the window is shown; drawn: its first frame is on screen;\n"
      " CPU: processor time of all the program's threads from its start until it was ended,\n"
      " right after the drawn mark)\n\n");
  const double mappedRatio = mapped[1] / mapped[0];
  const double drawnRatio = drawn[1] / drawn[0];
  std::printf("start-up ratio webclient-shell / bare Qt window, until mapped: %.3f\n", mappedRatio);
  std::printf(
      "start-up ratio webclient-shell / bare Qt window, until its first frame is on "
      "screen: %.3f (goal <= %.1f: %s)\n",
      drawnRatio, kGoal, drawnRatio <= kGoal ? "met" : "missed");
  return 0;
}
