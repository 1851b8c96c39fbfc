// File: platform/runtime/runtime.h
//
// The GUI run time beneath the program: the process entry and application object, and the
// operations the program's own code calls, in the order it uses them: start-up, exit-routine
// registration, start-window loading, the message loop, control-property writes, exit clean-up
// and the run-time error.
//
// Everything runs on the UI thread, the thread that called RunProgram(). Texts are GBK; the run
// time converts them for the window system. Windows, controls and event handlers are named as
// in the program's form data (form_data.h).

#ifndef PLATFORM_RUNTIME_RUNTIME_H_
#define PLATFORM_RUNTIME_RUNTIME_H_

#include <cstdint>
#include <span>
#include <variant>

#include "text/text.h"

namespace runtime {

// A routine of the program: an event handler or an exit routine.
using Routine = void (*)();

// The name under which form data names a handler, and the handler.
struct EventHandler {
  const char* name;
  Routine routine;
};

// What the run time needs to know of the program it runs.
struct Program {
  const char* name;                        // the program's name (ASCII): error-box title, class
  int (*programMain)();                    // called once from the application object's set-up
  std::span<const EventHandler> handlers;  // the handlers that form data may bind
  const char* formFile;                    // the form data; a relative path is taken from the
                                           // program's folder
};

// The error messages of the run time (GBK).
inline constexpr const char kFormDataError[] =  // 载入窗口模板数据段出错!
    "\xD4\xD8\xC8\xEB\xB4\xB0\xBF\xDA\xC4\xA3\xB0\xE5\xCA\xFD\xBE\xDD\xB6\xCE\xB3\xF6\xB4\xED!";
inline constexpr const char kStartWindowError[] =  // 载入启动窗口失败
    "\xD4\xD8\xC8\xEB\xC6\xF4\xB6\xAF\xB4\xB0\xBF\xDA\xCA\xA7\xB0\xDC";

// A value for a control-property write: an integer (also for switches and colours as 0xRRGGBB),
// a text, or a byte buffer given by the address of its bytes and their count (an absent buffer
// is the empty span). The run time does not copy the bytes; they must stay valid as long as the
// control lives.
using PropertyValue = std::variant<std::int32_t, Text, std::span<const std::uint8_t>>;

// RunProgram()
// The process entry: creates the application object from `argc` and `argv` (which must outlive
// the call), calls `program.programMain` once and, when that returns non-zero, runs a message
// loop of its own; then runs the exit step: ExitCleanUp() and the application object's end.
// Returns the process's exit code: the code the quit message carried, 0 when none came.
[[nodiscard]] int RunProgram(int& argc, char** argv, const Program& program);

// StartUp()
// Finishes the run time's start-up: sets the process's current directory to the folder of the
// program's file, has the skin kit initialise itself, loads the program's form data and binds
// each event it names to the handler of that name. Form data that cannot be read, that does not
// parse, or that names an unknown handler is a run-time error with kFormDataError.
void StartUp();

// RegisterExitRoutine()
// Appends `routine` to the list of exit routines unless the list already holds it.
void RegisterExitRoutine(Routine routine);

// LoadStartWindow()
// Loads the window called `name` from the form data: creates it hidden at the place its start
// position gives (centred on the primary screen: left = (screen width - width) / 2, top =
// (screen height - height) / 2, truncating toward zero), creates its controls in form order
// with their settings, calls the handler of its creation event, then shows it. A window the
// form data does not hold, or that cannot be created (an unknown control kind or setting), is a
// run-time error with kStartWindowError; no window of it stays.
void LoadStartWindow(const Text& name);

// RunMessageLoop()
// Records that the loop runs. Returns at once when no window of the program exists; otherwise
// dispatches messages, giving the run time an idle turn whenever the queue is empty, until the
// quit message arrives. While the loop runs, the run time posts the quit message with code 0 as
// soon as the last window has been destroyed (a closed window is destroyed at the next idle
// turn).
void RunMessageLoop();

// SetControlProperty()
// Writes property `number` of control `control` on window `window` with `value` (property
// numbers in platform/skinkit/skinkit.h). A missing window, control or property, or a value of
// the wrong type, changes nothing; nothing is reported.
void SetControlProperty(const Text& window, const Text& control, int number,
                        const PropertyValue& value);

// ExitCleanUp()
// Runs once; later calls do nothing. Calls the exit routines in the order of registration, then
// has the libraries release their resources: the windows left are destroyed, the skin kit is
// released, the form data dropped.
void ExitCleanUp();

// RuntimeError()
// Shows the run time's error box with `message`, discards every exit routine, runs
// ExitCleanUp() and ends the process with exit code -1.
[[noreturn]] void RuntimeError(const Text& message);

}  // namespace runtime

#endif  // PLATFORM_RUNTIME_RUNTIME_H_
