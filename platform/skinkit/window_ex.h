// File: platform/skinkit/window_ex.h
//
// WindowEx: the window-frame control. Placed on a window, it turns the window's native frame off
// and draws a skinned one in its place: the title bar, the title text, the icon, the minimise and
// close buttons and a border. Dragging the title bar moves the window; the buttons minimise and
// close it. The control itself is a design-time placeholder and stays hidden at run time.
//
// It draws from two skin packages (skin_package.h): the window skin (property 11) and the
// control-button skin (property 12); whatever a package does not give, the kit draws in its own
// plain style. The icon (property 32) is an ICO file; it is drawn in the title bar and, unless
// property 42 says otherwise, becomes the window's icon. The control keeps views of the bytes
// written to it, not copies: the writer keeps them valid while the control lives. A window
// whose dynamic property "movable" is false cannot be dragged.

#ifndef PLATFORM_SKINKIT_WINDOW_EX_H_
#define PLATFORM_SKINKIT_WINDOW_EX_H_

#include <QImage>
#include <QPixmap>
#include <array>
#include <optional>

#include "platform/skinkit/skinkit.h"

namespace skinkit {

class FrameOverlay;

class WindowEx : public Control {
  Q_OBJECT

 public:
  // Own properties, after the eight common ones. Colours left invalid, and sizes and places
  // left 0, take the skin's value (or the kit's own when the skin has none).
  enum : int {
    kTitleColor = 8,           // colour of the title text
    kBorderColor = 9,          // colour of the border
    kTitleBarColor = 10,       // title bar colour when the skin has no title picture
    kSkinData = 11,            // the window skin, a skin package
    kControlButtonSkin = 12,   // the control-button skin, a skin package
    kTitleFont = 13,           // font setting of the title text
    kTitleAlignment = 14,      // 0 left, 1 centred
    kTitleHeight = 15,         // height of the title bar
    kShowIcon = 16,            // 1 draws the icon in the title bar
    kIconSize = 17,            // size of the drawn icon
    kIconLeft = 18,            // left edge of the drawn icon
    kMinButton = 19,           // 1 shows the minimise button
    kCloseButton = 20,         // 1 shows the close button
    kButtonWidth = 21,         // width of a control button
    kButtonSpacing = 22,       // gap between control buttons
    kButtonTop = 23,           // top edge of the control buttons
    kButtonRight = 24,         // gap between the rightmost button and the window's right edge
    kDraggable = 25,           // 1 lets the title bar move the window
    kDragByClient = 26,        // 1 lets the window's empty client area move it too
    kTextShadow = 27,          // 1 draws a shadow under the title text
    kTextShadowColor = 28,     // colour of that shadow
    kTitleLeft = 29,           // left edge of the title text
    kTitleTop = 30,            // vertical offset of the title text from the bar's middle
    kBorderWidth = 31,         // width of the border, 0 for none
    kIcon = 32,                // the icon, an ICO file
    kTitleText = 33,           // the title text; empty shows the window's caption
    kButtonHoverColor = 34,    // face of a plain-style button under the mouse
    kButtonPressedColor = 35,  // face of a plain-style button while pressed
    kCloseHoverColor = 36,     // face of the plain-style close button under the mouse
    kClientColor = 37,         // the window's background colour; invalid keeps the window's
    kOpacity = 38,             // the window's opacity, 1 to 255; 0 leaves it opaque
    kTitleVisible = 39,        // 1 draws the title text
    kIconTop = 40,             // vertical offset of the icon from the bar's middle
    kTitleBold = 41,           // 1 draws the title text in bold
    kTaskbarIcon = 42,         // 1 makes the icon the window's icon too
    kPropertyCount = 43,
  };

  explicit WindowEx(QWidget* parent);
  ~WindowEx() override;

  [[nodiscard]] std::span<const Property> Properties() const override;

  // The bytes last written to a byte-buffer property (a view of the writer's bytes).
  [[nodiscard]] std::span<const std::uint8_t> bytes(int number) const;

  // The control-button area of the close and minimise buttons, in window coordinates; empty
  // when the button is not shown.
  [[nodiscard]] QRect closeButtonRect() const;
  [[nodiscard]] QRect minimiseButtonRect() const;

 protected:
  void SetOwnProperty(int number, const Value& value) override;
  void ApplyVisible(bool visible) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class FrameOverlay;

  // A skin picture and, for buttons, the width of one state.
  struct Picture {
    QPixmap pixmap;
    int stateWidth = 0;
  };
  struct Look {  // what the two skin packages give
    int titleHeight = 30;
    std::optional<Picture> title;
    int sliceLeft = 0;
    int sliceRight = 0;
    QColor titleColor{Qt::white};
    int titleLeft = 0;
    int iconLeft = 8;
    int iconSize = 18;
    QColor frameColor{0x1A, 0x4A, 0x99};
    QColor clientColor;
    std::optional<Picture> minimise;
    std::optional<Picture> close;
    int buttonsRight = 0;
  };

  [[nodiscard]] int Int(int number) const;
  [[nodiscard]] QColor Color(int number) const;
  [[nodiscard]] bool MayDrag() const;
  void LoadSkins();
  void LoadIcon();
  void ApplyToWindow();

  std::array<Value, kPropertyCount> values_;
  Look look_;
  QPixmap icon_;
  FrameOverlay* overlay_ = nullptr;
  QPoint clientDragOffset_;
  bool clientDragging_ = false;
};

}  // namespace skinkit

#endif  // PLATFORM_SKINKIT_WINDOW_EX_H_
