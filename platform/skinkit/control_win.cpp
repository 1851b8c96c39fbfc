// File: platform/skinkit/control_win.cpp
//
// What every control of the kit shares on Windows: the common properties, the control's own
// window, the kit's set-up and release, control creation by kind, and fonts from font settings.

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/skinkit/skinkit_win.h"

namespace skinkit {
namespace {

// The one window class that Initialise registers and that every control's window uses; the LabelEx
// and ButtonEx constructors name it by the same string.
constexpr const wchar_t kControlClass[] = L"SkinKitControl";

// The mouse pointers by number: 0 is the default, 1 onwards the kit's shapes from the arrow on.
// (The system cursors' numbers: arrow, up arrow, cross, wait, I-beam, the four sizing arrows.)
constexpr WORD kPointers[] = {32512, 32516, 32515, 32514, 32513, 32645, 32644, 32643, 32642, 32646};
constexpr WORD kArrow = 32512;

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// n counts the terminating null, so 1 means an empty string and 0 a failed conversion, and both
// give an empty result. The final resize drops the null that the second call writes.
std::wstring FromUtf8(const char* text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (n <= 1) return std::wstring();
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
  out.resize(static_cast<std::size_t>(n - 1));
  return out;
}

// Reaching this callback at all means the face exists; returning 0 stops the enumeration at the
// first match.
int CALLBACK FoundFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool FaceInstalled(const std::wstring& face) {
  // lfFaceName holds LF_FACESIZE characters including the null, so longer names, and empty ones,
  // are never reported installed. The memcpy copies the null as well.
  if (face.empty() || face.size() >= LF_FACESIZE) return false;
  LOGFONTW query{};
  query.lfCharSet = DEFAULT_CHARSET;
  std::memcpy(query.lfFaceName, face.c_str(), (face.size() + 1) * sizeof(wchar_t));
  bool found = false;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &query, FoundFace, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

// The face to ask GDI for: the face itself when it is installed, else its first installed
// stand-in, else the face.
std::wstring LocalFace(const std::wstring& face) {
  if (FaceInstalled(face)) return face;
  for (const FaceSubstitution& s : FaceSubstitutions()) {
    if (FromUtf8(s.face) != face) continue;
    for (const char* standIn : s.standIns) {
      if (FaceInstalled(FromUtf8(standIn))) return FromUtf8(standIn);
    }
  }
  return face;
}

}  // namespace

Control::Control(HWND window) : window_(window) {}

// Clearing the window's back pointer first makes WindowProc hand the messages DestroyWindow sends
// to DefWindowProc, instead of calling into an object that is being destroyed.
Control::~Control() {
  if (handle_ != nullptr) {
    SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
    DestroyWindow(handle_);
  }
}

// this travels as lpCreateParams so that WindowProc can bind the window to the object at
// WM_NCCREATE. The window is created at zero size, and Place gives it its geometry later.
void Control::CreateHandle(const wchar_t* className) {
  handle_ = CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0,
                            0, window_, nullptr, Instance(), this);
}

// Messages that arrive before WM_NCCREATE, or after the pointer is cleared, go to DefWindowProc.
// At WM_NCDESTROY, the window's last message, handle_ is reset so later property calls and the
// destructor see no window.
LRESULT CALLBACK Control::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* control = static_cast<Control*>(create->lpCreateParams);
    control->handle_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
  }
  auto* control = reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (control == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    control->handle_ = nullptr;
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return control->HandleMessage(message, wParam, lParam);
}

LRESULT Control::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // Reporting the background as erased avoids a flash of the class background before each
      // paint.
      return 1;  // WM_PAINT draws every pixel
    case WM_MOUSEMOVE: {
      RECT client;
      GetClientRect(handle_, &client);
      // The coordinates are signed 16-bit values. Casting through short keeps positions left of or
      // above the control negative while it holds the mouse capture.
      const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const bool inside = PtInRect(&client, at) != 0;
      if (inside != hovered_) {
        hovered_ = inside;
        InvalidateRect(handle_, nullptr, FALSE);
      }
      // TME_LEAVE fires only once, so it is re-armed on each move inside the control.
      if (inside) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, handle_, 0};
        TrackMouseEvent(&track);
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      // While the control holds the capture, leaving is ignored here. Mouse moves still arrive
      // under capture and clear hovered_ in the case above, so the face un-presses while the
      // pointer is off and presses again on return.
      if (hovered_ && GetCapture() != handle_) {
        hovered_ = false;
        InvalidateRect(handle_, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONDOWN:
      pressed_ = true;
      SetCapture(handle_);
      InvalidateRect(handle_, nullptr, FALSE);
      return 0;
    case WM_LBUTTONUP:
      // ReleaseCapture sends WM_CAPTURECHANGED, but pressed_ is already false by then, so that
      // case does not repaint a second time.
      if (pressed_) {
        pressed_ = false;
        ReleaseCapture();
        InvalidateRect(handle_, nullptr, FALSE);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Capture taken away by another window ends the press without a button-up.
      if (pressed_) {
        pressed_ = false;
        InvalidateRect(handle_, nullptr, FALSE);
      }
      return 0;
    case WM_SETCURSOR: {
      // Worked: a stored 3 picks kPointers[2], and numbers past the table use the first entry. A
      // stored 0, or a pointer outside the client area, goes to DefWindowProc and the class
      // cursor.
      const auto shape = reinterpret_cast<std::uintptr_t>(GetPropW(handle_, L"SkinKit.Pointer"));
      if (shape == 0 || LOWORD(lParam) != HTCLIENT) break;
      const std::size_t index = shape - 1 < std::size(kPointers) ? shape - 1 : 0;
      SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(kPointers[index])));
      return TRUE;
    }
    default:
      break;
  }
  return DefWindowProcW(handle_, message, wParam, lParam);
}

int Control::PropertyNumber(std::string_view name) const {
  return skinkit::PropertyNumber(Properties(), name);
}

// As on Qt, this returns false when ValueFits rejects the number or value. Geometry is kept in
// rect_, so it can be set before the window exists, and Place applies it.
bool Control::SetProperty(int number, const Value& value) {
  if (!ValueFits(Properties(), number, value)) return false;
  switch (number) {
    // Moving keeps the size: a rect from 10 to 110 given Left 50 becomes 50 to 150.
    case kLeft: {
      const int width = rect_.right - rect_.left;
      rect_.left = std::get<std::int32_t>(value);
      rect_.right = rect_.left + width;
      Place();
      break;
    }
    case kTop: {
      const int height = rect_.bottom - rect_.top;
      rect_.top = std::get<std::int32_t>(value);
      rect_.bottom = rect_.top + height;
      Place();
      break;
    }
    case kWidth:
      // Width and height are measured from the current left and top, with negatives held to 0.
      rect_.right = rect_.left + std::max(0, std::get<std::int32_t>(value));
      Place();
      break;
    case kHeight:
      rect_.bottom = rect_.top + std::max(0, std::get<std::int32_t>(value));
      Place();
      break;
    case kTag:
      tag_ = std::get<std::wstring>(value);
      break;
    case kVisible:
      ApplyVisible(std::get<std::int32_t>(value) != 0);
      break;
    case kDisabled:
      if (handle_ != nullptr) EnableWindow(handle_, std::get<std::int32_t>(value) == 0);
      break;
    case kMousePointer:
      if (handle_ != nullptr) {
        // Negative pointer numbers are stored as 0, the default pointer.
        const std::int32_t shape = std::max(0, std::get<std::int32_t>(value));
        SetPropW(handle_, L"SkinKit.Pointer",
                 reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(shape)));
      }
      break;
    default:
      SetOwnProperty(number, value);
  }
  return true;
}

void Control::ApplyVisible(bool visible) {
  // SW_SHOWNA shows the control without activating it.
  if (handle_ != nullptr) ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE);
}

void Control::Place() {
  if (handle_ == nullptr) return;
  // SWP_NOZORDER and SWP_NOACTIVATE keep the stacking order and the focus as they were.
  SetWindowPos(handle_, nullptr, rect_.left, rect_.top, rect_.right - rect_.left,
               rect_.bottom - rect_.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Initialise() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // CS_HREDRAW and CS_VREDRAW repaint the whole control on every resize, which the centred text
  // and rounded faces need.
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &Control::WindowProc;
  wc.hInstance = Instance();
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(kArrow));
  wc.lpszClassName = kControlClass;
  RegisterClassExW(&wc);
}

// The system refuses to unregister a class while windows of it exist, so this call belongs after
// all controls are destroyed.
void Release() { UnregisterClassW(kControlClass, Instance()); }

// The caller owns the control, and the control's destructor destroys its window.
std::unique_ptr<Control> CreateControl(std::string_view kind, HWND window) {
  if (kind == "LabelEx") return std::make_unique<LabelEx>(window);
  if (kind == "ButtonEx") return std::make_unique<ButtonEx>(window);
  if (kind == "WindowEx") return std::make_unique<WindowEx>(window);
  return nullptr;
}

// The caller owns the returned HFONT and must delete it, as the controls' destructors and font
// setters do.
HFONT CreateFontFromSetting(const std::wstring& setting) {
  const FontSetting parsed = ParseFontSetting(std::u16string(setting.begin(), setting.end()));
  LOGFONTW font{};
  // Starting from the stock GUI font keeps its values for every field the setting leaves out.
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  const std::wstring face = LocalFace(std::wstring(parsed.face.begin(), parsed.face.end()));
  if (!face.empty()) {
    const std::size_t n = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
    std::memcpy(font.lfFaceName, face.c_str(), n * sizeof(wchar_t));
    font.lfFaceName[n] = L'\0';
  }
  if (parsed.points > 0) {
    HDC screen = GetDC(nullptr);
    // A negative lfHeight asks for the character height in pixels: 10 points at 96 dots per inch
    // is MulDiv(10, 96, 72) = 13, stored as -13.
    font.lfHeight = -MulDiv(parsed.points, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
  }
  if (parsed.weight > 0) font.lfWeight = parsed.weight;
  font.lfItalic = parsed.italic ? TRUE : FALSE;
  font.lfUnderline = parsed.underline ? TRUE : FALSE;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = ANTIALIASED_QUALITY;
  return CreateFontIndirectW(&font);
}

}  // namespace skinkit
