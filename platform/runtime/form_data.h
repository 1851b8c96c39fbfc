// File: platform/runtime/form_data.h
//
// The run time's form data: the windows of a program and their controls, as a text file that the
// run time loads at start-up. Internal to the run time (and its tests); the program never reads
// it.
//
// Format: GBK text, lines ending in CR LF or LF.
//   ; a comment            a line whose first byte is ";" (blank lines are skipped too)
//   [Kind Name]            begins an object: "Window" and a window's name, or a control kind of
//                          the skin kit and the control's name; the controls that follow a
//                          window belong to it, in the order written. Kind and name are
//                          separated by one space; the name runs to the "]".
//   Key=Value              a setting of the current object; the key runs to the first "=", the
//                          value from there to the end of the line. A value that begins with "@"
//                          names a file, relative to the form file's folder, whose bytes are the
//                          setting's value (read when the form is loaded).
// Window settings: Left, Top, Width, Height, StartPosition (CenterScreen or Manual), Border
// (FixedSingle, Sizable or None), ControlBox, MinButton, MaxButton, Movable, ShowInTaskbar,
// TopMost (0 or 1), BackColor ("#RRGGBB" or ButtonFace), Caption, and OnCreate, the name of the
// handler of the creation event. A control's settings are its properties by name (skinkit.h).

#ifndef PLATFORM_RUNTIME_FORM_DATA_H_
#define PLATFORM_RUNTIME_FORM_DATA_H_

#include <filesystem>
#include <optional>
#include <vector>

#include "text/text.h"

namespace runtime {

// One "Key=Value" line. For an "@file" value, `bytes` holds the file and `value` the line's text.
struct FormSetting {
  Text key;
  Text value;
  std::optional<ByteBuffer> bytes;
};

// A window or a control: its kind, its name and its settings in the order written.
struct FormObject {
  Text kind;
  Text name;
  std::vector<FormSetting> settings;

  // Setting()
  // Returns the setting called `key`, or null.
  [[nodiscard]] const FormSetting* Setting(const Text& key) const;
};

struct FormWindow {
  FormObject window;
  std::vector<FormObject> controls;
};

struct FormData {
  std::vector<FormWindow> windows;

  // FindWindow()
  // Returns the window called `name`, or null.
  [[nodiscard]] const FormWindow* FindWindow(const Text& name) const;
};

// ParseFormData()
// Reads form data from `content`; "@file" values are read from `folder`. Returns nothing when a
// line is neither a comment, a blank, an object header nor a setting; when a setting comes
// before the first object; when a control comes before the first window; when an object has an
// empty kind or name, or two windows, or two controls of one window, share a name; when a key is
// empty or given twice for one object; or when a named file cannot be read.
[[nodiscard]] std::optional<FormData> ParseFormData(const Text& content,
                                                    const std::filesystem::path& folder);

// LoadFormData()
// Reads the file at `path` and parses it, its "@file" values taken from the file's own folder.
// Returns nothing when the file cannot be read or does not parse.
[[nodiscard]] std::optional<FormData> LoadFormData(const std::filesystem::path& path);

}  // namespace runtime

#endif  // PLATFORM_RUNTIME_FORM_DATA_H_
