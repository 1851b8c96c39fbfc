// File: platform/skinkit/skinkit_win.h
//
// The skin kit on Windows: the controls LabelEx, ButtonEx and WindowEx over Win32 and GDI.
//
// The run time creates a control by its kind's name on a window and then writes its properties
// by number (properties.h). LabelEx and ButtonEx are child windows of their own; WindowEx is a
// placeholder without a window that subclasses its window to draw the skinned frame there.
//
// Texts reach the kit as UTF-16; byte buffers arrive as a view of the caller's bytes, which the
// caller keeps valid while the control lives (the kit copies none of them). A font setting is a
// text "face,size[,weight[,italic[,underline]]]" (properties.h). The skins' pictures are decoded
// with WIC, so COM must be initialised on the thread before a skin is written.

#ifndef PLATFORM_SKINKIT_SKINKIT_WIN_H_
#define PLATFORM_SKINKIT_SKINKIT_WIN_H_

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/skinkit/kit.h"
#include "platform/skinkit/properties.h"
#include "platform/skinkit/value.h"

namespace skinkit {

// A colour, 0xRRGGBB (not a COLORREF); nothing is the invalid colour.
using Color = std::optional<std::uint32_t>;

// A property value: an integer (also for kBool, 0 or 1), a text (kText, kFont), a colour, or a
// view of bytes (kBytes; an absent buffer is the empty view).
using Value = std::variant<std::int32_t, std::wstring, Color, std::span<const std::uint8_t>>;

// ToColorRef()
// Returns 0xRRGGBB as GDI's COLORREF.
[[nodiscard]] inline COLORREF ToColorRef(std::uint32_t rgb) {
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The window property (SetPropW) by which a window says that it must not be dragged.
inline constexpr const wchar_t kImmovableProperty[] = L"SkinKit.Immovable";

// Control: what every control of the kit is.
class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // Properties()
  // Returns the control's whole property list, the eight common ones first.
  [[nodiscard]] virtual std::span<const Property> Properties() const = 0;

  // PropertyNumber()
  // Returns the number of the property called `name`, or -1.
  [[nodiscard]] int PropertyNumber(std::string_view name) const;

  // SetProperty()
  // Writes property `number` with `value`. Returns false, and changes nothing, when the number is
  // out of range or the value's type does not fit the property.
  bool SetProperty(int number, const Value& value);

  // The control's own window (null for WindowEx), its place in its window's client area.
  [[nodiscard]] HWND handle() const { return handle_; }
  [[nodiscard]] RECT rect() const { return rect_; }

  // WindowProc()
  // The window procedure of the kit's control class; hands messages to HandleMessage().
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  explicit Control(HWND window);

  // Creates the control's own window of class `className` (registered by Initialise()).
  void CreateHandle(const wchar_t* className);

  // Writes one of the kind's own properties; the value's type has been checked.
  virtual void SetOwnProperty(int number, const Value& value) = 0;

  // Shows or hides the control for the visible property; a control may refuse.
  virtual void ApplyVisible(bool visible);

  // The control's window procedure, for its own window.
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_;  // the window the control is placed on
  HWND handle_ = nullptr;
  RECT rect_{0, 0, 0, 0};
  bool hovered_ = false;
  bool pressed_ = false;

 private:
  void Place();

  std::wstring tag_;
};

// LabelEx: a label that draws its text in its own font and colour, on its window's background
// or a colour of its own.
class LabelEx : public Control, public LabelExProperty {
 public:
  explicit LabelEx(HWND window);
  ~LabelEx() override;

  [[nodiscard]] std::span<const Property> Properties() const override;
  [[nodiscard]] const std::wstring& text() const { return text_; }

 protected:
  void SetOwnProperty(int number, const Value& value) override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::wstring text_;
  HFONT font_ = nullptr;
  std::uint32_t textColor_ = 0x1F2D3D;
  Color backColor_;
  int alignment_ = 0;
  bool wordWrap_ = true;
};

// ButtonEx: a push button drawn by the kit, flat with rounded corners, that lightens under the
// mouse and darkens while pressed.
class ButtonEx : public Control, public ButtonExProperty {
 public:
  explicit ButtonEx(HWND window);
  ~ButtonEx() override;

  [[nodiscard]] std::span<const Property> Properties() const override;
  [[nodiscard]] const std::wstring& caption() const { return caption_; }

 protected:
  void SetOwnProperty(int number, const Value& value) override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::wstring caption_;
  HFONT font_ = nullptr;
  std::uint32_t textColor_ = 0xFFFFFF;
  std::uint32_t buttonColor_ = 0x2F6FD1;
  Color hoverColor_;
  Color pressedColor_;
  int radius_ = 4;
};

// WindowEx: the window-frame control. Placed on a window, it turns the window's native frame off
// (the window keeps its outer size) and draws a skinned one in the client area: the title bar,
// the title text, the icon, the minimise and close buttons and a border. Dragging the title bar
// moves the window; the buttons minimise it and close it (WM_CLOSE). The control itself has no
// window. It draws from the window skin (property 11) and the control-button skin (property 12);
// whatever a package does not give, the kit draws in its own plain style. The icon (property
// 32) is an ICO file, drawn in the title bar and, unless property 42 says otherwise, made the
// window's icon. A window that carries kImmovableProperty cannot be dragged.
class WindowEx : public Control, public WindowExProperty {
 public:
  explicit WindowEx(HWND window);
  ~WindowEx() override;

  [[nodiscard]] std::span<const Property> Properties() const override;

  // The bytes last written to a byte-buffer property (a view of the writer's bytes).
  [[nodiscard]] std::span<const std::uint8_t> bytes(int number) const;

  // The control-button area of the close and minimise buttons, in client coordinates; empty
  // when the button is not shown.
  [[nodiscard]] RECT closeButtonRect() const;
  [[nodiscard]] RECT minimiseButtonRect() const;

  // The title bar's height.
  [[nodiscard]] int titleHeight() const;

  // Paint()
  // Draws the window's client area (background and frame) into `dc`.
  void Paint(HDC dc) const;

  struct Picture;  // a decoded skin picture

 protected:
  void SetOwnProperty(int number, const Value& value) override;
  void ApplyVisible(bool visible) override;

 private:
  enum class Button { kNone, kMinimise, kClose };

  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR data);
  LRESULT FrameMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled);
  [[nodiscard]] int Int(int number) const;
  [[nodiscard]] Color ColorOf(int number) const;
  [[nodiscard]] bool MayDrag() const;
  [[nodiscard]] RECT ButtonRect(Button which) const;
  [[nodiscard]] Button ButtonAt(POINT at) const;
  void SetHovered(Button which);
  void LoadSkins();
  void LoadIconFile();
  void ApplyToWindow();
  void DrawButton(HDC dc, Button which, const RECT& box, const Picture* picture) const;

  std::array<Value, kPropertyCount> values_;
  SkinLook look_;
  std::unique_ptr<Picture> title_;
  std::unique_ptr<Picture> minimise_;
  std::unique_ptr<Picture> close_;
  HICON icon_ = nullptr;
  HFONT titleFont_ = nullptr;
  Button hoveredButton_ = Button::kNone;
  Button pressedButton_ = Button::kNone;
  bool subclassed_ = false;
  bool tracking_ = false;
};

// CreateControl()
// Creates a control of the kind called `kind` ("LabelEx", "ButtonEx", "WindowEx") on `window`,
// with its default settings. Returns null for a kind the kit does not have.
[[nodiscard]] std::unique_ptr<Control> CreateControl(std::string_view kind, HWND window);

// CreateFontFromSetting()
// Returns a new font that a font setting describes; the caller deletes it (DeleteObject).
[[nodiscard]] HFONT CreateFontFromSetting(const std::wstring& setting);

}  // namespace skinkit

#endif  // PLATFORM_SKINKIT_SKINKIT_WIN_H_
