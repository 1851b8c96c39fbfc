// File: platform/runtime/runtime.cpp
//
// The run time's platform-neutral part: the program's run from start to end, the exit-routine
// list and the exit clean-up, the run-time error, the message loop's bookkeeping, the form's
// loading and binding, and the reading of a form setting or a written value for a property by
// its type. The platform's windows, loop and conversions are in runtime_posix.cpp and
// runtime_win.cpp (runtime_platform.h).

#include "platform/runtime/runtime.h"

#include <algorithm>
#include <cstdlib>

#include "platform/runtime/runtime_platform.h"
#include "platform/runtime/runtime_testing.h"
#include "platform/runtime/window_settings.h"
#include "platform/skinkit/kit.h"

namespace runtime {
namespace platform {
namespace {

// Reads the form setting `setting` for a property of type `type`; nothing when it does not fit.
std::optional<SettingValue> ParseSetting(skinkit::PropertyType type, const FormSetting& setting) {
  const Text& v = setting.value;
  switch (type) {
    case skinkit::PropertyType::kInt: {
      std::optional<int> n = ParseInt(v);
      if (!n) return std::nullopt;
      return std::int32_t{*n};
    }
    case skinkit::PropertyType::kBool: {
      std::optional<bool> on = ParseSwitch(v);
      if (!on) return std::nullopt;
      return std::int32_t{*on ? 1 : 0};
    }
    case skinkit::PropertyType::kText:
    case skinkit::PropertyType::kFont:
      return v;
    case skinkit::PropertyType::kColor: {
      std::optional<std::uint32_t> colour = ParseColor(v);
      if (!colour) return std::nullopt;
      return Colour{*colour};
    }
    case skinkit::PropertyType::kBytes:
      if (!setting.bytes) return std::nullopt;
      return std::span<const std::uint8_t>(*setting.bytes);
  }
  return std::nullopt;
}

// Reads a value the program writes for a property of type `type`: an integer for a colour is
// 0xRRGGBB.
SettingValue WrittenValue(skinkit::PropertyType type, const PropertyValue& value) {
  if (const auto* n = std::get_if<std::int32_t>(&value)) {
    if (type == skinkit::PropertyType::kColor) {
      return Colour{static_cast<std::uint32_t>(*n) & 0xFFFFFFu};
    }
    return *n;
  }
  if (const auto* t = std::get_if<Text>(&value)) return *t;
  return std::get<std::span<const std::uint8_t>>(value);
}

void ShowError(const Text& message) {
  if (Hooks().showErrorBox) {
    Hooks().showErrorBox(message);
    return;
  }
  ShowErrorBox(Shared().program != nullptr ? Shared().program->name : "runtime", message);
}

[[noreturn]] void End(int code) {
  if (Hooks().endProcess) {
    Hooks().endProcess(code);
    std::abort();  // the hook must not return
  }
  EndProcess(code);
}

// Forgets everything RunProgram() set up; the application object goes last.
void ResetState() {
  DestroyAllWindows();
  if (Shared().kitInitialised) skinkit::Release();
  Shared() = Common();
  ResetPlatform();
}

}  // namespace

Common& Shared() {
  static Common common;
  return common;
}

TestHooks& Hooks() {
  static TestHooks hooks;
  return hooks;
}

void FinishStartUp(const std::filesystem::path& folder) {
  skinkit::Initialise();
  Shared().kitInitialised = true;

  std::filesystem::path formPath(Shared().program->formFile);
  if (formPath.is_relative()) formPath = folder / formPath;
  Shared().form = LoadFormData(formPath);
  if (!Shared().form) RuntimeError(kFormDataError);
  auto handlers = BindCreationHandlers(*Shared().form, *Shared().program);
  if (!handlers) RuntimeError(kFormDataError);
  Shared().creationHandlers = std::move(*handlers);
}

const FormWindow& StartWindowForm(const Text& name) {
  const FormWindow* form = Shared().form ? Shared().form->FindWindow(name) : nullptr;
  if (form == nullptr) RuntimeError(kStartWindowError);
  return *form;
}

void CallCreationHandler(const Text& name) {
  auto handler = Shared().creationHandlers.find(name);
  if (handler != Shared().creationHandlers.end()) handler->second();
}

bool ApplyControlSetting(skinkit::Control* control, const FormSetting& setting) {
  const std::span<const skinkit::Property> list = PropertiesOf(control);
  const int number = skinkit::PropertyNumber(list, setting.key);
  if (number < 0) return false;
  const std::optional<SettingValue> value = ParseSetting(list[number].type, setting);
  return value && WriteProperty(control, number, *value);
}

}  // namespace platform

using platform::Hooks;
using platform::Shared;

int RunProgram(int& argc, char** argv, const Program& program) {
  struct Scope {
    ~Scope() { platform::ResetState(); }
  } scope;
  platform::ResetState();
  Shared().program = &program;
  platform::CreateApplication(argc, argv, program);
  if (Hooks().applicationCreated) Hooks().applicationCreated();

  if (program.programMain() != 0) RunMessageLoop();
  ExitCleanUp();
  return Shared().quitCode;
}

void RegisterExitRoutine(Routine routine) {
  std::vector<Routine>& list = Shared().exitRoutines;
  if (std::find(list.begin(), list.end(), routine) == list.end()) list.push_back(routine);
}

void RunMessageLoop() {
  Shared().loopRunning = true;
  if (platform::WindowCount() > 0) platform::RunLoop();
  Shared().loopRunning = false;
}

void SetControlProperty(const Text& window, const Text& control, int number,
                        const PropertyValue& value) {
  if (Hooks().propertyWritten) Hooks().propertyWritten(window, control, number, value);
  skinkit::Control* c = platform::FindControl(window, control);
  if (c == nullptr) return;
  const std::span<const skinkit::Property> list = platform::PropertiesOf(c);
  if (number < 0 || static_cast<std::size_t>(number) >= list.size()) return;
  (void)platform::WriteProperty(c, number, platform::WrittenValue(list[number].type, value));
}

void ExitCleanUp() {
  if (Shared().cleanedUp) return;
  Shared().cleanedUp = true;
  for (std::size_t i = 0; i < Shared().exitRoutines.size(); ++i) {
    const Routine routine = Shared().exitRoutines[i];
    if (Hooks().exitRoutineCalled) Hooks().exitRoutineCalled(routine);
    routine();
  }
  platform::DestroyAllWindows();
  if (Shared().kitInitialised) {
    skinkit::Release();
    Shared().kitInitialised = false;
  }
  Shared().form.reset();
  platform::ReleasePlatform();
}

void RuntimeError(const Text& message) {
  platform::ShowError(message);
  Shared().exitRoutines.clear();
  ExitCleanUp();
  platform::End(-1);
}

void SetTestHooks(TestHooks hooks) { Hooks() = std::move(hooks); }

int WindowCountForTesting() { return platform::WindowCount(); }

}  // namespace runtime
