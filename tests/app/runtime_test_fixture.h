// File: tests/app/runtime_test_fixture.h
//
// What the run time's tests share on every platform: the trace of what the small test programs
// did, their exit routines, the program, the fixture with its form, and a set of property
// writes by number.

#ifndef TESTS_APP_RUNTIME_TEST_FIXTURE_H_
#define TESTS_APP_RUNTIME_TEST_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/runtime/runtime.h"
#include "tests/app/program_runner.h"

namespace apptest::runtime_test {

// What the test programs did, in order.
inline std::vector<std::string> g_trace;
inline std::string g_form;

inline void RoutineA() { g_trace.push_back("A"); }
inline void RoutineB() { g_trace.push_back("B"); }
inline void RoutineC() { g_trace.push_back("C"); }

inline runtime::Program TestProgram(int (*main)()) {
  static constexpr runtime::EventHandler kNoHandlers[] = {{"Unused", &RoutineC}};
  return runtime::Program{"runtime-test", main, kNoHandlers, g_form.c_str()};
}

// Test programs' main routines.

// Starts up, loads window W and runs the message loop.
inline int ShowWindowW() {
  runtime::StartUp();
  runtime::LoadStartWindow("W");
  runtime::RunMessageLoop();
  return 0;
}

// Starts up, registers RoutineA, loads window W, runs the message loop and traces its return.
inline int ShowWindowWWithAnExitRoutine() {
  runtime::StartUp();
  runtime::RegisterExitRoutine(&RoutineA);
  runtime::LoadStartWindow("W");
  runtime::RunMessageLoop();
  g_trace.push_back("loop returned");
  return 0;
}

// Starts up and traces the current directory.
inline int TraceTheFolderAfterStartUp() {
  runtime::StartUp();
  g_trace.push_back(std::filesystem::current_path().string());
  return 0;
}

class RuntimeTest : public ::testing::Test {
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

// WriteTestProperties()
// Writes to window W's frame F1 the skin `bytes` (property 11) and an absent icon (32), and to
// its label L1 the text "\xC4\xE3\xBA\xC3" (GBK) and Left 40; then three writes that change
// nothing: to an unknown control, to a number past the list and with a wrong type.
inline void WriteTestProperties(std::span<const std::uint8_t> bytes) {
  const struct {
    const char* control;
    int number;
    runtime::PropertyValue value;
  } writes[] = {
      {"F1", 11, bytes},
      {"F1", 32, std::span<const std::uint8_t>()},  // an absent buffer
      {"L1", 8, Text("\xC4\xE3\xBA\xC3")},          // GBK text reaches the kit as UTF-16
      {"L1", 0, std::int32_t{40}},
      // Changes nothing: an unknown control, a number past the list, a wrong type.
      {"L2", 0, std::int32_t{99}},
      {"L1", 14, std::int32_t{99}},
      {"L1", 1, Text("7")},
  };
  for (const auto& w : writes) runtime::SetControlProperty("W", w.control, w.number, w.value);
}

}  // namespace apptest::runtime_test

#endif  // TESTS_APP_RUNTIME_TEST_FIXTURE_H_
