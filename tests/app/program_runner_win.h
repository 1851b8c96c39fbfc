// File: tests/app/program_runner_win.h
//
// The Windows test programs' own helpers beside program_runner.h: the mouse messages of a click
// and a click on the kit's frame.

#ifndef TESTS_APP_PROGRAM_RUNNER_WIN_H_
#define TESTS_APP_PROGRAM_RUNNER_WIN_H_

#include <windows.h>

#include "platform/runtime/runtime_testing_win.h"
#include "tests/app/program_runner.h"

namespace apptest {

// Click()
// Sends `window` the mouse messages of a left click at `at` (client coordinates).
void Click(HWND window, POINT at);

// ClickCloseButton()
// Clicks the close button of frame control `frame` on the live window called `window`.
void ClickCloseButton(const Text& window, const Text& frame);

}  // namespace apptest

#endif  // TESTS_APP_PROGRAM_RUNNER_WIN_H_
