// File: platform/runtime/runtime_win.cpp
//
// The run time on Windows, over Win32: a window is a top-level window of the program's own class
// whose controls are the skin kit's, the message loop peeks messages and gives an idle turn
// whenever the queue is empty, and the quit message is WM_QUIT. OLE is initialised on the UI
// thread at start-up and shut down by the exit clean-up. Texts are GBK, given to the W functions
// as UTF-16.

#include <windows.h>
#include <ole2.h>
#undef FindWindow  // windows.h names FindWindowA so; FormData::FindWindow() is meant here

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/runtime/form_data.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/runtime_platform.h"
#include "platform/runtime/runtime_testing.h"
#include "platform/runtime/runtime_testing_win.h"
#include "platform/runtime/window_settings.h"
#include "platform/skinkit/skinkit_win.h"

namespace runtime::platform {
namespace {

// The code page of the program's texts.
constexpr UINT kGbk = 936;

// ToWide()
// The one place where a GBK text becomes UTF-16 (read up to its first NUL).
std::wstring ToWide(const Text& text) {
  const int length = static_cast<int>(std::char_traits<char>::length(text.c_str()));
  if (length == 0) return std::wstring();
  const int n = MultiByteToWideChar(kGbk, 0, text.c_str(), length, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(std::max(0, n)), L'\0');
  if (n > 0) MultiByteToWideChar(kGbk, 0, text.c_str(), length, out.data(), n);
  return out;
}

// A window of the program, with its controls in form order.
struct ProgramWindow {
  Text name;
  HWND hwnd = nullptr;
  HBRUSH background = nullptr;  // the window's background
  bool ownBrush = false;        // the background was made for it and is deleted with it
  bool closed = false;          // closed, to be destroyed at the next idle turn
  std::vector<std::pair<Text, std::unique_ptr<skinkit::Control>>> controls;

  ~ProgramWindow() {
    controls.clear();
    if (ownBrush) DeleteObject(background);
  }

  [[nodiscard]] skinkit::Control* FindControl(const Text& control) const {
    for (const auto& [n, c] : controls) {
      if (n == control) return c.get();
    }
    return nullptr;
  }
};

// What the run time keeps on Windows, beside the common state.
struct State {
  std::wstring className;
  bool classRegistered = false;
  std::vector<ProgramWindow*> windows;  // every window that exists, closed ones included
  bool oleInitialised = false;
};

State& S() {
  static State state;
  return state;
}

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

ProgramWindow* FindProgramWindow(const Text& name) {
  for (ProgramWindow* w : S().windows) {
    if (w->name == name && !w->closed) return w;
  }
  return nullptr;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* window = reinterpret_cast<ProgramWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (window == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CLOSE:
      // Closed now, destroyed at the next idle turn.
      window->closed = true;
      ShowWindow(hwnd, SW_HIDE);
      return 0;
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, window->background);
      return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(window->background);
    case WM_NCHITTEST: {
      // A window that is not movable cannot be dragged by its caption.
      const LRESULT hit = DefWindowProcW(hwnd, message, wParam, lParam);
      if (hit == HTCAPTION && GetPropW(hwnd, skinkit::kImmovableProperty) != nullptr) {
        return HTCLIENT;
      }
      return hit;
    }
    case WM_NCDESTROY: {
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      RemovePropW(hwnd, skinkit::kImmovableProperty);
      std::erase(S().windows, window);
      delete window;
      if (S().windows.empty() && Shared().loopRunning) PostQuitMessage(0);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The idle turn: destroys the windows closed since the last one. Destroying the last window
// posts the quit message.
void IdleTurn() {
  std::vector<HWND> closed;
  for (ProgramWindow* w : S().windows) {
    if (w->closed) closed.push_back(w->hwnd);
  }
  for (HWND hwnd : closed) DestroyWindow(hwnd);
}

// Creates the window for `form`'s settings, hidden; null when a setting is unknown or
// unreadable or the window cannot be made.
HWND CreateProgramWindow(ProgramWindow* window, const FormObject& form) {
  const std::optional<WindowSettings> settings = ReadWindowSettings(form);
  if (!settings) return nullptr;
  const WindowSettings& s = *settings;

  DWORD style = WS_CLIPCHILDREN;
  if (s.frameless) {
    style |= WS_POPUP;
  } else {
    style |= WS_CAPTION;
    if (!s.fixed) style |= WS_THICKFRAME;
  }
  if (s.controlBox) style |= WS_SYSMENU;
  if (s.controlBox && s.minButton) style |= WS_MINIMIZEBOX;
  if (s.controlBox && s.maxButton && !s.fixed) style |= WS_MAXIMIZEBOX;
  DWORD exStyle = 0;
  if (!s.inTaskbar) exStyle |= WS_EX_TOOLWINDOW;
  if (s.onTop) exStyle |= WS_EX_TOPMOST;

  if (s.backColor && *s.backColor != kButtonFace) {
    const std::uint32_t c = *s.backColor;
    window->background = CreateSolidBrush(RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
    window->ownBrush = true;
  } else {
    window->background = GetSysColorBrush(COLOR_BTNFACE);
  }

  Place place{s.left, s.top};
  if (s.centred) {
    place = CentredPlace(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), s.width,
                         s.height);
  }
  const std::wstring caption = s.caption ? ToWide(*s.caption) : std::wstring();
  HWND hwnd = CreateWindowExW(exStyle, S().className.c_str(), caption.c_str(), style, place.left,
                              place.top, s.width, s.height, nullptr, nullptr, Instance(), window);
  if (hwnd != nullptr && !s.movable) {
    SetPropW(hwnd, skinkit::kImmovableProperty, reinterpret_cast<HANDLE>(1));
  }
  return hwnd;
}

// A form value for a Win32 control.
skinkit::Value ToSkinValue(const SettingValue& value) {
  if (const auto* t = std::get_if<Text>(&value)) return ToWide(*t);
  if (const auto* c = std::get_if<Colour>(&value)) {
    std::uint32_t colour = c->rgb;
    if (colour == kButtonFace) {
      const COLORREF face = GetSysColor(COLOR_BTNFACE);
      colour = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    }
    return skinkit::Color(colour);
  }
  if (const auto* n = std::get_if<std::int32_t>(&value)) return *n;
  return std::get<std::span<const std::uint8_t>>(value);
}

}  // namespace

void CreateApplication(int&, char**, const Program& program) {
  // The application object: the program's window class.
  S().className = ToWide(program.name);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &WindowProc;
  wc.hInstance = Instance();
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
  wc.lpszClassName = S().className.c_str();
  S().classRegistered = RegisterClassExW(&wc) != 0;
}

void ResetPlatform() {
  if (S().classRegistered) UnregisterClassW(S().className.c_str(), Instance());
  if (S().oleInitialised) OleUninitialize();
  S() = State();
}

void ReleasePlatform() {
  if (S().oleInitialised) {
    OleUninitialize();
    S().oleInitialised = false;
  }
}

int WindowCount() { return static_cast<int>(S().windows.size()); }

void DestroyAllWindows() {
  std::vector<HWND> handles;
  for (ProgramWindow* w : S().windows) handles.push_back(w->hwnd);
  for (HWND hwnd : handles) DestroyWindow(hwnd);
}

void RunLoop() {
  MSG msg;
  for (;;) {
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        Shared().quitCode = static_cast<int>(msg.wParam);
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      continue;
    }
    IdleTurn();
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) WaitMessage();
  }
}

skinkit::Control* FindControl(const Text& window, const Text& control) {
  ProgramWindow* w = FindProgramWindow(window);
  return w != nullptr ? w->FindControl(control) : nullptr;
}

std::span<const skinkit::Property> PropertiesOf(const skinkit::Control* control) {
  return control->Properties();
}

bool WriteProperty(skinkit::Control* control, int number, const SettingValue& value) {
  return control->SetProperty(number, ToSkinValue(value));
}

void ShowErrorBox(const char* title, const Text& message) {
  const std::wstring caption = ToWide(title);
  MessageBoxW(nullptr, ToWide(message).c_str(), caption.c_str(),
              MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

void EndProcess(int code) {
  std::fflush(nullptr);
  ExitProcess(static_cast<UINT>(code));
}

}  // namespace runtime::platform

namespace runtime {

void StartUp() {
  using platform::S;
  if (!S().oleInitialised) S().oleInitialised = SUCCEEDED(OleInitialize(nullptr));

  // The current directory: the program's folder, its file's path up to the last backslash.
  std::wstring self(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    if (n == 0) {
      self.clear();
      break;
    }
    if (n < self.size()) {
      self.resize(n);
      break;
    }
    self.resize(self.size() * 2);
  }
  const std::size_t slash = self.find_last_of(L'\\');
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : self.substr(0, slash);
  if (!folder.empty()) SetCurrentDirectoryW(folder.c_str());

  platform::FinishStartUp(std::filesystem::path(folder));
}

void LoadStartWindow(const Text& name) {
  using platform::S;
  const FormWindow& form = platform::StartWindowForm(name);

  auto* window = new platform::ProgramWindow{};
  window->name = name;
  window->hwnd = platform::CreateProgramWindow(window, form.window);
  if (window->hwnd == nullptr) {
    delete window;
    RuntimeError(kStartWindowError);
  }
  S().windows.push_back(window);  // from here on the window's WM_NCDESTROY deletes it
  HWND hwnd = window->hwnd;
  bool created = true;
  for (const FormObject& c : form.controls) {
    std::unique_ptr<skinkit::Control> control = skinkit::CreateControl(c.kind, hwnd);
    created = control != nullptr;
    for (const FormSetting& s : c.settings) {
      if (!created) break;
      created = platform::ApplyControlSetting(control.get(), s);
    }
    if (!created) break;
    window->controls.emplace_back(c.name, std::move(control));
  }
  if (!created) {
    DestroyWindow(hwnd);
    RuntimeError(kStartWindowError);
  }

  platform::CallCreationHandler(name);
  const bool alive = std::find(S().windows.begin(), S().windows.end(), window) != S().windows.end();
  if (alive && !window->closed) {
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
  }
}

HWND WindowHandleForTesting(const Text& name) {
  platform::ProgramWindow* w = platform::FindProgramWindow(name);
  return w != nullptr ? w->hwnd : nullptr;
}

skinkit::Control* ControlForTesting(const Text& window, const Text& control) {
  return platform::FindControl(window, control);
}

}  // namespace runtime
