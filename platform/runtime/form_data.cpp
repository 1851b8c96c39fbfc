// File: platform/runtime/form_data.cpp
//
// The form-data reader (format in form_data.h).

#include "platform/runtime/form_data.h"

#include <fstream>
#include <iterator>
#include <string_view>

namespace runtime {
namespace {

// Returns nothing when the path is not a regular file, cannot be opened or fails mid-read; the
// error_code overload keeps is_regular_file from throwing, and an empty file gives an empty
// buffer.
std::optional<ByteBuffer> ReadFile(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  ByteBuffer bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Reads "[Kind Name]" into `object`; false when the line is not a well-formed header.
bool ReadHeader(std::string_view line, FormObject* object) {
  // "[]" passes this check but then finds no space and fails; "[Button Ok Btn]" gives kind
  // "Button" and name "Ok Btn", because the split is at the first space.
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
  line = line.substr(1, line.size() - 2);
  const std::size_t space = line.find(' ');
  // A space first would leave the kind empty and a space last would leave the name empty.
  if (space == std::string_view::npos || space == 0 || space + 1 == line.size()) return false;
  object->kind = Text(line.substr(0, space));
  object->name = Text(line.substr(space + 1));
  return true;
}

}  // namespace

// Linear scan; duplicate keys are rejected at parse time, so the first match is the only one.
const FormSetting* FormObject::Setting(const Text& key) const {
  for (const FormSetting& s : settings) {
    if (s.key == key) return &s;
  }
  return nullptr;
}

const FormWindow* FormData::FindWindow(const Text& name) const {
  for (const FormWindow& w : windows) {
    if (w.window.name == name) return &w;
  }
  return nullptr;
}

std::optional<FormData> ParseFormData(const Text& content, const std::filesystem::path& folder) {
  FormData form;
  // Points at the object that takes the next setting; it is set again after every push_back
  // because a push_back can reallocate the vector it points into.
  FormObject* current = nullptr;
  std::string_view rest(content);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // A last line without a newline empties `rest`, which ends the loop.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == ';') continue;

    if (line.front() == '[') {
      FormObject object;
      if (!ReadHeader(line, &object)) return std::nullopt;
      if (object.kind == "Window") {
        if (form.FindWindow(object.name) != nullptr) return std::nullopt;
        form.windows.push_back(FormWindow{std::move(object), {}});
        current = &form.windows.back().window;
      } else {
        // A control joins the most recent window.
        if (form.windows.empty()) return std::nullopt;
        std::vector<FormObject>& controls = form.windows.back().controls;
        for (const FormObject& c : controls) {
          if (c.name == object.name) return std::nullopt;
        }
        controls.push_back(std::move(object));
        current = &controls.back();
      }
      continue;
    }

    const std::size_t eq = line.find('=');
    if (current == nullptr || eq == std::string_view::npos || eq == 0) return std::nullopt;
    FormSetting setting{Text(line.substr(0, eq)), Text(line.substr(eq + 1)), std::nullopt};
    if (current->Setting(setting.key) != nullptr) return std::nullopt;
    // "@logo.bmp" reads folder/"logo.bmp"; a bare "@" names the folder itself, which is not a
    // regular file and so fails.
    if (!setting.value.empty() && setting.value.front() == '@') {
      setting.bytes = ReadFile(folder / std::filesystem::path(setting.value.substr(1)));
      if (!setting.bytes) return std::nullopt;
    }
    current->settings.push_back(std::move(setting));
  }
  return form;
}

std::optional<FormData> LoadFormData(const std::filesystem::path& path) {
  std::optional<ByteBuffer> bytes = ReadFile(path);
  if (!bytes) return std::nullopt;
  // The file's bytes are taken as text unchanged, and the file's own folder resolves its "@file"
  // values.
  return ParseFormData(Text(bytes->begin(), bytes->end()), path.parent_path());
}

}  // namespace runtime
