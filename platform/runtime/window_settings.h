// File: platform/runtime/window_settings.h
//
// The run time's reading of a window's form settings (form_data.h), the same on every platform:
// the values, the window's place, and the binding of creation events to the program's handlers.

#ifndef PLATFORM_RUNTIME_WINDOW_SETTINGS_H_
#define PLATFORM_RUNTIME_WINDOW_SETTINGS_H_

#include <cstdint>
#include <map>
#include <optional>

#include "platform/runtime/form_data.h"
#include "platform/runtime/runtime.h"
#include "text/text.h"

namespace runtime {

// A window's settings, with the defaults of a setting the form leaves out.
struct WindowSettings {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool centred = false;    // StartPosition=CenterScreen
  bool fixed = true;       // Border other than Sizable
  bool frameless = false;  // Border=None
  bool controlBox = true;
  bool minButton = true;
  bool maxButton = false;
  bool movable = true;
  bool inTaskbar = true;
  bool onTop = false;
  // BackColor: nothing keeps the platform's window colour; kButtonFace is the system's colour
  // for the face of buttons; otherwise 0xRRGGBB.
  std::optional<std::uint32_t> backColor;
  std::optional<Text> caption;
};

// The BackColor value that stands for the system's button-face colour.
inline constexpr std::uint32_t kButtonFace = 0xFF000000u;

// ParseInt()
// Reads a whole decimal number with an optional "-", and nothing else.
[[nodiscard]] std::optional<int> ParseInt(const Text& text);

// ParseSwitch()
// Reads "0" as false and "1" as true.
[[nodiscard]] std::optional<bool> ParseSwitch(const Text& text);

// ParseColor()
// Reads "#RRGGBB" as 0xRRGGBB and "ButtonFace" as kButtonFace.
[[nodiscard]] std::optional<std::uint32_t> ParseColor(const Text& text);

// ReadWindowSettings()
// Reads the window settings of `form` (the keys in form_data.h). Returns nothing when a key is
// unknown or its value unreadable; Width and Height must be above 0 to count.
[[nodiscard]] std::optional<WindowSettings> ReadWindowSettings(const FormObject& form);

// CentredPlace()
// The top-left corner that centres a window of `width` x `height` on a screen of
// `screenWidth` x `screenHeight`: each half of the difference, truncating toward zero.
struct Place {
  int left;
  int top;
  bool operator==(const Place&) const = default;
};
[[nodiscard]] Place CentredPlace(int screenWidth, int screenHeight, int width, int height);

// BindCreationHandlers()
// Maps the name of each window of `form` that names a creation handler (OnCreate) to the
// program's handler of that name. Returns nothing when a window names a handler that `program`
// does not have.
[[nodiscard]] std::optional<std::map<Text, Routine>> BindCreationHandlers(
    const FormData& form, const Program& program);

}  // namespace runtime

#endif  // PLATFORM_RUNTIME_WINDOW_SETTINGS_H_
