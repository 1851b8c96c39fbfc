// File: tests/app/program_main_posix_test.cpp
//
// The program's own code on the real run time and kit, in process on Qt's offscreen platform:
// where and how the main window opens, and the run-time errors of a broken form (what the
// creation handler writes and how the program ends: program_main_test.cpp).

#include <gtest/gtest.h>

#include <QWidget>
#include <filesystem>

#include "app/program_main.h"
#include "platform/skinkit/window_ex.h"
#include "resources/embedded.h"
#include "tests/app/program_main_fixture.h"
#include "tests/app/program_runner_posix.h"

namespace apptest::program_main_test {

// Looks the main window up through the run time's testing hook and clicks the close button the kit
// draws, the way a user ends the program; the ASSERT returns early when no window exists.
void CloseMainWindow() {
  QWidget* window = runtime::FindWindowForTesting(kMainWindow);
  ASSERT_NE(window, nullptr);
  apptest::ClickCloseButton(window);
}

// Uses EXPECT rather than ASSERT, so a failure is recorded and an empty span still comes back;
// callers then read a null data() pointer instead of dereferencing a missing frame.
std::span<const std::uint8_t> FrameBytes(int number) {
  QWidget* window = runtime::FindWindowForTesting(kMainWindow);
  auto* frame = window != nullptr ? window->findChild<skinkit::WindowEx*>() : nullptr;
  EXPECT_NE(frame, nullptr);
  return frame != nullptr ? frame->bytes(number) : std::span<const std::uint8_t>();
}

// Each write records how many times the window had been shown before it; zero for all of them,
// plus one show in total, means every write came before the only show.
void ExpectShownOnceAfterTheWrites(const RunResult& run) {
  for (const apptest::PropertyWrite& w : run.writes) EXPECT_EQ(w.showsBefore, 0);
  EXPECT_EQ(run.shows, 1);
}

}  // namespace apptest::program_main_test

namespace {

using apptest::RunOptions;
using apptest::RunResult;
using apptest::RunTestProgram;
using namespace apptest::program_main_test;

// Runs the program once per screen size and expects the top left at ((screen width - 348) / 2,
// (screen height - 162) / 2), with C++ division truncating toward zero. For 1920 x 1080 that is
// (1920 - 348) / 2 = 786 and (1080 - 162) / 2 = 459; for 301 wide it is -47 / 2 = -23.
TEST(MainWindow, OpensCentredOnThePrimaryScreenWithAFixedFrame) {
  const runtime::Program program = ShellWithForm(kRealForm);
  const struct {
    int screenWidth, screenHeight;
    int left, top;
  } cases[] = {
      {1920, 1080, 786, 459},
      {800, 600, 226, 219},
      // Narrower than the window: negative, halved toward zero.
      {301, 600, -23, 219},
      {347, 161, 0, 0},  // -1 / 2 is 0, not -1
      {349, 163, 0, 0},
      {1366, 768, 509, 303},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight));
    QPoint place;
    QSize size, minimum, maximum;
    Qt::WindowFlags flags;
    bool visible = false;
    QString title;
    RunOptions options;
    options.screenWidth = c.screenWidth;
    options.screenHeight = c.screenHeight;
    // The hook runs inside the event loop while the window exists; every value is copied out
    // before the close, because the window is gone once RunTestProgram returns.
    options.onLoop = [&] {
      QWidget* window = runtime::FindWindowForTesting(kMainWindow);
      ASSERT_NE(window, nullptr);
      place = window->frameGeometry().topLeft();
      size = window->frameGeometry().size();
      minimum = window->minimumSize();
      maximum = window->maximumSize();
      flags = window->windowFlags();
      visible = window->isVisible();
      title = window->windowTitle();
      CloseMainWindow();
    };
    const RunResult run = RunTestProgram(program, options);
    EXPECT_TRUE(visible);
    EXPECT_EQ(place, QPoint(c.left, c.top));
    EXPECT_EQ(size, QSize(348, 162));
    // Cannot be resized or maximised; can be minimised; its own frame is drawn by the kit.
    EXPECT_EQ(minimum, QSize(348, 162));
    EXPECT_EQ(maximum, QSize(348, 162));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(flags.testFlag(Qt::Tool));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(title.isEmpty());
    // Closing through the close button ends the run normally, with exit code 0.
    EXPECT_EQ(run.exitCode, 0);
  }
}

// Gathers only the children that are skinkit::Control, in the order children() lists them, and
// compares their rectangles with the form's Left, Top, Width and Height.
TEST(MainWindow, HoldsItsThreeControlsInFormOrder) {
  const runtime::Program program = ShellWithForm(kRealForm);
  std::vector<std::pair<QString, QRect>> controls;
  RunOptions options;
  options.onLoop = [&] {
    QWidget* window = runtime::FindWindowForTesting(kMainWindow);
    ASSERT_NE(window, nullptr);
    for (QObject* child : window->children()) {
      if (auto* control = dynamic_cast<skinkit::Control*>(child)) {
        controls.emplace_back(QString::fromLatin1(control->metaObject()->className()),
                              control->geometry());
      }
    }
    CloseMainWindow();
  };
  RunTestProgram(program, options);
  ASSERT_EQ(controls.size(), 3u);
  EXPECT_EQ(controls[0].second, QRect(16, 48, 280, 48));
  EXPECT_EQ(controls[1].second, QRect(96, 104, 152, 40));
  EXPECT_EQ(controls[2].second, QRect(8, 64, 48, 48));
}

// Every case must end in exactly one error box holding the expected message, compared byte for
// byte: the first five fail while the form data is read, the rest while the main window is loaded
// from data that did parse.
TEST(ProgramMain, BrokenFormEndsInTheRunTimeError) {
  const Text kFormError =
      "\xD4\xD8\xC8\xEB\xB4\xB0\xBF\xDA\xC4\xA3\xB0\xE5\xCA\xFD\xBE\xDD\xB6"
      "\xCE\xB3\xF6\xB4\xED!";
  const Text kWindowError = "\xD4\xD8\xC8\xEB\xC6\xF4\xB6\xAF\xB4\xB0\xBF\xDA\xCA\xA7\xB0\xDC";
  const std::string header = "[Window MainWindow]\nWidth=348\nHeight=162\n";
  const struct {
    const char* what;
    std::string form;  // empty: no form file at all
    Text message;
  } cases[] = {
      // The form data cannot be read.
      {"no form file", "", kFormError},
      {"not form data", "this is not form data\n", kFormError},
      {"setting before any object", "Width=1\n" + header, kFormError},
      {"unknown creation handler", header + "OnCreate=NoSuchHandler\n", kFormError},
      {"missing referenced file", header + "[WindowEx W]\nControlButtonSkin=@nothing.skin\n",
       kFormError},
      // The main window cannot be loaded.
      {"no main window", "[Window OtherWindow]\nWidth=348\nHeight=162\n", kWindowError},
      {"empty form", "; nothing\n", kWindowError},
      {"unknown control kind", header + "[FancyEx F1]\nLeft=1\n", kWindowError},
      {"unknown window setting", header + "Colour=red\n", kWindowError},
      {"unknown control setting", header + "[LabelEx L1]\nShade=1\n", kWindowError},
      {"unreadable control value", header + "[LabelEx L1]\nLeft=sixteen\n", kWindowError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty form string means a path to no file; otherwise the text is written to a temporary
    // folder that is removed at the end of the iteration.
    const std::filesystem::path path = c.form.empty()
                                           ? std::filesystem::path("/nonexistent/main_window.form")
                                           : apptest::WriteTempFile("main_window.form", c.form);
    // ShellWithForm keeps only c_str() of its argument, so pathText must stay alive for the whole
    // run.
    const std::string pathText = path.string();
    const RunResult run = RunTestProgram(ShellWithForm(pathText), {});
    EXPECT_TRUE(run.endedByError);
    // An error end reports exit code -1, unlike the 0 of a normal close.
    EXPECT_EQ(run.exitCode, -1);
    ASSERT_EQ(run.errorBoxes.size(), 1u);
    EXPECT_EQ(run.errorBoxes[0], c.message);
    // The error discards the exit routines: OnProgramExit is not called.
    EXPECT_TRUE(run.exitRoutinesCalled.empty());
    // No window stays and none was ever shown; the creation handler never ran.
    EXPECT_EQ(run.windowsAtEnd, 0);
    EXPECT_EQ(run.shows, 0);
    EXPECT_TRUE(run.writes.empty());
    if (!c.form.empty()) std::filesystem::remove_all(path.parent_path());
  }
}

}  // namespace
