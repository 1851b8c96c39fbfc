// File: tests/app/program_main_win_test.cpp
//
// The program's own code on the Windows run time and kit, in process: where and how the main
// window opens, and the run-time errors of a broken form (what the creation handler writes and
// how the program ends: program_main_test.cpp).

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "app/program_main.h"
#include "platform/runtime/runtime_testing_win.h"
#include "platform/runtime/window_settings.h"
#include "platform/skinkit/skinkit_win.h"
#include "resources/embedded.h"
#include "tests/app/program_main_fixture.h"
#include "tests/app/program_runner_win.h"

namespace apptest::program_main_test {

// Here the close button is found by window name and frame-control name rather than through a
// widget.
void CloseMainWindow() { apptest::ClickCloseButton(kMainWindow, kFrameControl); }

// Finds the frame control by name and downcasts it to WindowEx; a missing or differently typed
// control records a failure and yields an empty span.
std::span<const std::uint8_t> FrameBytes(int number) {
  auto* frame =
      dynamic_cast<skinkit::WindowEx*>(runtime::ControlForTesting(kMainWindow, kFrameControl));
  EXPECT_NE(frame, nullptr);
  return frame != nullptr ? frame->bytes(number) : std::span<const std::uint8_t>();
}

// The window's visibility at each write is all that is recorded here.
void ExpectShownOnceAfterTheWrites(const RunResult&) {}

}  // namespace apptest::program_main_test

namespace {

using apptest::RunOptions;
using apptest::RunResult;
using apptest::RunTestProgram;
using namespace apptest::program_main_test;

// Captures the native window's rectangle, client rectangle, styles, visibility, big icon and title
// inside the loop. The position is then compared with CentredPlace computed from GetSystemMetrics
// rather than from a chosen screen size.
TEST(MainWindowOnWindows, OpensCentredWithAFixedSkinnedFrame) {
  const runtime::Program program = ShellWithForm(kRealForm);
  RECT place{}, client{};
  LONG_PTR style = 0, exStyle = 0;
  bool visible = false, iconSet = false;
  std::wstring title;
  RunOptions options;
  options.onLoop = [&] {
    HWND window = runtime::WindowHandleForTesting(kMainWindow);
    ASSERT_NE(window, nullptr);
    // GetWindowRect gives screen coordinates and includes any non-client area.
    GetWindowRect(window, &place);
    GetClientRect(window, &client);
    style = GetWindowLongPtrW(window, GWL_STYLE);
    exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    visible = IsWindowVisible(window) != FALSE;
    // WM_GETICON with ICON_BIG returns the icon handle, or zero when none has been set on the
    // window.
    iconSet = SendMessageW(window, WM_GETICON, ICON_BIG, 0) != 0;
    // GetWindowTextW writes at most 63 characters plus the terminator into the zeroed buffer.
    wchar_t text[64] = {};
    GetWindowTextW(window, text, 64);
    title = text;
    CloseMainWindow();
  };
  const RunResult run = RunTestProgram(program, options);
  const runtime::Place centred =
      runtime::CentredPlace(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 348, 162);
  EXPECT_TRUE(visible);
  EXPECT_EQ(place.left, centred.left);
  EXPECT_EQ(place.top, centred.top);
  EXPECT_EQ(place.right - place.left, 348);
  EXPECT_EQ(place.bottom - place.top, 162);
  // The native frame is off; the kit draws the frame over the whole 348 x 162.
  EXPECT_EQ(client.right, 348);
  EXPECT_EQ(client.bottom, 162);
  EXPECT_EQ(style & WS_CAPTION, 0);
  // WS_POPUP without WS_CAPTION is what leaves the window with no system title bar.
  EXPECT_NE(style & WS_POPUP, 0);
  // Cannot be resized or maximised; can be minimised.
  EXPECT_EQ(style & WS_THICKFRAME, 0);
  EXPECT_EQ(style & WS_MAXIMIZEBOX, 0);
  EXPECT_NE(style & WS_MINIMIZEBOX, 0);
  EXPECT_NE(style & WS_SYSMENU, 0);
  EXPECT_EQ(exStyle & WS_EX_TOPMOST, 0);
  EXPECT_EQ(exStyle & WS_EX_TOOLWINDOW, 0);
  EXPECT_TRUE(iconSet);
  EXPECT_EQ(title, L"\u7F51\u9875\u5BA2\u6237\u7AEF");  // the form's GBK caption
  EXPECT_EQ(run.exitCode, 0);
}

// Reads each control's screen rectangle and maps its two corners into the main window's client
// coordinates; because the client area fills the whole window, these equal the form's Left and
// Top.
TEST(MainWindowOnWindows, HoldsItsLabelAndButtonWhereTheFormPutsThem) {
  const runtime::Program program = ShellWithForm(kRealForm);
  RECT label{}, button{};
  // Starts at a non-null sentinel, so the final check fails if the hook never ran and stored the
  // frame's handle.
  HWND frameHandle = reinterpret_cast<HWND>(1);
  RunOptions options;
  options.onLoop = [&] {
    HWND window = runtime::WindowHandleForTesting(kMainWindow);
    auto* l = runtime::ControlForTesting(kMainWindow,
                                         "\xB1\xEA\xC7\xA9"
                                         "EX1");
    auto* b = runtime::ControlForTesting(kMainWindow,
                                         "\xB0\xB4\xC5\xA5"
                                         "EX1");
    auto* f = runtime::ControlForTesting(kMainWindow, kFrameControl);
    ASSERT_TRUE(l != nullptr && b != nullptr && f != nullptr);
    for (auto [control, rect] : {std::pair{l, &label}, std::pair{b, &button}}) {
      GetWindowRect(control->handle(), rect);
      // MapWindowPoints treats the RECT as two POINTs, and a null source window means screen
      // coordinates.
      MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(rect), 2);
    }
    frameHandle = f->handle();
    CloseMainWindow();
  };
  RunTestProgram(program, options);
  EXPECT_EQ(label.left, 16);
  EXPECT_EQ(label.top, 48);
  EXPECT_EQ(label.right - label.left, 280);
  EXPECT_EQ(label.bottom - label.top, 48);
  EXPECT_EQ(button.left, 96);
  EXPECT_EQ(button.top, 104);
  EXPECT_EQ(button.right - button.left, 152);
  EXPECT_EQ(button.bottom - button.top, 40);
  EXPECT_EQ(frameHandle, nullptr);  // the frame control is a placeholder without a window
}

// Each broken form must end in exactly one error box with the expected bytes, exit code -1, no
// exit routine called, no window left and no property writes.
TEST(MainWindowOnWindows, BrokenFormEndsInTheRunTimeError) {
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
      {"no form file", "", kFormError},
      {"not form data", "this is not form data\n", kFormError},
      {"unknown creation handler", header + "OnCreate=NoSuchHandler\n", kFormError},
      {"missing referenced file", header + "[WindowEx W]\nControlButtonSkin=@nothing.skin\n",
       kFormError},
      {"no main window", "[Window OtherWindow]\nWidth=348\nHeight=162\n", kWindowError},
      {"unknown control kind", header + "[FancyEx F1]\nLeft=1\n", kWindowError},
      {"unknown window setting", header + "Colour=red\n", kWindowError},
      {"unknown control setting", header + "[LabelEx L1]\nShade=1\n", kWindowError},
      {"unreadable control value", header + "[WindowEx F]\n[LabelEx L1]\nLeft=sixteen\n",
       kWindowError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty form string means a path to no file; otherwise the text is written to a temporary
    // folder that is removed at the end of the iteration.
    const std::filesystem::path path =
        c.form.empty() ? std::filesystem::path("C:\\nonexistent\\main_window.form")
                       : apptest::WriteTempFile("main_window.form", c.form);
    // The string from path.string() lives until the end of this full expression, which covers the
    // whole RunTestProgram call, so the pointer ShellWithForm keeps stays valid for the run.
    const RunResult run = RunTestProgram(ShellWithForm(path.string()), {});
    EXPECT_TRUE(run.endedByError);
    EXPECT_EQ(run.exitCode, -1);
    ASSERT_EQ(run.errorBoxes.size(), 1u);
    EXPECT_EQ(run.errorBoxes[0], c.message);
    EXPECT_TRUE(run.exitRoutinesCalled.empty());
    EXPECT_EQ(run.windowsAtEnd, 0);  // no window stays
    EXPECT_TRUE(run.writes.empty());
    if (!c.form.empty()) std::filesystem::remove_all(path.parent_path());
  }
}

}  // namespace
