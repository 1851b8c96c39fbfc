// File: platform/skinkit/button_ex_win.cpp
//
// ButtonEx on Windows (skinkit_win.h).

#include <windows.h>

#include <algorithm>

#include "platform/skinkit/skinkit_win.h"

namespace skinkit {
namespace {

// Each channel scaled by `percent` / 100, held to 0..255.
std::uint32_t Scaled(std::uint32_t rgb, int percent) {
  // Integer arithmetic truncates, and each channel is held to 0..255. Worked: channel 128 at 80
  // percent gives 102; channel 209 at 115 gives 240; channel 240 at 115 gives 276, held to 255.
  std::uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const int channel = static_cast<int>((rgb >> shift) & 0xFF) * percent / 100;
    out |= static_cast<std::uint32_t>(std::clamp(channel, 0, 255)) << shift;
  }
  return out;
}

}  // namespace

// CreateHandle passes this object to the new window so Control::WindowProc routes its messages to
// HandleMessage below. The window starts at zero size until a geometry property is set.
ButtonEx::ButtonEx(HWND window) : Control(window) { CreateHandle(L"SkinKitControl"); }

ButtonEx::~ButtonEx() {
  // font_ comes from CreateFontFromSetting and is owned here, so it is deleted with the control
  // and before each replacement.
  if (font_ != nullptr) DeleteObject(font_);
}

std::span<const Property> ButtonEx::Properties() const { return List(); }

void ButtonEx::SetOwnProperty(int number, const Value& value) {
  switch (number) {
    case kCaption:
      caption_ = std::get<std::wstring>(value);
      break;
    case kFont:
      if (font_ != nullptr) DeleteObject(font_);
      font_ = CreateFontFromSetting(std::get<std::wstring>(value));
      break;
    case kTextColor:
      // An empty Color leaves the text and button colours as they were. For hover and pressed, an
      // empty Color is stored and means the colour is derived from the button colour when
      // painting.
      if (std::get<Color>(value)) textColor_ = *std::get<Color>(value);
      break;
    case kButtonColor:
      if (std::get<Color>(value)) buttonColor_ = *std::get<Color>(value);
      break;
    case kHoverColor:
      hoverColor_ = std::get<Color>(value);
      break;
    case kPressedColor:
      pressedColor_ = std::get<Color>(value);
      break;
    case kRadius:
      radius_ = std::max(0, std::get<std::int32_t>(value));
      break;
  }
  // Repaints without erasing: Control swallows WM_ERASEBKGND and the paint below fills every
  // pixel.
  if (handle_ != nullptr) InvalidateRect(handle_, nullptr, FALSE);
}

LRESULT ButtonEx::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT && message != WM_PRINTCLIENT) {
    return Control::HandleMessage(message, wParam, lParam);
  }
  PAINTSTRUCT paint;
  // WM_PRINTCLIENT hands its device context in wParam and does not go through BeginPaint and
  // EndPaint, hence the split here and at the end.
  HDC dc = message == WM_PAINT ? BeginPaint(handle_, &paint) : reinterpret_cast<HDC>(wParam);
  RECT box;
  GetClientRect(handle_, &box);
  // The corners outside the rounded face show the window's background.
  auto background = reinterpret_cast<HBRUSH>(SendMessageW(
      window_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(handle_)));
  // If the parent window answers WM_CTLCOLORSTATIC with no brush, the system button-face colour is
  // used instead.
  FillRect(dc, &box, background != nullptr ? background : GetSysColorBrush(COLOR_BTNFACE));

  std::uint32_t face = buttonColor_;
  // Drawn down only while the mouse is still over the control, as in the Qt version.
  const bool down = pressed_ && hovered_;
  if (!IsWindowEnabled(handle_)) {
    face = 0xB8C4D6;
  } else if (down) {
    face = pressedColor_ ? *pressedColor_ : Scaled(buttonColor_, 80);
  } else if (hovered_) {
    face = hoverColor_ ? *hoverColor_ : Scaled(buttonColor_, 115);
  }
  HBRUSH brush = CreateSolidBrush(ToColorRef(face));
  HPEN pen = CreatePen(PS_SOLID, 1, ToColorRef(Scaled(face, 85)));
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // RoundRect takes the width and height of the corner ellipse, so the radius is doubled: radius_
  // 4 gives an 8-by-8 ellipse.
  RoundRect(dc, box.left, box.top, box.right, box.bottom, radius_ * 2, radius_ * 2);
  // The old pen and brush go back into the context before deletion, since a GDI object still
  // selected into a device context cannot be deleted.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);

  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ToColorRef(textColor_));
  HGDIOBJ oldFont =
      SelectObject(dc, font_ != nullptr ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  RECT text = box;
  if (down) OffsetRect(&text, 0, 1);
  DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &text,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, oldFont);
  if (message == WM_PAINT) EndPaint(handle_, &paint);
  return 0;
}

}  // namespace skinkit
