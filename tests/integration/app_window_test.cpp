// File: tests/integration/app_window_test.cpp
//
// The real program under a real X server (Xvfb, started here on a free display): its window
// appears centred with the skinned frame, a screenshot of it is kept as a test artefact, the
// title bar drags it, the skinned close button ends it with exit code 0, and it works in its own
// folder whatever folder it was started from. A broken form ends it with its error box and exit
// code -1.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kProgram = WEBCLIENT_SHELL_PATH;
const fs::path kArtifacts = WEBCLIENT_ARTIFACTS_DIR;

// Starts `argv` in `folder` (empty: this process's folder); returns its process id.
pid_t Spawn(const std::vector<std::string>& argv, const fs::path& folder = {}, int stdoutFd = -1) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
    if (stdoutFd >= 0) dup2(stdoutFd, STDOUT_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// Waits up to `timeout` for `pid` to end; returns its wait status, or nothing.
std::optional<int> WaitFor(pid_t pid, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(20ms);
  }
  return std::nullopt;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  if (!WaitFor(pid, 5s)) {
    kill(pid, SIGKILL);
    WaitFor(pid, 5s);
  }
}

// Runs a command to its end and returns what it printed, or nothing when it failed.
std::optional<std::string> Capture(const std::vector<std::string>& argv) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return std::nullopt;
  const pid_t pid = Spawn(argv, {}, pipeFds[1]);
  close(pipeFds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, n);
  close(pipeFds[0]);
  const std::optional<int> status = WaitFor(pid, 30s);
  if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return std::nullopt;
  return out;
}

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

std::optional<Geometry> WindowGeometry(const std::string& id) {
  const auto out = Capture({"xdotool", "getwindowgeometry", id});
  std::smatch m;
  static const std::regex re(R"(Position: (-?\d+),(-?\d+)[^\n]*\n\s*Geometry: (\d+)x(\d+))");
  if (!out || !std::regex_search(*out, m, re)) return std::nullopt;
  return Geometry{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
}

// Waits for a mapped window of process `pid` that is `width` x `height`; returns its id.
std::optional<std::string> WaitForWindow(pid_t pid, int width, int height,
                                         std::chrono::seconds timeout = 30s) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < until) {
    if (auto ids = Capture({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)})) {
      std::size_t start = 0;
      while (start < ids->size()) {
        std::size_t end = ids->find('\n', start);
        if (end == std::string::npos) end = ids->size();
        const std::string id = ids->substr(start, end - start);
        start = end + 1;
        if (id.empty()) continue;
        auto g = WindowGeometry(id);
        if (g && g->width == width && g->height == height) return id;
      }
    }
    std::this_thread::sleep_for(100ms);
  }
  return std::nullopt;
}

std::optional<std::string> ImageInfo(const fs::path& image, const std::string& format) {
  return Capture({"convert", image.string(), "-format", format, "info:"});
}

// The red, green and blue of one pixel of `image`.
std::optional<std::array<int, 3>> Pixel(const fs::path& image, int x, int y) {
  auto out = ImageInfo(image, "%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) +
                                  "}.r)],%[fx:int(255*p{" + std::to_string(x) + "," +
                                  std::to_string(y) + "}.g)],%[fx:int(255*p{" + std::to_string(x) +
                                  "," + std::to_string(y) + "}.b)]");
  int r, g, b;
  if (!out || std::sscanf(out->c_str(), "%d,%d,%d", &r, &g, &b) != 3) return std::nullopt;
  return std::array<int, 3>{r, g, b};
}

// An X server of its own for each test: Xvfb picks a free display and tells its number.
class AppWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    xvfb_ = fork();
    if (xvfb_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string display;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') display += c;
    close(fds[0]);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    setenv("DISPLAY", (":" + display).c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    runtimeDir_ = fs::temp_directory_path() / ("app_window_test_" + std::to_string(getpid()));
    fs::create_directories(runtimeDir_);
    fs::permissions(runtimeDir_, fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
    fs::create_directories(kArtifacts);
  }

  void TearDown() override {
    Stop(program_);
    Stop(xvfb_);
    std::error_code ignored;
    fs::remove_all(runtimeDir_, ignored);
  }

  // Starts the program from `folder`.
  void StartProgram(const fs::path& program, const fs::path& folder) {
    program_ = Spawn({program.string()}, folder);
    ASSERT_GT(program_, 0);
  }

  // Waits for the program to end; returns its wait status.
  std::optional<int> ProgramEnds() {
    auto status = WaitFor(program_, 30s);
    if (status) program_ = -1;
    return status;
  }

  pid_t xvfb_ = -1;
  pid_t program_ = -1;
  fs::path runtimeDir_;
};

TEST_F(AppWindowTest, OpensCentredLooksFinishedAndClosesWithItsSkinnedButton) {
  StartProgram(kProgram, "/");
  const auto id = WaitForWindow(program_, 348, 162);
  ASSERT_TRUE(id.has_value()) << "no 348 x 162 window appeared";

  // Centred on the 1920 x 1080 screen.
  const auto g = WindowGeometry(*id);
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->x, 786);
  EXPECT_EQ(g->y, 459);

  // It works in its own folder, though started from "/".
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(program_) + "/cwd"), kProgram.parent_path());

  // The screenshot, once the window has been drawn: many colours, the skin's blue title bar,
  // the light client area.
  const fs::path shot = kArtifacts / "main_window.png";
  bool drawn = false;
  for (int attempt = 0; attempt < 50 && !drawn; ++attempt) {
    std::this_thread::sleep_for(100ms);
    if (!Capture(
            {"import", "-window", "root", "-crop", "348x162+786+459", "+repage", shot.string()})) {
      continue;
    }
    const auto colours = ImageInfo(shot, "%k");
    const auto title = Pixel(shot, 150, 16);
    const auto client = Pixel(shot, 320, 140);
    drawn = colours && std::stoi(*colours) >= 50 && title && (*title)[2] > (*title)[0] + 60 &&
            client && (*client)[0] > 200 && (*client)[1] > 200 && (*client)[2] > 200;
  }
  EXPECT_TRUE(drawn) << "the screenshot at " << shot << " looks blank or unskinned";
  std::printf("screenshot: %s\n", shot.c_str());

  // The skinned close button: the rightmost 40 x 32 of the title bar.
  ASSERT_TRUE(Capture({"xdotool", "mousemove", "--sync", "1114", "475"}));
  std::this_thread::sleep_for(200ms);
  const fs::path hover = kArtifacts / "main_window_close_hover.png";
  if (Capture(
          {"import", "-window", "root", "-crop", "348x162+786+459", "+repage", hover.string()})) {
    const auto red = Pixel(hover, 338, 4);
    ASSERT_TRUE(red.has_value());
    EXPECT_GT((*red)[0], (*red)[2] + 80) << "the close button does not light up under the mouse";
  }
  ASSERT_TRUE(Capture({"xdotool", "click", "1"}));
  const auto status = ProgramEnds();
  ASSERT_TRUE(status.has_value()) << "the program did not end after its close button";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST_F(AppWindowTest, TitleBarDragsTheWindow) {
  StartProgram(kProgram, fs::temp_directory_path());
  const auto id = WaitForWindow(program_, 348, 162);
  ASSERT_TRUE(id.has_value());
  ASSERT_TRUE(Capture({"xdotool", "mousemove", "--sync", "900", "475", "mousedown", "1"}));
  std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(Capture({"xdotool", "mousemove", "--sync", "930", "495"}));
  std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(Capture({"xdotool", "mousemove", "--sync", "960", "515", "mouseup", "1"}));
  std::optional<Geometry> g;
  for (int attempt = 0; attempt < 30; ++attempt) {
    std::this_thread::sleep_for(100ms);
    g = WindowGeometry(*id);
    if (g && g->x == 846 && g->y == 499) break;
  }
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->x, 846);
  EXPECT_EQ(g->y, 499);
  // The close button moved with it.
  ASSERT_TRUE(Capture({"xdotool", "mousemove", "--sync", "1174", "515", "click", "1"}));
  const auto status = ProgramEnds();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST_F(AppWindowTest, BrokenFormShowsTheErrorBoxAndEndsWithMinusOne) {
  // A copy of the program in a folder of its own, beside a form that is not form data.
  const fs::path folder = runtimeDir_ / "broken";
  fs::create_directories(folder);
  fs::copy_file(kProgram, folder / kProgram.filename());
  FILE* form = std::fopen((folder / "main_window.form").c_str(), "w");
  ASSERT_NE(form, nullptr);
  std::fputs("this is not form data\n", form);
  std::fclose(form);

  StartProgram(folder / kProgram.filename(), "/");
  std::optional<std::string> box;
  for (int attempt = 0; attempt < 300 && !box; ++attempt) {
    std::this_thread::sleep_for(100ms);
    auto ids = Capture({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(program_)});
    if (ids && !ids->empty()) {
      const std::string id = ids->substr(0, ids->find('\n'));
      auto g = WindowGeometry(id);
      if (g && g->width > 100 && g->height > 50) box = id;
    }
  }
  ASSERT_TRUE(box.has_value()) << "no error box appeared";
  // The box names the error; no main window is there.
  auto name = Capture({"xdotool", "getwindowname", *box});
  EXPECT_TRUE(name && name->find("webclient-shell") != std::string::npos);
  EXPECT_FALSE(WaitForWindow(program_, 348, 162, 1s).has_value());
  const fs::path shot = kArtifacts / "error_box.png";
  Capture({"import", "-window", *box, shot.string()});

  ASSERT_TRUE(Capture({"xdotool", "windowfocus", "--sync", *box}));
  ASSERT_TRUE(Capture({"xdotool", "key", "Return"}));
  const auto status = ProgramEnds();
  ASSERT_TRUE(status.has_value()) << "the program did not end after its error box";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 255);  // -1
}

}  // namespace
