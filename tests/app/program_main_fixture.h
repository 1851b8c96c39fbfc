// File: tests/app/program_main_fixture.h
//
// What the tests of the program's own code share on every platform: the shell's program with a
// chosen form, the form of the source tree, and closing the main window as a user does (given
// by program_main_posix_test.cpp and program_main_win_test.cpp).

#ifndef TESTS_APP_PROGRAM_MAIN_FIXTURE_H_
#define TESTS_APP_PROGRAM_MAIN_FIXTURE_H_

#include <string>

#include "app/program_main.h"
#include "platform/runtime/runtime.h"

namespace apptest::program_main_test {

// The shell's program, with its form taken from `form` (which must outlive the program).
inline runtime::Program ShellWithForm(const std::string& form) {
  runtime::Program program = ShellProgram();
  program.formFile = form.c_str();
  return program;
}

// The form of the source tree.
inline const std::string kRealForm = WEBCLIENT_RESOURCES_DIR "/main_window.form";

// CloseMainWindow()
// Closes the main window with its skinned close button.
void CloseMainWindow();

}  // namespace apptest::program_main_test

#endif  // TESTS_APP_PROGRAM_MAIN_FIXTURE_H_
