// File: tests/app/runtime_win_test.cpp
//
// The Windows run time driven by small test programs (runtime_test_fixture.h): the message
// loop's end with the last window, the current directory, OLE's lifetime and property writes by
// number.

#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/runtime/runtime_testing_win.h"
#include "platform/skinkit/skinkit_win.h"
#include "tests/app/program_runner_win.h"
#include "tests/app/runtime_test_fixture.h"

namespace {

using apptest::RunOptions;
using apptest::RunResult;
using apptest::RunTestProgram;
using namespace apptest::runtime_test;

// Whether COM is initialised on this thread (and leaves it as it was).
bool ComInitialised() {
  // CoInitializeEx gives S_FALSE when this thread already has an apartment-threaded COM apartment
  // and S_OK when it has just made one. Every successful call, S_FALSE included, has to be
  // balanced by CoUninitialize, so the probe leaves the count as it found it.
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (SUCCEEDED(hr)) CoUninitialize();
  // Only S_FALSE counts as "already on". S_OK means this probe did the initialising, and a thread
  // in another apartment model fails the call, so both report false.
  return hr == S_FALSE;
}

TEST_F(RuntimeTest, MessageLoopEndsWhenTheLastWindowIsClosed) {
  RunOptions options;
  options.onLoop = [] {
    g_trace.push_back("loop runs");
    HWND window = runtime::WindowHandleForTesting("W");
    ASSERT_NE(window, nullptr);
    // SendMessageW runs the close synchronously, so the checks below see its effect at once.
    SendMessageW(window, WM_CLOSE, 0, 0);
    // Closed, not yet destroyed: that waits for the idle turn.
    g_trace.push_back(IsWindow(window) && !IsWindowVisible(window) ? "closed" : "gone");
    // The runtime's lookup by name fails right after the close, even though IsWindow may still be
    // true for the handle.
    g_trace.push_back(runtime::WindowHandleForTesting("W") == nullptr ? "not found" : "found");
  };
  // After the loop returns, the program appends "loop returned" and "A", so the expected trace
  // also fixes the order of loop end and exit routine.
  const RunResult run = RunTestProgram(TestProgram(&ShowWindowWWithAnExitRoutine), options);
  EXPECT_EQ(g_trace,
            (std::vector<std::string>{"loop runs", "closed", "not found", "loop returned", "A"}));
  // The exit routine ran once and saw no windows left.
  EXPECT_EQ(run.windowsAtExitRoutine, std::vector<int>{0});
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(RuntimeTest, StartUpMovesToTheProgramsFolder) {
  // Moving to the temp folder first means the later comparison proves that start-up changed the
  // directory, rather than finding it already there.
  SetCurrentDirectoryW(std::filesystem::temp_directory_path().c_str());
  RunTestProgram(TestProgram(&TraceTheFolderAfterStartUp), {});
  wchar_t self[MAX_PATH];
  // n counts the characters written, without the terminating NUL.
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  ASSERT_GT(n, 0u);
  std::wstring folder(self, n);
  // Dropping everything from the last backslash leaves the folder holding the executable.
  folder.resize(folder.find_last_of(L'\\'));
  ASSERT_EQ(g_trace.size(), 1u);
  // equivalent() compares the two paths as the same filesystem entry, so differences in spelling
  // or case do not matter.
  EXPECT_TRUE(std::filesystem::equivalent(g_trace[0], std::filesystem::path(folder)));
}

TEST_F(RuntimeTest, StartUpInitialisesOleAndTheCleanUpShutsItDown) {
  // The test thread must start without COM, or the "before" and "after" entries would prove
  // nothing.
  ASSERT_FALSE(ComInitialised());
  RunTestProgram(TestProgram([] {
                   g_trace.push_back(ComInitialised() ? "before: on" : "before: off");
                   // The program calls StartUp itself, so the trace brackets exactly that call.
                   runtime::StartUp();
                   g_trace.push_back(ComInitialised() ? "after: on" : "after: off");
                   return 0;
                 }),
                 {});
  EXPECT_EQ(g_trace, (std::vector<std::string>{"before: off", "after: on"}));
  // COM state is per thread, so this check after RunTestProgram shows that the clean-up released
  // the apartment StartUp made on this same thread.
  EXPECT_FALSE(ComInitialised());
}

TEST_F(RuntimeTest, PropertyWritesReachTheControlByNumber) {
  static const std::uint8_t kBytes[] = {1, 2, 3};
  RunOptions options;
  options.onLoop = [] {
    auto* frame = dynamic_cast<skinkit::WindowEx*>(runtime::ControlForTesting("W", "F1"));
    auto* label = dynamic_cast<skinkit::LabelEx*>(runtime::ControlForTesting("W", "L1"));
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(label, nullptr);
    WriteTestProperties(kBytes);
    // Property 11 must keep the writer's own buffer: same data pointer, same length of 3.
    g_trace.push_back(frame->bytes(11).data() == kBytes && frame->bytes(11).size() == 3
                          ? "skin by address"
                          : "skin copied or lost");
    g_trace.push_back(frame->bytes(32).empty() ? "no icon" : "icon");
    g_trace.push_back(label->text() == L"\u4F60\u597D" ? "text" : "wrong text");
    RECT place;
    GetWindowRect(label->handle(), &place);
    // Treating the RECT as two POINTs converts both corners from screen coordinates to W's client
    // coordinates in one call.
    MapWindowPoints(nullptr, runtime::WindowHandleForTesting("W"), reinterpret_cast<POINT*>(&place),
                    2);
    g_trace.push_back(std::to_string(place.left) + "," + std::to_string(place.top));
    // Closing W ends the message loop, so RunTestProgram can return.
    SendMessageW(runtime::WindowHandleForTesting("W"), WM_CLOSE, 0, 0);
  };
  RunTestProgram(TestProgram(&ShowWindowW), options);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"skin by address", "no icon", "text", "40,0"}));
}

}  // namespace
