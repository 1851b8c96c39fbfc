// File: platform/runtime/window_settings.cpp
//
// The window settings, the centred place and the handler binding (window_settings.h).

#include "platform/runtime/window_settings.h"

#include <algorithm>
#include <charconv>

#include "platform/skinkit/properties.h"

namespace runtime {

// std::from_chars takes no leading "+" or space, and the end check turns away any trailing
// character, so "12", "-3" pass while "+5", "12 " and "" give nothing; a value beyond int also
// gives nothing.
std::optional<int> ParseInt(const Text& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end) return std::nullopt;
  return value;
}

std::optional<bool> ParseSwitch(const Text& text) {
  if (text == "0") return false;
  if (text == "1") return true;
  return std::nullopt;
}

std::optional<std::uint32_t> ParseColor(const Text& text) {
  if (text == "ButtonFace") return kButtonFace;
  return skinkit::ParseRgb(text);
}

// Both parses run on every value, and a known key whose value fails falls to the last branch, so
// "Width=0" or "Left=abc" returns nothing like an unknown key. A key given twice keeps its later
// value. Caption takes any text, and OnCreate is passed over here and left to
// BindCreationHandlers().
std::optional<WindowSettings> ReadWindowSettings(const FormObject& form) {
  WindowSettings w;
  for (const FormSetting& s : form.settings) {
    const Text& v = s.value;
    std::optional<int> number = ParseInt(v);
    std::optional<bool> on = ParseSwitch(v);
    if (s.key == "Left" && number) {
      w.left = *number;
    } else if (s.key == "Top" && number) {
      w.top = *number;
    } else if (s.key == "Width" && number && *number > 0) {
      w.width = *number;
    } else if (s.key == "Height" && number && *number > 0) {
      w.height = *number;
    } else if (s.key == "StartPosition" && (v == "CenterScreen" || v == "Manual")) {
      w.centred = v == "CenterScreen";
    } else if (s.key == "Border" && (v == "FixedSingle" || v == "Sizable" || v == "None")) {
      w.fixed = v != "Sizable";
      w.frameless = v == "None";
    } else if (s.key == "ControlBox" && on) {
      w.controlBox = *on;
    } else if (s.key == "MinButton" && on) {
      w.minButton = *on;
    } else if (s.key == "MaxButton" && on) {
      w.maxButton = *on;
    } else if (s.key == "Movable" && on) {
      w.movable = *on;
    } else if (s.key == "ShowInTaskbar" && on) {
      w.inTaskbar = *on;
    } else if (s.key == "TopMost" && on) {
      w.onTop = *on;
    } else if (s.key == "BackColor" && ParseColor(v)) {
      w.backColor = ParseColor(v);
    } else if (s.key == "Caption") {
      w.caption = v;
    } else if (s.key != "OnCreate") {
      return std::nullopt;
    }
  }
  return w;
}

// Integer division truncates toward zero: a 500x301 window on 1920x1080 lands at (710, 389), and a
// 2000-wide one at left -40.
Place CentredPlace(int screenWidth, int screenHeight, int width, int height) {
  return Place{(screenWidth - width) / 2, (screenHeight - height) / 2};
}

// Windows without OnCreate are left out of the map. The first handler whose name matches is bound,
// and a second window of the same name overwrites the first's entry.
std::optional<std::map<Text, Routine>> BindCreationHandlers(const FormData& form,
                                                            const Program& program) {
  std::map<Text, Routine> bound;
  for (const FormWindow& w : form.windows) {
    const FormSetting* onCreate = w.window.Setting("OnCreate");
    if (onCreate == nullptr) continue;
    const auto& handlers = program.handlers;
    auto handler = std::find_if(handlers.begin(), handlers.end(),
                                [&](const EventHandler& h) { return onCreate->value == h.name; });
    if (handler == handlers.end()) return std::nullopt;
    bound[w.window.name] = handler->routine;
  }
  return bound;
}

}  // namespace runtime
