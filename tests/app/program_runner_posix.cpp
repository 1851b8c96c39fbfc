// File: tests/app/program_runner_posix.cpp
//
// The runner's part on Linux (program_runner.h): the offscreen platform with a screen of the
// test's size, the count of shown windows, and the mouse click of program_runner_posix.h.

#include "tests/app/program_runner_posix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "platform/skinkit/window_ex.h"

namespace apptest {
namespace {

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

// What one run set up.
struct Run {
  std::filesystem::path config;  // the offscreen platform's screens
  ShowCounter* counter = nullptr;
};

Run& CurrentRun() {
  static Run run;
  return run;
}

}  // namespace

void ClickCloseButton(QWidget* window) {
  auto* frame = window->findChild<skinkit::WindowEx*>();
  ASSERT_NE(frame, nullptr);
  const QPoint at = frame->closeButtonRect().center();
  QWidget* target = window->childAt(at);
  ASSERT_NE(target, nullptr);
  QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(window, at));
}

namespace platform {

std::vector<std::string> BeginRun(const RunOptions& options) {
  CurrentRun().config = WriteTempFile(
      "screens.json", "{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": " +
                          std::to_string(options.screenWidth) +
                          ", \"height\": " + std::to_string(options.screenHeight) +
                          ", \"logicalDpi\": 96, \"dpr\": 1}]}");
  return {"app_tests", "-platform", "offscreen:configfile=" + CurrentRun().config.string()};
}

void ApplicationCreated(const RunOptions& options, RunResult& result) {
  CurrentRun().counter = new ShowCounter(&result.shows);
  qApp->installEventFilter(CurrentRun().counter);
  if (options.onLoop) QTimer::singleShot(0, qApp, options.onLoop);
}

void NoteWindow(const Text& window, const RunResult& result, PropertyWrite& write) {
  QWidget* w = runtime::FindWindowForTesting(window);
  write.windowVisible = w != nullptr && w->isVisible();
  write.showsBefore = result.shows;
}

void EndRun() {
  delete CurrentRun().counter;
  std::filesystem::remove_all(CurrentRun().config.parent_path());
  CurrentRun() = Run();
}

int ProcessId() { return static_cast<int>(getpid()); }

}  // namespace platform
}  // namespace apptest
