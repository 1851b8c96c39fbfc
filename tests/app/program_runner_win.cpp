// File: tests/app/program_runner_win.cpp
//
// The runner's part on Windows (program_runner.h): the first loop turn's call by a timer, and
// the mouse messages of program_runner_win.h.

#include "tests/app/program_runner_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/skinkit/skinkit_win.h"

namespace apptest {
namespace {

std::function<void()>& PendingLoopCall() {
  static std::function<void()> call;
  return call;
}

UINT_PTR& LoopTimer() {
  static UINT_PTR timer = 0;
  return timer;
}

void CALLBACK FirstLoopTurn(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  std::function<void()> call = std::move(PendingLoopCall());
  PendingLoopCall() = nullptr;
  if (call) call();
}

}  // namespace

void Click(HWND window, POINT at) {
  const LPARAM where = MAKELPARAM(at.x, at.y);
  SendMessageW(window, WM_MOUSEMOVE, 0, where);
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
  SendMessageW(window, WM_LBUTTONUP, 0, where);
}

void ClickCloseButton(const Text& window, const Text& frame) {
  auto* control = dynamic_cast<skinkit::WindowEx*>(runtime::ControlForTesting(window, frame));
  ASSERT_NE(control, nullptr);
  const RECT close = control->closeButtonRect();
  Click(runtime::WindowHandleForTesting(window),
        POINT{(close.left + close.right) / 2, (close.top + close.bottom) / 2});
}

namespace platform {

std::vector<std::string> BeginRun(const RunOptions&) {
  LoopTimer() = 0;
  return {"app_tests"};
}

void ApplicationCreated(const RunOptions& options, RunResult&) {
  if (options.onLoop) {
    PendingLoopCall() = options.onLoop;
    LoopTimer() = SetTimer(nullptr, 0, 0, &FirstLoopTurn);
  }
}

void NoteWindow(const Text& window, const RunResult&, PropertyWrite& write) {
  HWND w = runtime::WindowHandleForTesting(window);
  write.windowVisible = w != nullptr && IsWindowVisible(w);
}

void EndRun() {
  PendingLoopCall() = nullptr;
  // A timer whose loop never ran (no window) must not fire in a later test.
  if (LoopTimer() != 0) KillTimer(nullptr, LoopTimer());
  LoopTimer() = 0;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
  }
}

int ProcessId() { return static_cast<int>(GetCurrentProcessId()); }

}  // namespace platform
}  // namespace apptest
