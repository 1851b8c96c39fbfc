// File: tests/app/program_runner.cpp
//
// RunOnOffscreen() and its helpers (program_runner.h).

#include "tests/app/program_runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <fstream>

#include "platform/skinkit/window_ex.h"

namespace apptest {
namespace {

struct ProcessEnded {
  int code;
};

// Counts Show events of top-level windows.
class ShowCounter : public QObject {
 public:
  explicit ShowCounter(int* shows) : shows_(shows) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow()) {
      ++*shows_;
    }
    return false;
  }

 private:
  int* shows_;
};

}  // namespace

std::filesystem::path WriteTempFile(const std::string& name, const std::string& content) {
  static std::atomic<int> counter{0};
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("app_tests_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
  std::filesystem::create_directories(folder);
  std::filesystem::path path = folder / name;
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

void ClickCloseButton(QWidget* window) {
  auto* frame = window->findChild<skinkit::WindowEx*>();
  ASSERT_NE(frame, nullptr);
  const QPoint at = frame->closeButtonRect().center();
  QWidget* target = window->childAt(at);
  ASSERT_NE(target, nullptr);
  QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(window, at));
}

RunResult RunOnOffscreen(const runtime::Program& program, const RunOptions& options) {
  RunResult result;
  const std::filesystem::path config = WriteTempFile(
      "screens.json", "{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": " +
                          std::to_string(options.screenWidth) +
                          ", \"height\": " + std::to_string(options.screenHeight) +
                          ", \"logicalDpi\": 96, \"dpr\": 1}]}");
  std::string platform = "offscreen:configfile=" + config.string();
  std::string name = "app_tests";
  std::string flag = "-platform";
  char* argv[] = {name.data(), flag.data(), platform.data(), nullptr};
  int argc = 3;

  ShowCounter* counter = nullptr;
  runtime::TestHooks hooks;
  hooks.applicationCreated = [&] {
    counter = new ShowCounter(&result.shows);
    qApp->installEventFilter(counter);
    if (options.onLoop) QTimer::singleShot(0, qApp, options.onLoop);
  };
  hooks.showErrorBox = [&](const Text& message) { result.errorBoxes.push_back(message); };
  hooks.endProcess = [&](int code) {
    result.windowsAtEnd = runtime::WindowCountForTesting();
    throw ProcessEnded{code};
  };
  hooks.propertyWritten = [&](const Text& window, const Text& control, int number,
                              const runtime::PropertyValue& value) {
    PropertyWrite write{window, control, number};
    if (const auto* bytes = std::get_if<std::span<const std::uint8_t>>(&value)) {
      write.data = bytes->data();
      write.count = bytes->size();
    }
    QWidget* w = runtime::FindWindowForTesting(window);
    write.windowVisible = w != nullptr && w->isVisible();
    write.showsBefore = result.shows;
    result.writes.push_back(write);
  };
  hooks.exitRoutineCalled = [&](runtime::Routine routine) {
    result.exitRoutinesCalled.push_back(routine);
    result.windowsAtExitRoutine.push_back(runtime::WindowCountForTesting());
  };
  runtime::SetTestHooks(hooks);
  try {
    result.exitCode = runtime::RunProgram(argc, argv, program);
    result.windowsAtEnd = runtime::WindowCountForTesting();
  } catch (const ProcessEnded& ended) {
    result.exitCode = ended.code;
    result.endedByError = true;
  }
  runtime::SetTestHooks({});
  delete counter;
  std::filesystem::remove_all(config.parent_path());
  return result;
}

}  // namespace apptest
