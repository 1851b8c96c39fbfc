// File: tests/app/program_runner.cpp
//
// RunTestProgram() and WriteTempFile() (program_runner.h), the same on every platform.

#include "tests/app/program_runner.h"

#include <atomic>
#include <fstream>
#include <span>
#include <variant>

namespace apptest {
namespace {

// Thrown by the endProcess hook so that the run time's process end unwinds out of RunProgram back
// to RunTestProgram instead of ending the test process. It carries the exit code the run time
// asked for.
struct ProcessEnded {
  int code;
};

}  // namespace

// The folder name joins the process id with a counter that every call and thread shares, so no two
// calls in one process get the same folder. For example, the third call in process 412 makes
// app_tests_412_2. create_directories does not fail if the folder already exists.
std::filesystem::path WriteTempFile(const std::string& name, const std::string& content) {
  static std::atomic<int> counter{0};
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("app_tests_" + std::to_string(platform::ProcessId()) + "_" + std::to_string(counter++));
  std::filesystem::create_directories(folder);
  std::filesystem::path path = folder / name;
  // The unnamed stream is flushed and closed at the end of this statement, so the file is complete
  // before its path is returned.
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

RunResult RunTestProgram(const runtime::Program& program, const RunOptions& options) {
  RunResult result;
  // argv points into the buffers of these strings, so `arguments` must outlive the run. argc
  // counts only the real arguments and leaves out the trailing null.
  std::vector<std::string> arguments = platform::BeginRun(options);
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(arguments.size());

  runtime::TestHooks hooks;
  // Every hook captures `result` and `options` by reference. They are valid only during this call,
  // which is why the hooks are cleared before returning.
  hooks.applicationCreated = [&] { platform::ApplicationCreated(options, result); };
  hooks.showErrorBox = [&](const Text& message) { result.errorBoxes.push_back(message); };
  // The window count is taken here because the throw skips the count after RunProgram returns.
  hooks.endProcess = [&](int code) {
    result.windowsAtEnd = runtime::WindowCountForTesting();
    throw ProcessEnded{code};
  };
  hooks.propertyWritten = [&](const Text& window, const Text& control, int number,
                              const runtime::PropertyValue& value) {
    PropertyWrite write{window, control, number};
    // Only byte-span values fill data and count. The write keeps the caller's pointer, not a copy.
    if (const auto* bytes = std::get_if<std::span<const std::uint8_t>>(&value)) {
      write.data = bytes->data();
      write.count = bytes->size();
    }
    // NoteWindow runs at the moment of the write, so it records how the window stood then, not at
    // the end of the run.
    platform::NoteWindow(window, result, write);
    result.writes.push_back(write);
  };
  hooks.exitRoutineCalled = [&](runtime::Routine routine) {
    result.exitRoutinesCalled.push_back(routine);
    result.windowsAtExitRoutine.push_back(runtime::WindowCountForTesting());
  };
  runtime::SetTestHooks(hooks);
  try {
    result.exitCode = runtime::RunProgram(argc, argv.data(), program);
    result.windowsAtEnd = runtime::WindowCountForTesting();
  } catch (const ProcessEnded& ended) {
    result.exitCode = ended.code;
    result.endedByError = true;
  }
  // Empty hooks stop a later run time call from reaching lambdas that refer to this frame's
  // locals.
  runtime::SetTestHooks({});
  platform::EndRun();
  return result;
}

}  // namespace apptest
