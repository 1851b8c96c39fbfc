// File: platform/runtime/runtime_testing_win.h
//
// Seams for tests of the run time on Windows, beside those of runtime_testing.h. Not for the
// program's own code.

#ifndef PLATFORM_RUNTIME_RUNTIME_TESTING_WIN_H_
#define PLATFORM_RUNTIME_RUNTIME_TESTING_WIN_H_

#include <windows.h>

#include "platform/runtime/runtime_testing.h"
#include "platform/skinkit/skinkit_win.h"

namespace runtime {

// WindowHandleForTesting()
// Returns the live window called `name`, or null.
[[nodiscard]] HWND WindowHandleForTesting(const Text& name);

// ControlForTesting()
// Returns the control called `control` on the live window called `window`, or null.
[[nodiscard]] skinkit::Control* ControlForTesting(const Text& window, const Text& control);

}  // namespace runtime

#endif  // PLATFORM_RUNTIME_RUNTIME_TESTING_WIN_H_
