// File: tests/app/program_runner.h
//
// Runs a program on the run time inside the test process and records what the run time did:
// the error boxes, the property writes, the exit routines called and how the process would have
// ended. On Linux the program runs on Qt's offscreen platform with a screen of a chosen size; on
// Windows on Win32 (under wine, its null display driver). The platform's own helpers are in
// program_runner_posix.h and program_runner_win.h.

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
  int showsBefore = 0;         // Show events of top-level windows seen before the write (Linux)
};

struct RunResult {
  int exitCode = 0;
  bool endedByError = false;  // the run time ended the process (run-time error)
  std::vector<Text> errorBoxes;
  std::vector<PropertyWrite> writes;
  std::vector<runtime::Routine> exitRoutinesCalled;
  std::vector<int> windowsAtExitRoutine;  // WindowCountForTesting() as each exit routine ran
  int windowsAtEnd = -1;                  // WindowCountForTesting() when the process ended
  int shows = 0;                          // Show events of top-level windows (Linux)
};

struct RunOptions {
  // The offscreen platform's screen (Linux).
  int screenWidth = 1920;
  int screenHeight = 1080;
  // Called on the first turn of the message loop; typically inspects and closes the window.
  std::function<void()> onLoop;
};

// RunTestProgram()
// Runs `program` with the options and returns what happened. The run time's error box and its
// process end are captured; the test process goes on.
RunResult RunTestProgram(const runtime::Program& program, const RunOptions& options);

// WriteTempFile()
// Writes `content` to a new file named `name` in a fresh temporary folder; returns its path.
std::filesystem::path WriteTempFile(const std::string& name, const std::string& content);

namespace platform {

// The platform's part of a run, given by program_runner_posix.cpp and program_runner_win.cpp.

// BeginRun()
// Prepares a run; returns the command line of the application object.
std::vector<std::string> BeginRun(const RunOptions& options);

// ApplicationCreated()
// Called once the application object exists: arranges the first loop turn's call.
void ApplicationCreated(const RunOptions& options, RunResult& result);

// NoteWindow()
// Records in `write` how the window called `window` stood at the write.
void NoteWindow(const Text& window, const RunResult& result, PropertyWrite& write);

// EndRun()
// Tidies up after a run.
void EndRun();

// ProcessId()
// The test process's id.
int ProcessId();

}  // namespace platform
}  // namespace apptest

#endif  // TESTS_APP_PROGRAM_RUNNER_H_
