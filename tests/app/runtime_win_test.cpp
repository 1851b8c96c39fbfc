// File: tests/app/runtime_win_test.cpp
//
// The Windows run time driven by small test programs: exit routines and the clean-up's order,
// the message loop with and without a window, the run-time error, the current directory, OLE's
// lifetime and property writes by number.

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

namespace {

using apptest::RunOnWindows;
using apptest::RunOptions;
using apptest::RunResult;

std::vector<std::string> g_trace;
std::string g_form;

void RoutineA() { g_trace.push_back("A"); }
void RoutineB() { g_trace.push_back("B"); }
void RoutineC() { g_trace.push_back("C"); }

runtime::Program TestProgram(int (*main)()) {
  static constexpr runtime::EventHandler kNoHandlers[] = {{"Unused", &RoutineC}};
  return runtime::Program{"runtime-test", main, kNoHandlers, g_form.c_str()};
}

// Whether COM is initialised on this thread (and leaves it as it was).
bool ComInitialised() {
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (SUCCEEDED(hr)) CoUninitialize();
  return hr == S_FALSE;
}

class RuntimeWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_trace.clear();
    g_form = apptest::WriteTempFile("test.form",
                                    "[Window W]\nWidth=200\nHeight=100\n"
                                    "[LabelEx L1]\nLeft=5\n[WindowEx F1]\n")
                 .string();
  }
  void TearDown() override {
    std::filesystem::remove_all(std::filesystem::path(g_form).parent_path());
  }
};

TEST_F(RuntimeWinTest, ExitRoutinesRunOnceEachInTheOrderOfRegistration) {
  const RunResult run = RunOnWindows(TestProgram([] {
                                       runtime::StartUp();
                                       runtime::RegisterExitRoutine(&RoutineB);
                                       runtime::RegisterExitRoutine(&RoutineA);
                                       runtime::RegisterExitRoutine(&RoutineB);
                                       runtime::RegisterExitRoutine(&RoutineC);
                                       runtime::RegisterExitRoutine(&RoutineA);
                                       g_trace.push_back("main returns");
                                       return 0;
                                     }),
                                     {});
  EXPECT_EQ(g_trace, (std::vector<std::string>{"main returns", "B", "A", "C"}));
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(RuntimeWinTest, MessageLoopReturnsAtOnceWithoutAWindow) {
  const RunResult run = RunOnWindows(TestProgram([] {
                                       runtime::StartUp();
                                       runtime::RegisterExitRoutine(&RoutineA);
                                       runtime::RunMessageLoop();
                                       g_trace.push_back("loop returned");
                                       return 0;
                                     }),
                                     {});
  EXPECT_EQ(g_trace, (std::vector<std::string>{"loop returned", "A"}));
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(RuntimeWinTest, MessageLoopEndsWhenTheLastWindowIsClosed) {
  RunOptions options;
  options.onLoop = [] {
    g_trace.push_back("loop runs");
    HWND window = runtime::WindowHandleForTesting("W");
    ASSERT_NE(window, nullptr);
    SendMessageW(window, WM_CLOSE, 0, 0);
    // Closed, not yet destroyed: that waits for the idle turn.
    g_trace.push_back(IsWindow(window) && !IsWindowVisible(window) ? "closed" : "gone");
    g_trace.push_back(runtime::WindowHandleForTesting("W") == nullptr ? "not found" : "found");
  };
  const RunResult run = RunOnWindows(TestProgram([] {
                                       runtime::StartUp();
                                       runtime::RegisterExitRoutine(&RoutineA);
                                       runtime::LoadStartWindow("W");
                                       runtime::RunMessageLoop();
                                       g_trace.push_back("loop returned");
                                       return 0;
                                     }),
                                     options);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"loop runs", "closed", "not found",
                                               "loop returned", "A"}));
  EXPECT_EQ(run.windowsAtExitRoutine, std::vector<int>{0});
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(RuntimeWinTest, RuntimeErrorDiscardsTheExitRoutines) {
  const RunResult run = RunOnWindows(TestProgram([]() -> int {
                                       runtime::StartUp();
                                       runtime::RegisterExitRoutine(&RoutineA);
                                       runtime::RuntimeError("boom");
                                     }),
                                     {});
  EXPECT_TRUE(run.endedByError);
  EXPECT_EQ(run.exitCode, -1);
  EXPECT_EQ(run.errorBoxes, std::vector<Text>{"boom"});
  EXPECT_TRUE(g_trace.empty());
}

TEST_F(RuntimeWinTest, StartUpMovesToTheProgramsFolder) {
  SetCurrentDirectoryW(std::filesystem::temp_directory_path().c_str());
  RunOnWindows(TestProgram([] {
                 runtime::StartUp();
                 g_trace.push_back(std::filesystem::current_path().string());
                 return 0;
               }),
               {});
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  ASSERT_GT(n, 0u);
  std::wstring folder(self, n);
  folder.resize(folder.find_last_of(L'\\'));
  ASSERT_EQ(g_trace.size(), 1u);
  EXPECT_TRUE(std::filesystem::equivalent(g_trace[0], std::filesystem::path(folder)));
}

TEST_F(RuntimeWinTest, StartUpInitialisesOleAndTheCleanUpShutsItDown) {
  ASSERT_FALSE(ComInitialised());
  RunOnWindows(TestProgram([] {
                 g_trace.push_back(ComInitialised() ? "before: on" : "before: off");
                 runtime::StartUp();
                 g_trace.push_back(ComInitialised() ? "after: on" : "after: off");
                 return 0;
               }),
               {});
  EXPECT_EQ(g_trace, (std::vector<std::string>{"before: off", "after: on"}));
  EXPECT_FALSE(ComInitialised());
}

TEST_F(RuntimeWinTest, PropertyWritesReachTheControlByNumber) {
  static const std::uint8_t kBytes[] = {1, 2, 3};
  RunOptions options;
  options.onLoop = [] {
    auto* frame = dynamic_cast<skinkit::WindowEx*>(runtime::ControlForTesting("W", "F1"));
    auto* label = dynamic_cast<skinkit::LabelEx*>(runtime::ControlForTesting("W", "L1"));
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(label, nullptr);
    const struct {
      const char* control;
      int number;
      runtime::PropertyValue value;
    } writes[] = {
        {"F1", 11, std::span<const std::uint8_t>(kBytes)},
        {"F1", 32, std::span<const std::uint8_t>()},  // an absent buffer
        {"L1", 8, Text("\xC4\xE3\xBA\xC3")},          // GBK text reaches the kit as UTF-16
        {"L1", 0, std::int32_t{40}},
        // Changes nothing: an unknown control, a number past the list, a wrong type.
        {"L2", 0, std::int32_t{99}},
        {"L1", 14, std::int32_t{99}},
        {"L1", 1, Text("7")},
    };
    for (const auto& w : writes) runtime::SetControlProperty("W", w.control, w.number, w.value);
    g_trace.push_back(frame->bytes(11).data() == kBytes && frame->bytes(11).size() == 3
                          ? "skin by address"
                          : "skin copied or lost");
    g_trace.push_back(frame->bytes(32).empty() ? "no icon" : "icon");
    g_trace.push_back(label->text() == L"\u4F60\u597D" ? "text" : "wrong text");
    RECT place;
    GetWindowRect(label->handle(), &place);
    MapWindowPoints(nullptr, runtime::WindowHandleForTesting("W"),
                    reinterpret_cast<POINT*>(&place), 2);
    g_trace.push_back(std::to_string(place.left) + "," + std::to_string(place.top));
    SendMessageW(runtime::WindowHandleForTesting("W"), WM_CLOSE, 0, 0);
  };
  RunOnWindows(TestProgram([] {
                 runtime::StartUp();
                 runtime::LoadStartWindow("W");
                 runtime::RunMessageLoop();
                 return 0;
               }),
               options);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"skin by address", "no icon", "text", "40,0"}));
}

}  // namespace
