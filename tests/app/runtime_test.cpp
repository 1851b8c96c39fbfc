// File: tests/app/runtime_test.cpp
//
// The run time's operations driven by small test programs: exit-routine registration and the
// clean-up's order, the message loop with and without a window, property writes by number.

#include "platform/runtime/runtime.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <vector>

#include "platform/runtime/runtime_testing.h"
#include "platform/skinkit/label_ex.h"
#include "platform/skinkit/window_ex.h"
#include "tests/app/program_runner.h"

namespace {

using apptest::RunOnOffscreen;
using apptest::RunOptions;
using apptest::RunResult;

// What the test programs did, in order.
std::vector<std::string> g_trace;
std::string g_form;

void RoutineA() { g_trace.push_back("A"); }
void RoutineB() { g_trace.push_back("B"); }
void RoutineC() { g_trace.push_back("C"); }

runtime::Program TestProgram(int (*main)()) {
  static constexpr runtime::EventHandler kNoHandlers[] = {{"Unused", &RoutineC}};
  return runtime::Program{"runtime-test", main, kNoHandlers, g_form.c_str()};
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

TEST_F(RuntimeTest, ExitRoutinesRunOnceEachInTheOrderOfRegistration) {
  const RunResult run = RunOnOffscreen(TestProgram([] {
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

TEST_F(RuntimeTest, MessageLoopReturnsAtOnceWithoutAWindow) {
  const RunResult run = RunOnOffscreen(TestProgram([] {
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

TEST_F(RuntimeTest, MessageLoopEndsWhenTheLastWindowIsClosed) {
  RunOptions options;
  options.onLoop = [] {
    g_trace.push_back("loop runs");
    runtime::FindWindowForTesting("W")->close();
  };
  const RunResult run = RunOnOffscreen(TestProgram([] {
                                         runtime::StartUp();
                                         runtime::RegisterExitRoutine(&RoutineA);
                                         runtime::LoadStartWindow("W");
                                         runtime::RunMessageLoop();
                                         g_trace.push_back("loop returned");
                                         return 0;
                                       }),
                                       options);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"loop runs", "loop returned", "A"}));
  EXPECT_EQ(run.windowsAtExitRoutine, std::vector<int>{0});
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(RuntimeTest, RuntimeErrorDiscardsTheExitRoutines) {
  const RunResult run = RunOnOffscreen(TestProgram([]() -> int {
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

TEST_F(RuntimeTest, StartUpMovesToTheProgramsFolder) {
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::path during;
  RunOnOffscreen(TestProgram([] {
                   runtime::StartUp();
                   g_trace.push_back(std::filesystem::current_path().string());
                   return 0;
                 }),
                 {});
  ASSERT_EQ(g_trace.size(), 1u);
  EXPECT_EQ(std::filesystem::path(g_trace[0]),
            std::filesystem::read_symlink("/proc/self/exe").parent_path());
}

TEST_F(RuntimeTest, PropertyWritesReachTheControlByNumber) {
  static const std::uint8_t kBytes[] = {1, 2, 3};
  static skinkit::WindowEx* frame = nullptr;
  static skinkit::LabelEx* label = nullptr;
  RunOptions options;
  options.onLoop = [] {
    QWidget* window = runtime::FindWindowForTesting("W");
    frame = window->findChild<skinkit::WindowEx*>();
    label = window->findChild<skinkit::LabelEx*>();
    const struct {
      const char* control;
      int number;
      runtime::PropertyValue value;
    } writes[] = {
        {"F1", 11, std::span<const std::uint8_t>(kBytes)},
        {"F1", 32, std::span<const std::uint8_t>()},  // an absent buffer
        {"L1", 8, Text("\xC4\xE3\xBA\xC3")},          // GBK text reaches Qt as UTF-16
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
    g_trace.push_back(label->text().toStdString());
    g_trace.push_back(std::to_string(label->x()) + "," + std::to_string(label->y()));
    window->close();
  };
  RunOnOffscreen(TestProgram([] {
                   runtime::StartUp();
                   runtime::LoadStartWindow("W");
                   runtime::RunMessageLoop();
                   return 0;
                 }),
                 options);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"skin by address", "no icon",
                                               "\xE4\xBD\xA0\xE5\xA5\xBD", "40,0"}));
}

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
  RunOnOffscreen(TestProgram([] {
                   runtime::StartUp();
                   runtime::LoadStartWindow("W");
                   runtime::RunMessageLoop();
                   return 0;
                 }),
                 options);
  ASSERT_EQ(names.size(), 43u);
  const char* common[] = {"Left", "Top",     "Width",    "Height",
                          "Tag",  "Visible", "Disabled", "MousePointer"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(names[i], common[i]);
  EXPECT_EQ(names[11], "SkinData");
  EXPECT_EQ(names[32], "Icon");
  EXPECT_EQ(names[33], "TitleText");
}

}  // namespace
