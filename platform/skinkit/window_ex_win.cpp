// File: platform/skinkit/window_ex_win.cpp
//
// WindowEx on Windows (skinkit_win.h): the native frame off, the skinned frame drawn in the
// window's client area through a subclass of the window, the skins' PNG pictures decoded with
// WIC and drawn with AlphaBlend.

#include <windows.h>
#include <commctrl.h>
#include <wincodec.h>

#include <algorithm>
#include <cstring>

#include "platform/skinkit/skinkit_win.h"

namespace skinkit {

// A decoded picture: a top-down 32-bit DIB of premultiplied BGRA, and for button pictures the
// width of one of its three states.
struct WindowEx::Picture {
  // The bitmap is owned and deleted by the destructor; copying is deleted so that only one Picture
  // ever frees a given handle.
  HBITMAP bitmap = nullptr;
  int width = 0;
  int height = 0;
  int stateWidth = 0;

  Picture() = default;
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  ~Picture() {
    if (bitmap != nullptr) DeleteObject(bitmap);
  }
};

namespace {

// The same id is used for installing and for both removals; all three must stay in step or the
// subclass is left installed.
constexpr UINT_PTR kSubclassId = 0x534B;  // one subclass per window
constexpr std::uint32_t kPlainTitleBar = 0x2F6FD1;
constexpr int kPlainButtonWidth = 40;
constexpr int kTitleGap = 8;  // between the icon and the title, and the title and the buttons

// Releases a COM interface when it goes.
template <typename T>
struct ComRef {
  // out() hands a creating call the slot to fill; the destructor releases whatever the slot holds,
  // so each early return below releases the interfaces made so far.
  T* p = nullptr;
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() {
    if (p != nullptr) p->Release();
  }
  T** out() { return &p; }
  T* operator->() const { return p; }
};

// Decodes the PNG in `png`; null when there is none or it does not decode.
std::unique_ptr<WindowEx::Picture> DecodePicture(std::span<const std::uint8_t> png) {
  if (png.empty() || png.size() > 0x7FFFFFFF) return nullptr;
  ComRef<IWICImagingFactory> factory;
  // Creation fails on a thread where COM is not initialised, and then there is no picture.
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(factory.out())))) {
    return nullptr;
  }
  ComRef<IWICStream> stream;
  if (FAILED(factory->CreateStream(stream.out())) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(png.data()),
                                          static_cast<DWORD>(png.size())))) {
    return nullptr;
  }
  ComRef<IWICBitmapDecoder> decoder;
  ComRef<IWICBitmapFrameDecode> frame;
  ComRef<IWICBitmapSource> converted;
  // Only the first frame is used, converted to 32-bit premultiplied BGRA, the layout AlphaBlend
  // with per-pixel alpha expects.
  if (FAILED(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand,
                                              decoder.out())) ||
      FAILED(decoder->GetFrame(0, frame.out())) ||
      FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppPBGRA, frame.p, converted.out()))) {
    return nullptr;
  }
  UINT width = 0, height = 0;
  // The 16384 cap keeps the byte count within UINT: 16384 × 16384 × 4 is 1,073,741,824.
  if (FAILED(converted->GetSize(&width, &height)) || width == 0 || height == 0 ||
      width > 16384 || height > 16384) {
    return nullptr;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  auto picture = std::make_unique<WindowEx::Picture>();
  // CopyPixels writes rows of width × 4 bytes straight into the DIB's bits; on failure the
  // Picture's destructor deletes the bitmap.
  picture->bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (picture->bitmap == nullptr ||
      FAILED(converted->CopyPixels(nullptr, width * 4, width * height * 4,
                                   static_cast<BYTE*>(bits)))) {
    return nullptr;
  }
  picture->width = static_cast<int>(width);
  picture->height = static_cast<int>(height);
  return picture;
}

// Reads `size` bytes at `at` as a little-endian unsigned value, so bytes 0x16 0x00 give 22. There
// is no bounds check: DecodeIcon reads only within the 22 bytes it has already checked for.
std::uint32_t Le(std::span<const std::uint8_t> b, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}

// The first image of an ICO file, made an icon; null when the bytes are no icon.
HICON DecodeIcon(std::span<const std::uint8_t> file) {
  // An ICO file begins with a 6-byte header (reserved 0, type 1, at least one image) and then
  // 16-byte directory entries; 22 bytes is the least that holds the header and the first entry.
  if (file.size() < 22 || Le(file, 0, 2) != 0 || Le(file, 2, 2) != 1 || Le(file, 4, 2) < 1) {
    return nullptr;
  }
  // The two fields are held as 64-bit values so that offset + size cannot wrap: offset 22 with
  // size 1000 needs at least 1022 bytes.
  const std::uint64_t size = Le(file, 14, 4);
  const std::uint64_t offset = Le(file, 18, 4);
  if (offset < 22 || size == 0 || offset + size > file.size()) return nullptr;
  // A width and height of zero ask for the image at its own size.
  return CreateIconFromResourceEx(const_cast<PBYTE>(file.data() + offset),
                                  static_cast<DWORD>(size), TRUE, 0x00030000, 0, 0,
                                  LR_DEFAULTCOLOR);
}

// Draws part (x, y, w, h) of `picture` into `target`, blending by its alpha.
void Blend(HDC dc, const RECT& target, const WindowEx::Picture& picture, int x, int y, int w,
           int h) {
  // An empty source part or target draws nothing.
  if (w <= 0 || h <= 0 || target.right <= target.left || target.bottom <= target.top) return;
  HDC source = CreateCompatibleDC(dc);
  // The bitmap is selected into a scratch DC only for this call and deselected before that DC is
  // deleted.
  HGDIOBJ old = SelectObject(source, picture.bitmap);
  // A constant alpha of 255 with AC_SRC_ALPHA blends by per-pixel alpha alone, which is why
  // DecodePicture produces premultiplied pixels.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // The w×h source part is stretched to the size of the target.
  AlphaBlend(dc, target.left, target.top, target.right - target.left, target.bottom - target.top,
             source, x, y, w, h, blend);
  SelectObject(source, old);
  DeleteDC(source);
}

// Draws `picture` over `target`: its left `left` and right `right` columns as they are, the
// columns between them stretched.
void DrawSliced(HDC dc, const RECT& target, const WindowEx::Picture& picture, int left,
                int right) {
  // Works as in the Qt version: with a 100-pixel picture, slices of 10 and a target 0..800,
  // columns 0..10 and 790..800 are drawn unscaled, and source columns 10..90 stretch over 10..790.
  const int pw = picture.width;
  const int ph = picture.height;
  left = std::clamp(left, 0, pw);
  right = std::clamp(right, 0, pw - left);
  const int tw = target.right - target.left;
  if (tw < left + right) {
    Blend(dc, target, picture, 0, 0, pw, ph);
    return;
  }
  Blend(dc, RECT{target.left, target.top, target.left + left, target.bottom}, picture, 0, 0, left,
        ph);
  Blend(dc, RECT{target.left + left, target.top, target.right - right, target.bottom}, picture,
        left, 0, pw - left - right, ph);
  Blend(dc, RECT{target.right - right, target.top, target.right, target.bottom}, picture,
        pw - right, 0, right, ph);
}

void Fill(HDC dc, const RECT& box, std::uint32_t rgb) {
  // A brush is made and deleted on each call.
  HBRUSH brush = CreateSolidBrush(ToColorRef(rgb));
  FillRect(dc, &box, brush);
  DeleteObject(brush);
}

// RECT right and bottom are exclusive, so zero or negative width or height is empty; hidden
// buttons come back as {0,0,0,0}.
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

WindowEx::WindowEx(HWND window) : Control(window) {
  values_ = WindowExDefaults<Value>();
  // Off with the native frame: a pop-up that keeps its system menu and minimise box and its
  // outer size, and cannot be resized.
  LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  // Dropping the caption and thick frame removes the title bar and resizing; dropping the maximise
  // box leaves only minimise among the native buttons.
  style &= ~static_cast<LONG_PTR>(WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX);
  style |= WS_POPUP;
  SetWindowLongPtrW(window, GWL_STYLE, style);
  LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
  exStyle &= ~static_cast<LONG_PTR>(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE |
                                    WS_EX_STATICEDGE);
  SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle);
  // SWP_FRAMECHANGED makes Windows recompute the non-client area for the new styles; without it
  // the old frame stays until the window is next resized. The other flags keep position, size,
  // z-order and activation as they were.
  SetWindowPos(window, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // `this` travels as the subclass data that SubclassProc turns back into the control; subclassed_
  // records success so the destructor removes only a subclass that exists.
  subclassed_ = SetWindowSubclass(window, &WindowEx::SubclassProc, kSubclassId,
                                  reinterpret_cast<DWORD_PTR>(this)) != FALSE;
  ApplyToWindow();
}

WindowEx::~WindowEx() {
  if (subclassed_) RemoveWindowSubclass(window_, &WindowEx::SubclassProc, kSubclassId);
  if (icon_ != nullptr) {
    // The window's big and small icons are cleared only while they still hold this control's icon,
    // so icons set by others stay, and the window never keeps a handle destroyed just below.
    if (IsWindow(window_)) {
      if (reinterpret_cast<HICON>(SendMessageW(window_, WM_GETICON, ICON_BIG, 0)) == icon_) {
        SendMessageW(window_, WM_SETICON, ICON_BIG, 0);
      }
      if (reinterpret_cast<HICON>(SendMessageW(window_, WM_GETICON, ICON_SMALL, 0)) == icon_) {
        SendMessageW(window_, WM_SETICON, ICON_SMALL, 0);
      }
    }
    DestroyIcon(icon_);
  }
  if (titleFont_ != nullptr) DeleteObject(titleFont_);
}

std::span<const Property> WindowEx::Properties() const { return List(); }

std::span<const std::uint8_t> WindowEx::bytes(int number) const {
  if (number < 0 || number >= kPropertyCount) return {};
  const auto* view = std::get_if<std::span<const std::uint8_t>>(&values_[number]);
  return view != nullptr ? *view : std::span<const std::uint8_t>();
}

RECT WindowEx::closeButtonRect() const { return ButtonRect(Button::kClose); }

RECT WindowEx::minimiseButtonRect() const { return ButtonRect(Button::kMinimise); }

int WindowEx::titleHeight() const {
  // The control's own height wins when positive; otherwise the skin's.
  return Int(kTitleHeight) > 0 ? Int(kTitleHeight) : look_.titleHeight;
}

int WindowEx::Int(int number) const { return std::get<std::int32_t>(values_[number]); }

// An empty Color means unset; callers fall back with value_or.
Color WindowEx::ColorOf(int number) const { return std::get<Color>(values_[number]); }

bool WindowEx::MayDrag() const {
  // Any non-null value of the window property kImmovableProperty blocks dragging, as does
  // kDraggable 0.
  return Int(kDraggable) != 0 && GetPropW(window_, kImmovableProperty) == nullptr;
}

// Client coordinates, laid out right to left. With client right 800, right 0, spacing 2 and 30×20
// strip states, close is {770,top,800,top+20} and minimise {738,top,768,top+20}; with close
// hidden, minimise takes the right edge.
RECT WindowEx::ButtonRect(Button which) const {
  RECT client;
  GetClientRect(window_, &client);
  const int right = Int(kButtonRight) > 0 ? Int(kButtonRight) : look_.buttonsRight;
  const int top = Int(kButtonTop);
  const int spacing = std::max(0, Int(kButtonSpacing));
  auto size = [&](const Picture* picture) {
    const int w = Int(kButtonWidth) > 0 ? Int(kButtonWidth)
                  : picture != nullptr  ? picture->stateWidth
                                        : kPlainButtonWidth;
    const int h = picture != nullptr ? picture->height : titleHeight();
    return SIZE{w, h};
  };
  int edge = client.right - right;
  RECT close{0, 0, 0, 0};
  if (Int(kCloseButton) != 0) {
    const SIZE s = size(close_.get());
    close = RECT{edge - s.cx, top, edge, top + s.cy};
    edge = close.left - spacing;
  }
  if (which == Button::kClose) return close;
  if (Int(kMinButton) == 0) return RECT{0, 0, 0, 0};
  const SIZE s = size(minimise_.get());
  return RECT{edge - s.cx, top, edge, top + s.cy};
}

WindowEx::Button WindowEx::ButtonAt(POINT at) const {
  const RECT close = ButtonRect(Button::kClose);
  // Close is tested first, so it wins where the two boxes overlap.
  if (!IsEmpty(close) && PtInRect(&close, at)) return Button::kClose;
  const RECT minimise = ButtonRect(Button::kMinimise);
  if (!IsEmpty(minimise) && PtInRect(&minimise, at)) return Button::kMinimise;
  return Button::kNone;
}

void WindowEx::SetHovered(Button which) {
  if (hoveredButton_ == which) return;
  hoveredButton_ = which;
  // Invalidated without erasing the background, and only when hover changes.
  InvalidateRect(window_, nullptr, FALSE);
}

void WindowEx::SetOwnProperty(int number, const Value& value) {
  values_[number] = value;
  if (number == kSkinData || number == kControlButtonSkin) {
    LoadSkins();
  } else if (number == kIcon) {
    LoadIconFile();
  } else if (number == kTitleFont || number == kTitleBold) {
    if (titleFont_ != nullptr) DeleteObject(titleFont_);
    titleFont_ = nullptr;
    const std::wstring& setting = std::get<std::wstring>(values_[kTitleFont]);
    if (!setting.empty() || Int(kTitleBold) != 0) {
      titleFont_ = CreateFontFromSetting(setting);
      // Bold is applied by reading the created font back, freeing it and recreating it at FW_BOLD.
      // A setting that yields no font stays null and gets the stock font, not bold.
      if (Int(kTitleBold) != 0 && titleFont_ != nullptr) {
        LOGFONTW font;
        GetObjectW(titleFont_, sizeof font, &font);
        DeleteObject(titleFont_);
        font.lfWeight = FW_BOLD;
        titleFont_ = CreateFontIndirectW(&font);
      }
    }
  }
  ApplyToWindow();
}

void WindowEx::ApplyVisible(bool) {}  // a placeholder: never shown

void WindowEx::LoadSkins() {
  // The whole look is replaced, and assigning the new pictures frees the old bitmaps. The title
  // picture counts as one state of its full width.
  look_ = ReadSkinLook(bytes(kSkinData), bytes(kControlButtonSkin));
  title_ = DecodePicture(look_.titlePicture);
  if (title_ != nullptr) title_->stateWidth = title_->width;
  minimise_ = DecodePicture(look_.minimisePicture);
  // A button strip holds three states side by side, so a strip under 3 pixels is dropped and the
  // plain button drawn; a 90-pixel strip gives states 30 wide.
  if (minimise_ != nullptr && minimise_->width < 3) minimise_.reset();
  if (minimise_ != nullptr) minimise_->stateWidth = minimise_->width / 3;
  close_ = DecodePicture(look_.closePicture);
  if (close_ != nullptr && close_->width < 3) close_.reset();
  if (close_ != nullptr) close_->stateWidth = close_->width / 3;
}

void WindowEx::LoadIconFile() {
  HICON previous = icon_;
  // The new icon is decoded first. Any of the window's two icon slots still holding the previous
  // icon gets the new one, null when decoding failed, before the previous is destroyed.
  icon_ = DecodeIcon(bytes(kIcon));
  if (previous != nullptr) {
    if (reinterpret_cast<HICON>(SendMessageW(window_, WM_GETICON, ICON_BIG, 0)) == previous) {
      SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    }
    if (reinterpret_cast<HICON>(SendMessageW(window_, WM_GETICON, ICON_SMALL, 0)) == previous) {
      SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
    }
    DestroyIcon(previous);
  }
}

void WindowEx::ApplyToWindow() {
  const int opacity = Int(kOpacity);
  LONG_PTR exStyle = GetWindowLongPtrW(window_, GWL_EXSTYLE);
  // Only values 1..255 make the window layered with that alpha, so 255 stays layered but opaque.
  // Otherwise a layered style is removed so the window draws normally.
  if (opacity >= 1 && opacity <= 255) {
    SetWindowLongPtrW(window_, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    SetLayeredWindowAttributes(window_, 0, static_cast<BYTE>(opacity), LWA_ALPHA);
  } else if ((exStyle & WS_EX_LAYERED) != 0) {
    SetWindowLongPtrW(window_, GWL_EXSTYLE, exStyle & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
  }
  if (Int(kTaskbarIcon) != 0 && icon_ != nullptr) {
    // One icon serves both the big and the small slot.
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  }
  InvalidateRect(window_, nullptr, TRUE);
}

// Fills every pixel of the client area in dc: background, bar, icon, title, buttons, then border,
// each over the last.
void WindowEx::Paint(HDC dc) const {
  RECT client;
  GetClientRect(window_, &client);
  // Without kClientColor, the window itself is asked, through WM_CTLCOLORSTATIC, for a brush; a
  // null reply gives the button-face colour.
  if (ColorOf(kClientColor)) {
    Fill(dc, client, *ColorOf(kClientColor));
  } else {
    auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
        window_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window_)));
    FillRect(dc, &client, brush != nullptr ? brush : GetSysColorBrush(COLOR_BTNFACE));
  }

  const int th = titleHeight();
  const RECT bar{0, 0, client.right, th};
  if (title_ != nullptr) {
    DrawSliced(dc, bar, *title_, look_.sliceLeft, look_.sliceRight);
  } else {
    Fill(dc, bar, ColorOf(kTitleBarColor).value_or(kPlainTitleBar));
  }

  const int iconSize = Int(kIconSize) > 0 ? Int(kIconSize) : look_.iconSize;
  const int iconLeft = Int(kIconLeft) > 0 ? Int(kIconLeft) : look_.iconLeft;
  const bool drawIcon = Int(kShowIcon) != 0 && icon_ != nullptr;
  if (drawIcon) {
    // The icon is centred in the bar and then shifted by kIconTop: title height 30 and size 18 put
    // it at y 6 + kIconTop; DrawIconEx scales it to iconSize.
    DrawIconEx(dc, iconLeft, (th - iconSize) / 2 + Int(kIconTop), icon_, iconSize, iconSize, 0,
               nullptr, DI_NORMAL);
  }

  const RECT minRect = ButtonRect(Button::kMinimise);
  const RECT closeRect = ButtonRect(Button::kClose);
  if (Int(kTitleVisible) != 0) {
    // Falls back from the control's value to the skin's, then to just right of a drawn icon, then
    // to the gap alone: an icon at 8 of size 18 puts the title at 34.
    const int left = Int(kTitleLeft) > 0  ? Int(kTitleLeft)
                     : look_.titleLeft > 0 ? look_.titleLeft
                     : drawIcon            ? iconLeft + iconSize + kTitleGap
                                           : kTitleGap;
    // The text ends a gap before the client edge or before the leftmost shown button; with
    // minimise at 738 that is 730.
    int right = client.right - kTitleGap;
    for (const RECT& r : {minRect, closeRect}) {
      if (!IsEmpty(r)) right = std::min(right, static_cast<int>(r.left) - kTitleGap);
    }
    std::wstring title = std::get<std::wstring>(values_[kTitleText]);
    if (title.empty()) {
      // The length excludes the terminator, so one more character is allocated; the string is then
      // cut to the count actually copied.
      const int length = GetWindowTextLengthW(window_);
      title.resize(static_cast<std::size_t>(length) + 1);
      title.resize(static_cast<std::size_t>(
          GetWindowTextW(window_, title.data(), static_cast<int>(title.size()))));
    }
    HGDIOBJ oldFont =
        SelectObject(dc, titleFont_ != nullptr ? titleFont_ : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    // std::max keeps the box from turning inside out when the buttons leave no room; kTitleTop
    // shifts the whole box.
    RECT box{left, Int(kTitleTop), std::max(left, right), th + Int(kTitleTop)};
    // DT_NOPREFIX shows '&' as it is, DT_END_ELLIPSIS trims long titles, and only kTitleAlignment
    // 1 centres.
    const UINT flags = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX |
                       (Int(kTitleAlignment) == 1 ? DT_CENTER : DT_LEFT);
    if (Int(kTextShadow) != 0) {
      // The shadow goes first, one pixel right and down, so the title drawn next covers it.
      SetTextColor(dc, ToColorRef(ColorOf(kTextShadowColor).value_or(0x404040)));
      RECT shadow = box;
      OffsetRect(&shadow, 1, 1);
      DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &shadow, flags);
    }
    SetTextColor(dc, ToColorRef(ColorOf(kTitleColor).value_or(look_.titleColor)));
    DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &box, flags);
    // Restoring the old font leaves titleFont_ selected in no DC once drawing ends.
    SelectObject(dc, oldFont);
  }

  DrawButton(dc, Button::kMinimise, minRect, minimise_.get());
  DrawButton(dc, Button::kClose, closeRect, close_.get());

  // The border is drawn last and covers the edges of the bar and buttons.
  const int border = std::max(0, Int(kBorderWidth));
  if (border > 0) {
    const std::uint32_t colour = ColorOf(kBorderColor).value_or(look_.frameColor);
    const int w = client.right, h = client.bottom;
    Fill(dc, RECT{0, 0, w, border}, colour);
    Fill(dc, RECT{0, h - border, w, h}, colour);
    Fill(dc, RECT{0, 0, border, h}, colour);
    Fill(dc, RECT{w - border, 0, w, h}, colour);
  }
}

void WindowEx::DrawButton(HDC dc, Button which, const RECT& box, const Picture* picture) const {
  if (IsEmpty(box)) return;
  // The pressed look shows only while the pointer is still over the pressed button.
  const bool down = pressedButton_ == which && hoveredButton_ == which;
  const int state = down ? 2 : hoveredButton_ == which ? 1 : 0;
  if (picture != nullptr) {
    // States 0, 1 and 2 (normal, hover, pressed) index a strip of three side-by-side states: with
    // state width 30, pressed reads from x 60.
    Blend(dc, box, *picture, state * picture->stateWidth, 0, picture->stateWidth,
          picture->height);
    return;
  }
  // A plain button in its normal state gets no fill, so the bar shows through.
  const bool close = which == Button::kClose;
  if (state == 2) {
    Fill(dc, box, ColorOf(kButtonPressedColor).value_or(close ? 0xB10C1C : 0x1F4F99));
  } else if (state == 1) {
    Fill(dc, box, ColorOf(close ? kCloseHoverColor : kButtonHoverColor)
                      .value_or(close ? 0xE81123 : 0x5A8CDB));
  }
  // The pen is made per call, and the old pen is put back before it is deleted.
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(255, 255, 255));
  HGDIOBJ old = SelectObject(dc, pen);
  const int mx = (box.left + box.right) / 2;
  const int my = (box.top + box.bottom) / 2;
  if (close) {
    MoveToEx(dc, mx - 5, my - 5, nullptr);
    LineTo(dc, mx + 5, my + 5);
    MoveToEx(dc, mx - 5, my + 5, nullptr);
    LineTo(dc, mx + 5, my - 5);
  } else {
    MoveToEx(dc, mx - 6, my, nullptr);
    LineTo(dc, mx + 6, my);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

// `data` is the `this` given when the subclass was installed.
LRESULT CALLBACK WindowEx::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<WindowEx*>(data);
  // On WM_NCDESTROY the subclass is removed and subclassed_ cleared before default processing,
  // since that may delete the control; nothing touches self afterwards.
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, &WindowEx::SubclassProc, kSubclassId);
    self->subclassed_ = false;
    return DefSubclassProc(hwnd, message, wParam, lParam);  // may delete the control
  }
  bool handled = false;
  // Messages FrameMessage leaves unhandled go on to the next procedure in the chain.
  const LRESULT result = self->FrameMessage(message, wParam, lParam, &handled);
  return handled ? result : DefSubclassProc(hwnd, message, wParam, lParam);
}

// handled starts true; cases that break clear it, so default processing still runs for them, such
// as WM_SIZE, WM_CAPTURECHANGED and presses off the buttons.
LRESULT WindowEx::FrameMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
  *handled = true;
  // Coordinates are read as signed 16-bit values, so screen positions left of or above the primary
  // monitor keep their sign; they are client coordinates except for WM_NCHITTEST.
  const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT draws every pixel
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window_, &paint);
      RECT client;
      GetClientRect(window_, &client);
      // Drawn off screen first, so that the frame does not flicker.
      HDC buffer = CreateCompatibleDC(dc);
      // The bitmap is made compatible with dc, not buffer, because a fresh memory DC holds a
      // monochrome bitmap. std::max keeps it at least 1×1 when the client area is empty.
      HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right),
                                              std::max<LONG>(1, client.bottom));
      HGDIOBJ old = SelectObject(buffer, bitmap);
      Paint(buffer);
      BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
      SelectObject(buffer, old);
      DeleteObject(bitmap);
      DeleteDC(buffer);
      EndPaint(window_, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      // Printing draws straight into the DC it is given, without a buffer.
      Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_NCHITTEST: {
      // The default hit test runs first, and only plain client hits are changed: border and other
      // results pass as they are.
      const LRESULT hit = DefSubclassProc(window_, message, wParam, lParam);
      if (hit != HTCLIENT || !MayDrag()) return hit;
      POINT client = at;
      // WM_NCHITTEST carries screen coordinates.
      ScreenToClient(window_, &client);
      // Hits on buttons stay client hits so that the clicks reach WM_LBUTTONDOWN.
      if (ButtonAt(client) != Button::kNone) return hit;
      // HTCAPTION lets Windows run the move itself, in the title bar, or anywhere in the client
      // area with kDragByClient.
      if (client.y < titleHeight() || Int(kDragByClient) != 0) return HTCAPTION;
      return hit;
    }
    case WM_MOUSEMOVE:
      SetHovered(ButtonAt(at));
      // Leave tracking is asked for once per entry; Windows ends it after sending WM_MOUSELEAVE,
      // which is why that case clears tracking_ for the next move to ask again.
      if (!tracking_) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window_, 0};
        tracking_ = TrackMouseEvent(&track) != FALSE;
      }
      return 0;
    case WM_MOUSELEAVE:
      tracking_ = false;
      SetHovered(Button::kNone);
      return 0;
    case WM_LBUTTONDOWN:
      pressedButton_ = ButtonAt(at);
      if (pressedButton_ == Button::kNone) break;
      // Capture makes the release arrive even when the pointer has left the window.
      SetCapture(window_);
      InvalidateRect(window_, nullptr, FALSE);
      return 0;
    case WM_LBUTTONUP: {
      if (pressedButton_ == Button::kNone) break;
      const Button pressed = pressedButton_;
      // The press is cleared before ReleaseCapture, so the WM_CAPTURECHANGED it triggers finds
      // nothing to cancel.
      pressedButton_ = Button::kNone;
      ReleaseCapture();
      InvalidateRect(window_, nullptr, FALSE);
      // A release off the pressed button cancels the click.
      if (ButtonAt(at) != pressed) return 0;
      if (pressed == Button::kClose) {
        // Posted, so the close runs after this handler has finished, not inside it.
        PostMessageW(window_, WM_CLOSE, 0, 0);
      } else {
        // Clearing hover means the button is drawn unhovered when the window is restored.
        hoveredButton_ = Button::kNone;
        ShowWindow(window_, SW_MINIMIZE);
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Capture lost mid-press to something else cancels the press; break lets default processing
      // see the message too.
      if (pressedButton_ != Button::kNone) {
        pressedButton_ = Button::kNone;
        InvalidateRect(window_, nullptr, FALSE);
      }
      break;
    case WM_SETTEXT: {
      // Default processing stores the new text first, so the repaint shows it when the title is
      // taken from the window text.
      const LRESULT result = DefSubclassProc(window_, message, wParam, lParam);
      InvalidateRect(window_, nullptr, FALSE);
      return result;
    }
    case WM_SIZE:
      // The whole area is repainted because the button positions and the title's right bound
      // depend on the width.
      InvalidateRect(window_, nullptr, FALSE);
      break;
    default:
      break;
  }
  *handled = false;
  return 0;
}

}  // namespace skinkit
