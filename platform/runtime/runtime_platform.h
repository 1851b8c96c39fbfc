// File: platform/runtime/runtime_platform.h
//
// Inside the run time: the state and routines that runtime.cpp keeps for every platform, and the
// platform calls it makes, which runtime_posix.cpp and runtime_win.cpp give. Not for the
// program's own code nor for tests.

#ifndef PLATFORM_RUNTIME_RUNTIME_PLATFORM_H_
#define PLATFORM_RUNTIME_RUNTIME_PLATFORM_H_

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "platform/runtime/form_data.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/runtime_testing.h"
#include "platform/skinkit/properties.h"

namespace skinkit {
class Control;
}  // namespace skinkit

namespace runtime::platform {

// What the run time keeps on every platform.
struct Common {
  const Program* program = nullptr;
  std::optional<FormData> form;
  std::map<Text, Routine> creationHandlers;  // window name -> handler of its creation event
  std::vector<Routine> exitRoutines;
  bool loopRunning = false;
  int quitCode = 0;
  bool kitInitialised = false;
  bool cleanedUp = false;
};

// Shared()
// The run time's common state.
[[nodiscard]] Common& Shared();

// Hooks()
// The tests' hooks (runtime_testing.h).
[[nodiscard]] TestHooks& Hooks();

// A colour, 0xRRGGBB or kButtonFace (window_settings.h).
struct Colour {
  std::uint32_t rgb;
};

// A value for a control property before the platform converts it: an integer (also for
// switches), a text, a colour or a view of bytes.
using SettingValue = std::variant<std::int32_t, Text, Colour, std::span<const std::uint8_t>>;

// FinishStartUp()
// The start-up's platform-neutral end, once the current directory is the program's `folder`:
// initialises the skin kit, loads the form data and binds the creation handlers.
void FinishStartUp(const std::filesystem::path& folder);

// StartWindowForm()
// Returns the form of the window called `name`; a run-time error when there is none.
[[nodiscard]] const FormWindow& StartWindowForm(const Text& name);

// CallCreationHandler()
// Calls the handler of the creation event of the window called `name`, if it has one.
void CallCreationHandler(const Text& name);

// ApplyControlSetting()
// Writes one form setting to a control; false when the control has no such property or the
// value does not fit it.
[[nodiscard]] bool ApplyControlSetting(skinkit::Control* control, const FormSetting& setting);

// --- Given by each platform. ---

// CreateApplication()
// Creates the application object for `program`.
void CreateApplication(int& argc, char** argv, const Program& program);

// ResetPlatform()
// Forgets what the platform set up for the last run; the windows are gone already.
void ResetPlatform();

// ReleasePlatform()
// The platform's part of the exit clean-up, after the kit's release.
void ReleasePlatform();

// WindowCount()
// The number of the program's windows that exist, closed ones included.
[[nodiscard]] int WindowCount();

// DestroyAllWindows()
// Destroys every window of the program.
void DestroyAllWindows();

// RunLoop()
// Dispatches messages until the quit message arrives and records its code in Shared().quitCode.
void RunLoop();

// FindControl()
// Returns the control called `control` on the live window called `window`, or null.
[[nodiscard]] skinkit::Control* FindControl(const Text& window, const Text& control);

// PropertiesOf()
// Returns the property list of `control`.
[[nodiscard]] std::span<const skinkit::Property> PropertiesOf(const skinkit::Control* control);

// WriteProperty()
// Writes property `number` of `control` with `value`; false when the value does not fit.
bool WriteProperty(skinkit::Control* control, int number, const SettingValue& value);

// ShowErrorBox()
// Shows the modal error box titled `title` with `message`.
void ShowErrorBox(const char* title, const Text& message);

// EndProcess()
// Ends the process with `code`.
[[noreturn]] void EndProcess(int code);

}  // namespace runtime::platform

#endif  // PLATFORM_RUNTIME_RUNTIME_PLATFORM_H_
