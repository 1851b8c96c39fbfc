// File: tests/app/program_main_test.cpp
//
// The program's own code on the real run time and kit, in process, where it is the same on
// every platform: what the creation handler writes and when, and how the program ends.

#include "app/program_main.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/skinkit/properties.h"
#include "resources/embedded.h"
#include "tests/app/program_main_fixture.h"
#include "tests/app/program_runner.h"

namespace {

using apptest::RunOptions;
using apptest::RunResult;
using apptest::RunTestProgram;
using namespace apptest::program_main_test;

TEST(OnMainWindowCreated, WritesSkinThenIconBeforeTheWindowIsShown) {
  const runtime::Program program = ShellWithForm(kRealForm);
  const std::uint8_t* frameSkin = nullptr;
  const std::uint8_t* frameIcon = nullptr;
  RunOptions options;
  options.onLoop = [&] {
    frameSkin = FrameBytes(skinkit::WindowExProperty::kSkinData).data();
    frameIcon = FrameBytes(skinkit::WindowExProperty::kIcon).data();
    CloseMainWindow();
  };
  const RunResult run = RunTestProgram(program, options);

  ASSERT_EQ(run.writes.size(), 2u);
  const struct {
    int number;
    const std::uint8_t* data;
    std::size_t count;
  } expected[] = {
      {11, kSkinPackage.data(), 4227},
      {32, kWindowIcon.data(), 38078},
  };
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(expected[i].number);
    const apptest::PropertyWrite& w = run.writes[i];
    EXPECT_EQ(w.window, kMainWindow);
    EXPECT_EQ(w.control,
              "\xB4\xB0\xBF\xDA"
              "EX1");
    EXPECT_EQ(w.number, expected[i].number);
    EXPECT_EQ(w.count, expected[i].count);
    // Passed by address: the program's own constant bytes, not a copy.
    EXPECT_EQ(w.data, expected[i].data);
    EXPECT_FALSE(w.windowVisible);
  }
  ExpectShownOnceAfterTheWrites(run);
  // The frame control kept views of the same bytes.
  EXPECT_EQ(frameSkin, kSkinPackage.data());
  EXPECT_EQ(frameIcon, kWindowIcon.data());
  EXPECT_EQ(run.exitCode, 0);
}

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
