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

class WindowEx : public Control, public WindowExProperty {
  Q_OBJECT

 public:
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
