// File: tests/app/program_runner_win.cpp
//
// RunOnWindows() and its helpers (program_runner_win.h).

#include "tests/app/program_runner_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <fstream>

#include "platform/skinkit/skinkit_win.h"

namespace apptest {
namespace {

struct ProcessEnded {
  int code;
};

std::function<void()>& PendingLoopCall() {
  static std::function<void()> call;
  return call;
}

void CALLBACK FirstLoopTurn(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  std::function<void()> call = std::move(PendingLoopCall());
  PendingLoopCall() = nullptr;
  if (call) call();
}

}  // namespace

std::filesystem::path WriteTempFile(const std::string& name, const std::string& content) {
  static std::atomic<int> counter{0};
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("app_tests_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(counter++));
  std::filesystem::create_directories(folder);
  std::filesystem::path path = folder / name;
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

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

RunResult RunOnWindows(const runtime::Program& program, const RunOptions& options) {
  RunResult result;
  UINT_PTR timer = 0;
  runtime::TestHooks hooks;
  hooks.applicationCreated = [&] {
    if (options.onLoop) {
      PendingLoopCall() = options.onLoop;
      timer = SetTimer(nullptr, 0, 0, &FirstLoopTurn);
    }
  };
  hooks.showErrorBox = [&](const Text& message) { result.errorBoxes.push_back(message); };
  hooks.endProcess = [&](int code) {
    result.windowsAtEnd = runtime::WindowCountForTesting();
    throw ProcessEnded{code};
  };
  hooks.propertyWritten = [&](const Text& window, const Text& control, int number,
                              const runtime::PropertyValue& value) {
    PropertyWrite write{window, control, number};
    if (const auto* bytes = std::get_if<std::span<const std::uint8_t>>(&value)) {
      write.data = bytes->data();
      write.count = bytes->size();
    }
    HWND w = runtime::WindowHandleForTesting(window);
    write.windowVisible = w != nullptr && IsWindowVisible(w);
    result.writes.push_back(write);
  };
  hooks.exitRoutineCalled = [&](runtime::Routine routine) {
    result.exitRoutinesCalled.push_back(routine);
    result.windowsAtExitRoutine.push_back(runtime::WindowCountForTesting());
  };
  runtime::SetTestHooks(hooks);
  int argc = 1;
  char name[] = "app_tests";
  char* argv[] = {name, nullptr};
  try {
    result.exitCode = runtime::RunProgram(argc, argv, program);
    result.windowsAtEnd = runtime::WindowCountForTesting();
  } catch (const ProcessEnded& ended) {
    result.exitCode = ended.code;
    result.endedByError = true;
  }
  runtime::SetTestHooks({});
  PendingLoopCall() = nullptr;
  // A timer whose loop never ran (no window) must not fire in a later test.
  if (timer != 0) KillTimer(nullptr, timer);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
  }
  return result;
}

}  // namespace apptest
