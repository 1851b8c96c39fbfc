// File: app/program_main.cpp
//
// ProgramMain(), OnMainWindowCreated() and OnProgramExit().

#include "app/program_main.h"

#include <span>

#include "resources/embedded.h"

int ProgramMain() {
  runtime::StartUp();
  // The exit routine is registered before the main window is loaded, so it is already in place for
  // everything that follows, including the creation handler.
  runtime::RegisterExitRoutine(&OnProgramExit);
  runtime::LoadStartWindow(kMainWindow);
  runtime::RunMessageLoop();
  return 0;
}

void OnMainWindowCreated() {
  // Each std::span built from an array carries the array's address and element count, so the run
  // time gets the data's exact length without needing a terminator.
  runtime::SetControlProperty(kMainWindow, kFrameControl, kSkinDataProperty,
                              std::span<const std::uint8_t>(kSkinPackage));
  runtime::SetControlProperty(kMainWindow, kFrameControl, kIconProperty,
                              std::span<const std::uint8_t>(kWindowIcon));
}

void OnProgramExit() {}

const runtime::Program& ShellProgram() {
  // The name string is the key that the form data uses to reach this function.
  static constexpr runtime::EventHandler kHandlers[] = {
      {"OnMainWindowCreated", &OnMainWindowCreated},
  };
  // It is built on the first call, and every call returns the same object.
  static const runtime::Program kProgram = {
      .name = "webclient-shell",
      .programMain = &ProgramMain,
      .handlers = kHandlers,
      .formFile = "main_window.form",
  };
  return kProgram;
}
