// File: tests/app/program_runner_win.h
//
// Runs a program on the Windows run time inside the test process and records what the run time
// did: the error boxes, the property writes, the exit routines called and how the process would
// have ended. Also sends the kit's frame the mouse messages of a click.

#ifndef TESTS_APP_PROGRAM_RUNNER_WIN_H_
#define TESTS_APP_PROGRAM_RUNNER_WIN_H_

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/runtime/runtime_testing_win.h"

namespace apptest {

// One SetControlProperty() call as the run time saw it.
struct PropertyWrite {
  Text window;
  Text control;
  int number = 0;
  const std::uint8_t* data = nullptr;  // for byte buffers
  std::size_t count = 0;
  bool windowVisible = false;  // was the window on screen at the time?
};

struct RunResult {
  int exitCode = 0;
  bool endedByError = false;  // the run time ended the process (run-time error)
  std::vector<Text> errorBoxes;
  std::vector<PropertyWrite> writes;
  std::vector<runtime::Routine> exitRoutinesCalled;
  std::vector<int> windowsAtExitRoutine;  // WindowCountForTesting() as each exit routine ran
  int windowsAtEnd = -1;                  // WindowCountForTesting() when the process ended
};

struct RunOptions {
  // Called on the first turn of the message loop; typically inspects and closes the window.
  std::function<void()> onLoop;
};

// RunOnWindows()
// Runs `program` with the options and returns what happened. The run time's error box and its
// process end are captured; the test process goes on.
RunResult RunOnWindows(const runtime::Program& program, const RunOptions& options);

// WriteTempFile()
// Writes `content` to a new file named `name` in a fresh temporary folder; returns its path.
std::filesystem::path WriteTempFile(const std::string& name, const std::string& content);

// Click()
// Sends `window` the mouse messages of a left click at `at` (client coordinates).
void Click(HWND window, POINT at);

// ClickCloseButton()
// Clicks the close button of frame control `frame` on the live window called `window`.
void ClickCloseButton(const Text& window, const Text& frame);

}  // namespace apptest

#endif  // TESTS_APP_PROGRAM_RUNNER_WIN_H_
