// File: tests/app/program_runner.h
//
// Runs a program on the run time inside the test process, on Qt's offscreen platform with a
// screen of a chosen size, and records what the run time did: the error boxes, the property
// writes, the exit routines called and how the process would have ended.

#ifndef TESTS_APP_PROGRAM_RUNNER_H_
#define TESTS_APP_PROGRAM_RUNNER_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/runtime/runtime_testing.h"

namespace apptest {

// One SetControlProperty() call as the run time saw it.
struct PropertyWrite {
  Text window;
  Text control;
  int number = 0;
  const std::uint8_t* data = nullptr;  // for byte buffers
  std::size_t count = 0;
  bool windowVisible = false;  // was the window on screen at the time?
  int showsBefore = 0;         // Show events of top-level windows seen before the write
};

struct RunResult {
  int exitCode = 0;
  bool endedByError = false;  // the run time ended the process (run-time error)
  std::vector<Text> errorBoxes;
  std::vector<PropertyWrite> writes;
  std::vector<runtime::Routine> exitRoutinesCalled;
  std::vector<int> windowsAtExitRoutine;  // WindowCountForTesting() as each exit routine ran
  int windowsAtEnd = -1;                  // WindowCountForTesting() when the process ended
  int shows = 0;                          // Show events of top-level windows
};

struct RunOptions {
  int screenWidth = 1920;
  int screenHeight = 1080;
  // Called on the first turn of the message loop; typically inspects and closes the window.
  std::function<void()> onLoop;
};

// RunOnOffscreen()
// Runs `program` with the options and returns what happened. The run time's error box and its
// process end are captured; the test process goes on.
RunResult RunOnOffscreen(const runtime::Program& program, const RunOptions& options);

// WriteFile()
// Writes `content` to a new file named `name` in a fresh temporary folder; returns its path.
std::filesystem::path WriteTempFile(const std::string& name, const std::string& content);

// ClickCloseButton()
// Clicks the frame control's close button of `window` with the mouse.
void ClickCloseButton(QWidget* window);

}  // namespace apptest

#endif  // TESTS_APP_PROGRAM_RUNNER_H_
