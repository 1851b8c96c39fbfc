// File: platform/skinkit/label_ex_win.cpp
//
// LabelEx on Windows (skinkit_win.h).

#include <windows.h>

#include "platform/skinkit/skinkit_win.h"

namespace skinkit {

LabelEx::LabelEx(HWND window) : Control(window) { CreateHandle(L"SkinKitControl"); }

LabelEx::~LabelEx() {
  // font_ comes from CreateFontFromSetting and is owned here, so it is deleted with the label and
  // before each replacement.
  if (font_ != nullptr) DeleteObject(font_);
}

std::span<const Property> LabelEx::Properties() const { return List(); }

void LabelEx::SetOwnProperty(int number, const Value& value) {
  switch (number) {
    case kText:
      text_ = std::get<std::wstring>(value);
      break;
    case kFont:
      if (font_ != nullptr) DeleteObject(font_);
      font_ = CreateFontFromSetting(std::get<std::wstring>(value));
      break;
    case kTextColor:
      // An empty Color keeps the previous text colour, while an empty background colour is stored
      // and means the label is clear.
      if (std::get<Color>(value)) textColor_ = *std::get<Color>(value);
      break;
    case kBackColor:
      backColor_ = std::get<Color>(value);
      break;
    case kAlignment:
      alignment_ = std::get<std::int32_t>(value);
      break;
    case kWordWrap:
      wordWrap_ = std::get<std::int32_t>(value) != 0;
      break;
  }
  if (handle_ != nullptr) InvalidateRect(handle_, nullptr, FALSE);
}

LRESULT LabelEx::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT && message != WM_PRINTCLIENT) {
    return Control::HandleMessage(message, wParam, lParam);
  }
  PAINTSTRUCT paint;
  HDC dc = message == WM_PAINT ? BeginPaint(handle_, &paint) : reinterpret_cast<HDC>(wParam);
  RECT box;
  GetClientRect(handle_, &box);
  // A set background colour gets a temporary brush, deleted as soon as the fill is done.
  if (backColor_) {
    HBRUSH brush = CreateSolidBrush(ToColorRef(*backColor_));
    FillRect(dc, &box, brush);
    DeleteObject(brush);
  } else {
    // Clear: the window's own background, as its window gives it to static controls.
    auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
        window_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(handle_)));
    FillRect(dc, &box, brush != nullptr ? brush : GetSysColorBrush(COLOR_BTNFACE));
  }
  SetBkMode(dc, TRANSPARENT);
  // A disabled label uses the system grey text colour instead of textColor_.
  SetTextColor(dc, IsWindowEnabled(handle_) ? ToColorRef(textColor_) : GetSysColor(COLOR_GRAYTEXT));
  HGDIOBJ oldFont =
      SelectObject(dc, font_ != nullptr ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  UINT flags = DT_NOPREFIX | (alignment_ == 1 ? DT_CENTER : alignment_ == 2 ? DT_RIGHT : DT_LEFT);
  // DT_VCENTER works only with single lines, so wrapped text is first measured with DT_CALCRECT
  // and then centred by hand.
  if (wordWrap_) {
    // Centred vertically: measure the wrapped lines first.
    RECT measured = box;
    DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &measured,
              flags | DT_WORDBREAK | DT_CALCRECT);
    const int height = measured.bottom - measured.top;
    RECT lines = box;
    // Worked: in a box 100 high, text measuring 40 starts 30 down. Text taller than the box gets a
    // negative offset and overflows evenly at the top and bottom.
    lines.top += (box.bottom - box.top - height) / 2;
    lines.bottom = lines.top + height;
    DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &lines, flags | DT_WORDBREAK);
  } else {
    DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &box,
              flags | DT_SINGLELINE | DT_VCENTER);
  }
  // The old font goes back into the context before the paint ends, so font_ is not left selected
  // in it.
  SelectObject(dc, oldFont);
  if (message == WM_PAINT) EndPaint(handle_, &paint);
  return 0;
}

}  // namespace skinkit
