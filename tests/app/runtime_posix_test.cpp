// File: tests/app/runtime_posix_test.cpp
//
// The Linux run time driven by small test programs (runtime_test_fixture.h): the message loop's
// end with the last window, the current directory, property writes by number and the frame's
// property list.

#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/runtime/runtime_testing.h"
#include "platform/skinkit/label_ex.h"
#include "platform/skinkit/window_ex.h"
#include "tests/app/program_runner_posix.h"
#include "tests/app/runtime_test_fixture.h"

namespace {

using apptest::RunOptions;
using apptest::RunResult;
using apptest::RunTestProgram;
using namespace apptest::runtime_test;

// The first loop turn closes W, the only window, which ends the message loop. So the trace shows
// the callback, then main after the loop, then exit routine A. The window count of 0 at A shows
// that the window is gone before clean-up runs.
TEST_F(RuntimeTest, MessageLoopEndsWhenTheLastWindowIsClosed) {
  RunOptions options;
  options.onLoop = [] {
    g_trace.push_back("loop runs");
    runtime::FindWindowForTesting("W")->close();
  };
  const RunResult run = RunTestProgram(TestProgram(&ShowWindowWWithAnExitRoutine), options);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"loop runs", "loop returned", "A"}));
  EXPECT_EQ(run.windowsAtExitRoutine, std::vector<int>{0});
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(RuntimeTest, StartUpMovesToTheProgramsFolder) {
  // The working folder is first moved away so that the check proves StartUp moved it. The expected
  // folder is the folder of the running executable, read through /proc/self/exe.
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::path during;
  RunTestProgram(TestProgram(&TraceTheFolderAfterStartUp), {});
  ASSERT_EQ(g_trace.size(), 1u);
  EXPECT_EQ(std::filesystem::path(g_trace[0]),
            std::filesystem::read_symlink("/proc/self/exe").parent_path());
}

TEST_F(RuntimeTest, PropertyWritesReachTheControlByNumber) {
  // These are static so the capture-less lambda can reach them, and so kBytes outlives the frame's
  // view of it.
  static const std::uint8_t kBytes[] = {1, 2, 3};
  static skinkit::WindowEx* frame = nullptr;
  static skinkit::LabelEx* label = nullptr;
  RunOptions options;
  options.onLoop = [] {
    QWidget* window = runtime::FindWindowForTesting("W");
    frame = window->findChild<skinkit::WindowEx*>();
    label = window->findChild<skinkit::LabelEx*>();
    WriteTestProperties(kBytes);
    // The same address and length as kBytes show that the frame keeps a view of the caller's
    // buffer, not a copy.
    g_trace.push_back(frame->bytes(11).data() == kBytes && frame->bytes(11).size() == 3
                          ? "skin by address"
                          : "skin copied or lost");
    // An empty span written to number 32 leaves the frame without an icon.
    g_trace.push_back(frame->bytes(32).empty() ? "no icon" : "icon");
    // The label holds the GBK text converted by the run time. toStdString gives UTF-8, which is
    // compared byte for byte.
    g_trace.push_back(label->text().toStdString());
    // Left 40 replaces the form's Left=5. The "7" written as text to number 1 has the wrong type
    // and is ignored, so y stays 0.
    g_trace.push_back(std::to_string(label->x()) + "," + std::to_string(label->y()));
    window->close();
  };
  RunTestProgram(TestProgram(&ShowWindowW), options);
  // The three ignored writes leave no trace, so exactly these four entries must appear.
  EXPECT_EQ(g_trace, (std::vector<std::string>{"skin by address", "no icon",
                                               "\xE4\xBD\xA0\xE5\xA5\xBD", "40,0"}));
}

// The list is read from the live frame during the loop. The names are copied into a static vector
// so they can be checked after the window closes and the run ends.
TEST_F(RuntimeTest, WindowExHasFortyThreeProperties) {
  static std::vector<std::string> names;
  RunOptions options;
  options.onLoop = [] {
    QWidget* window = runtime::FindWindowForTesting("W");
    auto* frame = window->findChild<skinkit::WindowEx*>();
    std::span<const skinkit::Property> list = frame->Properties();
    names.clear();
    for (const skinkit::Property& p : list) names.emplace_back(p.name);
    EXPECT_EQ(list[11].type, skinkit::PropertyType::kBytes);
    EXPECT_EQ(list[32].type, skinkit::PropertyType::kBytes);
    EXPECT_EQ(list[33].type, skinkit::PropertyType::kText);
    window->close();
  };
  RunTestProgram(TestProgram(&ShowWindowW), options);
  // ASSERT stops before the indexing below if the list is shorter.
  ASSERT_EQ(names.size(), 43u);
  const char* common[] = {"Left", "Top",     "Width",    "Height",
                          "Tag",  "Visible", "Disabled", "MousePointer"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(names[i], common[i]);
  EXPECT_EQ(names[11], "SkinData");
  EXPECT_EQ(names[32], "Icon");
  EXPECT_EQ(names[33], "TitleText");
}

}  // namespace
