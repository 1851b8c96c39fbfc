// File: platform/runtime/runtime_testing.h
//
// Seams for tests of the run time and of programs on it. Not for the program's own code.
//
// A test sets its hooks before RunProgram(); they stay until it sets others. An empty hook keeps
// the run time's own behaviour.

#ifndef PLATFORM_RUNTIME_RUNTIME_TESTING_H_
#define PLATFORM_RUNTIME_RUNTIME_TESTING_H_

#include <functional>

#include "platform/runtime/runtime.h"

class QWidget;

namespace runtime {

struct TestHooks {
  // Called once the application object exists, before the program's main routine.
  std::function<void()> applicationCreated;
  // Shows the error box in place of the modal one.
  std::function<void(const Text& message)> showErrorBox;
  // Ends the process in place of exit(). It must not return: a test throws from it and catches
  // the exception around RunProgram(), which tidies up as the exception passes.
  std::function<void(int exitCode)> endProcess;
  // Told of every SetControlProperty() call, before the control receives the value.
  std::function<void(const Text& window, const Text& control, int number,
                     const PropertyValue& value)>
      propertyWritten;
  // Told of each exit routine just before it is called.
  std::function<void(Routine routine)> exitRoutineCalled;
};

// SetTestHooks()
// Replaces the hooks.
void SetTestHooks(TestHooks hooks);

// FindWindowForTesting()
// Returns the live window called `name`, or null.
[[nodiscard]] QWidget* FindWindowForTesting(const Text& name);

// WindowCountForTesting()
// Returns the number of the program's windows that exist.
[[nodiscard]] int WindowCountForTesting();

}  // namespace runtime

#endif  // PLATFORM_RUNTIME_RUNTIME_TESTING_H_
