// File: tests/app/program_main_test.cpp
//
// The program's own code on the real run time and kit, in process, where it is the same on
// every platform: how the program ends.

#include "app/program_main.h"

#include <gtest/gtest.h>

#include "tests/app/program_main_fixture.h"
#include "tests/app/program_runner.h"

namespace {

using apptest::RunOptions;
using apptest::RunResult;
using apptest::RunTestProgram;
using namespace apptest::program_main_test;

TEST(OnProgramExit, RunsExactlyOnceAfterTheWindowIsGone) {
  const runtime::Program program = ShellWithForm(kRealForm);
  RunOptions options;
  options.onLoop = CloseMainWindow;
  const RunResult run = RunTestProgram(program, options);
  EXPECT_FALSE(run.endedByError);
  EXPECT_EQ(run.exitCode, 0);
  ASSERT_EQ(run.exitRoutinesCalled.size(), 1u);
  EXPECT_EQ(run.exitRoutinesCalled[0], &OnProgramExit);
  EXPECT_EQ(run.windowsAtExitRoutine[0], 0);
  EXPECT_TRUE(run.errorBoxes.empty());
}

}  // namespace
