// File: tests/app/runtime_test.cpp
//
// The run time's operations that are the same on every platform, driven by small test programs
// (runtime_test_fixture.h): exit-routine registration and the clean-up's order, the message
// loop without a window, and the run-time error.

#include "platform/runtime/runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/program_runner.h"
#include "tests/app/runtime_test_fixture.h"

namespace {

using apptest::RunResult;
using apptest::RunTestProgram;
using namespace apptest::runtime_test;

// B, A, B, C and A are registered. A repeated registration is ignored, so each routine runs once,
// at the place of its first registration, after main returns: B, A, C.
TEST_F(RuntimeTest, ExitRoutinesRunOnceEachInTheOrderOfRegistration) {
  const RunResult run = RunTestProgram(TestProgram([] {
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

// No window was loaded, so RunMessageLoop has nothing to wait for and returns at once. Exit
// routine A then runs in clean-up.
TEST_F(RuntimeTest, MessageLoopReturnsAtOnceWithoutAWindow) {
  const RunResult run = RunTestProgram(TestProgram([] {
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

TEST_F(RuntimeTest, RuntimeErrorDiscardsTheExitRoutines) {
  // The explicit return type is needed because the body has no return statement. Control never
  // comes back from RuntimeError, since the endProcess hook throws.
  const RunResult run = RunTestProgram(TestProgram([]() -> int {
                                         runtime::StartUp();
                                         runtime::RegisterExitRoutine(&RoutineA);
                                         runtime::RuntimeError("boom");
                                       }),
                                       {});
  // The run time shows one error box with the message and ends with code -1. The registered exit
  // routine A never runs, so the trace stays empty.
  EXPECT_TRUE(run.endedByError);
  EXPECT_EQ(run.exitCode, -1);
  EXPECT_EQ(run.errorBoxes, std::vector<Text>{"boom"});
  EXPECT_TRUE(g_trace.empty());
}

}  // namespace
