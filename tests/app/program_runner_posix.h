// File: tests/app/program_runner_posix.h
//
// The Linux test programs' own helper beside program_runner.h: a mouse click on the kit's
// frame.

#ifndef TESTS_APP_PROGRAM_RUNNER_POSIX_H_
#define TESTS_APP_PROGRAM_RUNNER_POSIX_H_

#include <QWidget>

#include "tests/app/program_runner.h"

namespace apptest {

// ClickCloseButton()
// Clicks the frame control's close button of `window` with the mouse.
void ClickCloseButton(QWidget* window);

}  // namespace apptest

#endif  // TESTS_APP_PROGRAM_RUNNER_POSIX_H_
