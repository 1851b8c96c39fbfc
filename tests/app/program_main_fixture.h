// File: tests/app/program_main_fixture.h
//
// What the tests of the program's own code share on every platform: the shell's program with a
// chosen form, the form of the source tree, and closing the main window as a user does and
// looking at its frame and its showing (given by program_main_posix_test.cpp and
// program_main_win_test.cpp).

#ifndef TESTS_APP_PROGRAM_MAIN_FIXTURE_H_
#define TESTS_APP_PROGRAM_MAIN_FIXTURE_H_

#include <cstdint>
#include <span>
#include <string>

#include "app/program_main.h"
#include "platform/runtime/runtime.h"
#include "tests/app/program_runner.h"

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

// FrameBytes()
// Returns the bytes the main window's frame control holds for property `number` (a failure
// when there is no frame).
std::span<const std::uint8_t> FrameBytes(int number);

// ExpectShownOnceAfterTheWrites()
// Checks what the platform's run records of the window's showing: that it was shown once, and
// after the creation handler's writes.
void ExpectShownOnceAfterTheWrites(const RunResult& run);

}  // namespace apptest::program_main_test

#endif  // TESTS_APP_PROGRAM_MAIN_FIXTURE_H_
