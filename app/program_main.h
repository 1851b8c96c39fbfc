// File: app/program_main.h
//
// The program's own code: where it begins (ProgramMain), what happens when the main window is
// created (OnMainWindowCreated), and where it ends (OnProgramExit).

#ifndef APP_PROGRAM_MAIN_H_
#define APP_PROGRAM_MAIN_H_

#include "platform/runtime/runtime.h"

// The main window's name in the form data.
inline constexpr const char kMainWindow[] = "MainWindow";
// The main window's frame control (GBK).
inline constexpr const char kFrameControl[] =
    "\xB4\xB0\xBF\xDA"
    "EX1";  // 窗口EX1

// The frame control's property numbers that the program writes.
inline constexpr int kSkinDataProperty = 11;
inline constexpr int kIconProperty = 32;

// ProgramMain()
// Has the run time finish its start-up, registers OnProgramExit() as the exit routine, loads the
// main window (OnMainWindowCreated() runs meanwhile) and runs the message loop until the window
// is closed. Returns 0.
int ProgramMain();

// OnMainWindowCreated()
// The main window's creation handler: writes the frame control's skin data (kSkinPackage) and
// then its icon (kWindowIcon), both by address and count. Reports nothing.
void OnMainWindowCreated();

// OnProgramExit()
// The exit routine: releases the program's global values. The program keeps none, so there is
// nothing to release.
void OnProgramExit();

// ShellProgram()
// Returns what the run time needs to know of this program: its name, ProgramMain(), the
// handlers its form data may name, and its form file (main_window.form beside the program).
[[nodiscard]] const runtime::Program& ShellProgram();

#endif  // APP_PROGRAM_MAIN_H_
