// File: platform/skinkit/window_ex.cpp
//
// WindowEx (window_ex.h) and the frame it draws: a widget laid over the whole window, cut by a
// mask to the title bar and the border, so that the window's other controls stay reachable.

#include "platform/skinkit/window_ex.h"

#include <QBuffer>
#include <QEnterEvent>
#include <QIcon>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>
#include <string>

#include "platform/skinkit/skin_package.h"

namespace skinkit {
namespace {

// The kit's own look where a skin gives none.
const QColor kPlainTitleBar(0x2F, 0x6F, 0xD1);
constexpr int kPlainButtonWidth = 40;
constexpr int kTitleGap = 8;  // between the icon and the title, and the title and the buttons

// Sets the alpha byte to fully opaque, so a skin colour given as 0xRRGGBB, whose top byte is zero,
// is not drawn transparent; any top byte the value already had is overwritten.
QColor Rgb(std::uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb) | 0xFF000000u); }

// Decodes `bytes` as a picture of format `format` ("PNG", "ICO") and nothing else; nothing when
// they are not one. The reader does not probe for other formats: when it may, Qt loads every
// image-format plugin on the first picture to ask each whether it reads the data.
std::optional<QPixmap> DecodePicture(std::span<const std::uint8_t> bytes,
                                     const char* format = "PNG") {
  // An empty buffer, or one larger than INT32_MAX, gives nothing and never reaches the reader.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
  // fromRawData wraps the caller's bytes without copying them, so the span only has to stay valid
  // until read() returns within this call.
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  QImageReader reader(&buffer, format);
  reader.setAutoDetectImageFormat(false);
  // A failed read yields a null image and so a null pixmap, which the next line turns into
  // nothing.
  QPixmap pixmap = QPixmap::fromImage(reader.read());
  if (pixmap.isNull()) return std::nullopt;
  return pixmap;
}

}  // namespace

// FrameOverlay: the drawn frame, over the whole window, masked to the title bar and border.
class FrameOverlay : public QWidget {
 public:
  // Parented to the window rather than to the control, because the control is hidden and children
  // of a hidden widget are not shown. Mouse tracking delivers move events with no button held,
  // which hover needs.
  FrameOverlay(WindowEx* control, QWidget* window) : QWidget(window), control_(control) {
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
  }

  // Must run after any change to the window size, title height or border width, since the mask is
  // rebuilt only here.
  void Relayout() {
    QWidget* w = parentWidget();
    setGeometry(0, 0, w->width(), w->height());
    const int border = std::max(0, control_->Int(WindowEx::kBorderWidth));
    // The mask is the title strip plus a ring of border width. For an 800×600 window with title
    // height 30 and border 2, that is rows 0..29 across the top plus the 2-pixel edge left by
    // QRect(2,2,796,596); clicks anywhere else reach the window's own controls.
    QRegion region(0, 0, width(), TitleHeight());
    if (border > 0) {
      region += QRegion(rect()) - QRegion(rect().adjusted(border, border, -border, -border));
    }
    setMask(region);
    // Keeps the overlay above children the window gained after it was created.
    raise();
    update();
  }

  // The control's own height wins when positive; otherwise the skin's, which is 30 when the skin
  // gives no other.
  [[nodiscard]] int TitleHeight() const {
    const int own = control_->Int(WindowEx::kTitleHeight);
    return own > 0 ? own : control_->look_.titleHeight;
  }

  enum class Button { kNone, kMinimise, kClose };

  // Buttons are laid out right to left from width() - right: close first, then minimise left of it
  // after the spacing. With width 800, right 0, spacing 2 and 30×20 strip states, close is
  // (770,top,30,20) and minimise (738,top,30,20). A hidden button gives a null QRect; with close
  // hidden, minimise takes the right edge.
  [[nodiscard]] QRect ButtonRect(Button which) const {
    const WindowEx& c = *control_;
    const bool showClose = c.Int(WindowEx::kCloseButton) != 0;
    const bool showMin = c.Int(WindowEx::kMinButton) != 0;
    const int right =
        c.Int(WindowEx::kButtonRight) > 0 ? c.Int(WindowEx::kButtonRight) : c.look_.buttonsRight;
    const int top = c.Int(WindowEx::kButtonTop);
    const int spacing = std::max(0, c.Int(WindowEx::kButtonSpacing));
    // Width comes from kButtonWidth when positive, else one state of the skin strip, else 40;
    // height from the strip, else the title height.
    auto size = [&](const std::optional<WindowEx::Picture>& picture) {
      const int w = c.Int(WindowEx::kButtonWidth) > 0 ? c.Int(WindowEx::kButtonWidth)
                    : picture                         ? picture->stateWidth
                                                      : kPlainButtonWidth;
      const int h = picture ? picture->pixmap.height() : TitleHeight();
      return QSize(w, h);
    };
    int edge = width() - right;
    QRect close;
    if (showClose) {
      const QSize s = size(c.look_.close);
      close = QRect(edge - s.width(), top, s.width(), s.height());
      edge = close.left() - spacing;
    }
    // close is still the null QRect when that button is hidden.
    if (which == Button::kClose) return close;
    if (!showMin) return QRect();
    const QSize s = size(c.look_.minimise);
    return QRect(edge - s.width(), top, s.width(), s.height());
  }

 protected:
  // Layers go bar, icon, title, buttons, border, each over the last; only the masked region
  // reaches the screen.
  void paintEvent(QPaintEvent*) override {
    const WindowEx& c = *control_;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int th = TitleHeight();
    const QRect bar(0, 0, width(), th);

    if (c.look_.title) {
      DrawSliced(&p, bar, c.look_.title->pixmap, c.look_.sliceLeft, c.look_.sliceRight);
    } else {
      const QColor own = c.Color(WindowEx::kTitleBarColor);
      p.fillRect(bar, own.isValid() ? own : kPlainTitleBar);
    }

    const int iconSize =
        c.Int(WindowEx::kIconSize) > 0 ? c.Int(WindowEx::kIconSize) : c.look_.iconSize;
    const int iconLeft =
        c.Int(WindowEx::kIconLeft) > 0 ? c.Int(WindowEx::kIconLeft) : c.look_.iconLeft;
    const bool drawIcon = c.Int(WindowEx::kShowIcon) != 0 && !c.icon_.isNull();
    if (drawIcon) {
      // The icon is centred in the bar and then shifted by kIconTop: with title height 30 and icon
      // size 18 it starts at y 6 + kIconTop.
      const QRect box(iconLeft, (th - iconSize) / 2 + c.Int(WindowEx::kIconTop), iconSize,
                      iconSize);
      p.drawPixmap(box, c.icon_);
    }

    const QRect minRect = ButtonRect(Button::kMinimise);
    const QRect closeRect = ButtonRect(Button::kClose);
    if (c.Int(WindowEx::kTitleVisible) != 0) {
      // Falls back from the control's value to the skin's, then to just right of a drawn icon,
      // then to the gap alone: an icon at 8 of size 18 puts the title at 34.
      int left = c.Int(WindowEx::kTitleLeft) > 0 ? c.Int(WindowEx::kTitleLeft)
                 : c.look_.titleLeft > 0         ? c.look_.titleLeft
                 : drawIcon                      ? iconLeft + iconSize + kTitleGap
                                                 : kTitleGap;
      // The text stops a gap before the window edge or before the leftmost shown button; with
      // minimise at x 738 the limit is 730.
      int right = width() - kTitleGap;
      for (const QRect& r : {minRect, closeRect}) {
        if (!r.isNull()) right = std::min(right, r.left() - kTitleGap);
      }
      // An empty kTitleText shows the window title, which is why a title change on the window
      // triggers a repaint.
      QString title = std::get<QString>(c.values_[WindowEx::kTitleText]);
      if (title.isEmpty()) title = parentWidget()->windowTitle();
      const QString titleFont = std::get<QString>(c.values_[WindowEx::kTitleFont]);
      QFont font = titleFont.isEmpty() ? QWidget::font() : ParseFont(titleFont);
      if (c.Int(WindowEx::kTitleBold) != 0) font.setBold(true);
      p.setFont(font);
      const QRect box(left, c.Int(WindowEx::kTitleTop), std::max(0, right - left), th);
      title = p.fontMetrics().elidedText(title, Qt::ElideRight, box.width());
      // Only the value 1 centres; every other value aligns left.
      const int align = Qt::AlignVCenter |
                        (c.Int(WindowEx::kTitleAlignment) == 1 ? Qt::AlignHCenter : Qt::AlignLeft);
      // The shadow goes first, one pixel right and down, so the title drawn next sits on top of
      // it.
      if (c.Int(WindowEx::kTextShadow) != 0) {
        const QColor shadow = c.Color(WindowEx::kTextShadowColor);
        p.setPen(shadow.isValid() ? shadow : QColor(0, 0, 0, 90));
        p.drawText(box.translated(1, 1), align, title);
      }
      const QColor own = c.Color(WindowEx::kTitleColor);
      p.setPen(own.isValid() ? own : c.look_.titleColor);
      p.drawText(box, align, title);
    }

    DrawButton(&p, Button::kMinimise, minRect, c.look_.minimise);
    DrawButton(&p, Button::kClose, closeRect, c.look_.close);

    // The border is painted last and covers the edges of the bar and buttons; corners are filled
    // twice.
    const int border = std::max(0, c.Int(WindowEx::kBorderWidth));
    if (border > 0) {
      const QColor own = c.Color(WindowEx::kBorderColor);
      const QColor colour = own.isValid() ? own : c.look_.frameColor;
      const QRect r = rect();
      p.fillRect(QRect(0, 0, r.width(), border), colour);
      p.fillRect(QRect(0, r.height() - border, r.width(), border), colour);
      p.fillRect(QRect(0, 0, border, r.height()), colour);
      p.fillRect(QRect(r.width() - border, 0, border, r.height()), colour);
    }
  }

  // During a manual drag the window follows the cursor at the offset taken on press, and hover is
  // not updated.
  void mouseMoveEvent(QMouseEvent* event) override {
    if (dragging_) {
      parentWidget()->move(event->globalPosition().toPoint() - dragOffset_);
      return;
    }
    SetHovered(ButtonAt(event->position().toPoint()));
  }

  void leaveEvent(QEvent*) override { SetHovered(Button::kNone); }

  // A press on a button only marks it and repaints; the button acts on release.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    pressed_ = ButtonAt(at);
    if (pressed_ != Button::kNone) {
      update();
      return;
    }
    // A title-bar press first asks the window system to run the move; when there is no native
    // window or it refuses, the overlay drags by hand, keeping the offset from the window position
    // to the cursor.
    if (at.y() < TitleHeight() && control_->MayDrag()) {
      QWindow* handle = parentWidget()->windowHandle();
      if (handle != nullptr && handle->startSystemMove()) return;
      dragging_ = true;
      dragOffset_ = event->globalPosition().toPoint() - parentWidget()->pos();
    }
  }

  // Any left release ends a manual drag. A button acts only when released over the same button it
  // was pressed on, so sliding off before release cancels.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = false;
    const Button pressed = pressed_;
    pressed_ = Button::kNone;
    update();
    if (pressed == Button::kNone || ButtonAt(event->position().toPoint()) != pressed) return;
    if (pressed == Button::kClose) {
      parentWidget()->close();
    } else {
      // Clearing hover means the button is drawn unhovered when the window comes back.
      hovered_ = Button::kNone;
      parentWidget()->showMinimized();
    }
  }

 private:
  // The left and right columns are drawn unscaled and the middle is stretched. With a 100-pixel
  // picture, slices of 10 and a target 800 wide, columns 10..89 fill 780 pixels. The clamps keep
  // the two slices within the picture: width 100, left 80 and right 40 become 80 and 20.
  static void DrawSliced(QPainter* p, const QRect& target, const QPixmap& picture, int left,
                         int right) {
    const int pw = picture.width();
    const int ph = picture.height();
    left = std::clamp(left, 0, pw);
    right = std::clamp(right, 0, pw - left);
    // A target narrower than both slices together gets the whole picture stretched instead.
    if (target.width() < left + right) {
      p->drawPixmap(target, picture);
      return;
    }
    const int h = target.height();
    p->drawPixmap(QRect(target.left(), target.top(), left, h), picture, QRect(0, 0, left, ph));
    p->drawPixmap(QRect(target.left() + left, target.top(), target.width() - left - right, h),
                  picture, QRect(left, 0, pw - left - right, ph));
    p->drawPixmap(QRect(target.right() + 1 - right, target.top(), right, h), picture,
                  QRect(pw - right, 0, right, ph));
  }

  void DrawButton(QPainter* p, Button which, const QRect& box,
                  const std::optional<WindowEx::Picture>& picture) {
    if (box.isNull()) return;
    // The pressed look shows only while the pointer is still over the pressed button.
    const bool down = pressed_ == which && hovered_ == which;
    // States 0, 1 and 2 (normal, hover, pressed) index a strip whose three states sit side by
    // side: with a state width of 30, pressed reads source x 60.
    const int state = down ? 2 : hovered_ == which ? 1 : 0;
    if (picture) {
      const int sw = picture->stateWidth;
      p->drawPixmap(box, picture->pixmap, QRect(state * sw, 0, sw, picture->pixmap.height()));
      return;
    }
    const WindowEx& c = *control_;
    // A plain button in its normal state gets no fill, so the title bar shows through behind the
    // glyph.
    if (state != 0) {
      QColor face;
      if (state == 2) {
        face = c.Color(WindowEx::kButtonPressedColor);
        if (!face.isValid())
          face = which == Button::kClose ? QColor(0xB1, 0x0C, 0x1C) : QColor(0, 0, 0, 60);
      } else {
        face = which == Button::kClose ? c.Color(WindowEx::kCloseHoverColor)
                                       : c.Color(WindowEx::kButtonHoverColor);
        if (!face.isValid())
          face = which == Button::kClose ? QColor(0xE8, 0x11, 0x23) : QColor(255, 255, 255, 50);
      }
      p->fillRect(box, face);
    }
    // The glyph, centred in the box, is a 10×10 cross for close and a 12-pixel bar for minimise.
    p->setPen(QPen(Qt::white, 1.5));
    const QPointF m = QRectF(box).center();
    if (which == Button::kClose) {
      p->drawLine(m + QPointF(-5, -5), m + QPointF(5, 5));
      p->drawLine(m + QPointF(-5, 5), m + QPointF(5, -5));
    } else {
      p->drawLine(m + QPointF(-6, 0.5), m + QPointF(6, 0.5));
    }
  }

  // Close is tested first, so it wins where the two boxes overlap.
  [[nodiscard]] Button ButtonAt(const QPoint& at) const {
    if (ButtonRect(Button::kClose).contains(at)) return Button::kClose;
    if (ButtonRect(Button::kMinimise).contains(at)) return Button::kMinimise;
    return Button::kNone;
  }

  // Repaints only on a change, not on every mouse move.
  void SetHovered(Button which) {
    if (hovered_ == which) return;
    hovered_ = which;
    update();
  }

  // The control this overlay draws for; not owned.
  WindowEx* control_;
  Button hovered_ = Button::kNone;
  Button pressed_ = Button::kNone;
  // Set only for a manual drag, never when the window system runs the move.
  bool dragging_ = false;
  QPoint dragOffset_;
};

// values_ must hold the defaults and overlay_ must exist before ApplyToWindow, which reads both
// and calls Relayout.
WindowEx::WindowEx(QWidget* parent) : Control(parent) {
  values_ = WindowExDefaults<Value>();
  setVisible(false);  // a placeholder; the frame is drawn by the overlay
  overlay_ = new FrameOverlay(this, parent);
  // Off with the native frame. Qt puts a frame back on a window that asks for a customised
  // title bar with buttons, so the customisation flag goes; the button hints stay as the
  // window's own settings.
  parent->setWindowFlags((parent->windowFlags() & ~Qt::CustomizeWindowHint) |
                         Qt::FramelessWindowHint);
  // The filter lets the frame follow the window's resizes, shows, new children and title changes,
  // and handle drag-by-client presses.
  parent->installEventFilter(this);
  ApplyToWindow();
}

WindowEx::~WindowEx() {
  // Removing the filter stops the window calling into a destroyed control; a control with no
  // parent widget skips this.
  if (parentWidget() != nullptr) parentWidget()->removeEventFilter(this);
}

std::span<const Property> WindowEx::Properties() const { return List(); }

// A number out of range, or a property holding no byte view, gives an empty span.
std::span<const std::uint8_t> WindowEx::bytes(int number) const {
  if (number < 0 || number >= kPropertyCount) return {};
  const auto* view = std::get_if<std::span<const std::uint8_t>>(&values_[number]);
  return view != nullptr ? *view : std::span<const std::uint8_t>();
}

QRect WindowEx::closeButtonRect() const {
  return overlay_->ButtonRect(FrameOverlay::Button::kClose);
}

QRect WindowEx::minimiseButtonRect() const {
  return overlay_->ButtonRect(FrameOverlay::Button::kMinimise);
}

// No range check; std::get throws std::bad_variant_access when the property holds a value of
// another kind.
int WindowEx::Int(int number) const { return std::get<std::int32_t>(values_[number]); }

QColor WindowEx::Color(int number) const { return std::get<QColor>(values_[number]); }

// A window without a "movable" property counts as movable; kDraggable 0 forbids dragging either
// way.
bool WindowEx::MayDrag() const {
  const QVariant movable = parentWidget()->property("movable");
  return Int(kDraggable) != 0 && (!movable.isValid() || movable.toBool());
}

// Decoded state is rebuilt before ApplyToWindow, so the relayout already sees a new skin's title
// height.
void WindowEx::SetOwnProperty(int number, const Value& value) {
  values_[number] = value;
  if (number == kSkinData || number == kControlButtonSkin) {
    LoadSkins();
  } else if (number == kIcon) {
    LoadIcon();
  }
  ApplyToWindow();
}

// Empty, so the control stays hidden whatever visibility is asked for.
void WindowEx::ApplyVisible(bool) {}

void WindowEx::LoadSkins() {
  const SkinLook skin = ReadSkinLook(bytes(kSkinData), bytes(kControlButtonSkin));
  // Starting from a default Look keeps a picture from an earlier skin from surviving when the new
  // skin lacks one.
  look_ = Look();
  look_.titleHeight = skin.titleHeight;
  if (auto title = DecodePicture(skin.titlePicture)) {
    look_.title = Picture{*title, title->width()};
    look_.sliceLeft = skin.sliceLeft;
    look_.sliceRight = skin.sliceRight;
  }
  look_.titleColor = Rgb(skin.titleColor);
  look_.titleLeft = skin.titleLeft;
  look_.iconLeft = skin.iconLeft;
  look_.iconSize = skin.iconSize;
  look_.frameColor = Rgb(skin.frameColor);
  look_.buttonsRight = skin.buttonsRight;
  // A button strip holds three states side by side, so it needs at least 3 pixels of width: a
  // 90-pixel strip gives states 30 wide. A narrower strip is dropped and the plain button is
  // drawn.
  if (auto strip = DecodePicture(skin.minimisePicture); strip && strip->width() >= 3) {
    look_.minimise = Picture{*strip, strip->width() / 3};
  }
  if (auto strip = DecodePicture(skin.closePicture); strip && strip->width() >= 3) {
    look_.close = Picture{*strip, strip->width() / 3};
  }
}

// The bytes are decoded only as ICO; a failure leaves a null pixmap, which hides the title-bar
// icon and skips the window icon.
void WindowEx::LoadIcon() { icon_ = DecodePicture(bytes(kIcon), "ICO").value_or(QPixmap()); }

void WindowEx::ApplyToWindow() {
  QWidget* window = parentWidget();
  const int opacity = Int(kOpacity);
  // Values 1..255 scale to 1/255..1, so 128 gives about 0.50; 0 and anything out of range give
  // full opacity.
  window->setWindowOpacity(opacity >= 1 && opacity <= 255 ? opacity / 255.0 : 1.0);
  const QColor client = Color(kClientColor);
  // An invalid colour leaves the palette untouched; it does not undo a colour set earlier.
  if (client.isValid()) {
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, client);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
  }
  if (Int(kTaskbarIcon) != 0 && !icon_.isNull()) window->setWindowIcon(QIcon(icon_));
  overlay_->Relayout();
}

bool WindowEx::eventFilter(QObject* watched, QEvent* event) {
  // Only events for the window itself are handled; its children's events pass untouched.
  if (watched != parentWidget()) return false;
  switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
      overlay_->Relayout();
      break;
    case QEvent::ChildAdded:
      // Keeps the overlay above a child added later, which would otherwise be stacked over the
      // frame.
      overlay_->raise();
      break;
    case QEvent::WindowTitleChange:
      overlay_->update();
      break;
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // With kDragByClient, a left press on the window's own area starts a move, by the window
      // system if it can, else by hand. The press is consumed either way.
      if (mouse->button() == Qt::LeftButton && Int(kDragByClient) != 0 && MayDrag()) {
        QWindow* handle = parentWidget()->windowHandle();
        if (handle == nullptr || !handle->startSystemMove()) {
          clientDragging_ = true;
          clientDragOffset_ = mouse->globalPosition().toPoint() - parentWidget()->pos();
        }
        return true;
      }
      break;
    }
    case QEvent::MouseMove:
      // Moves and releases are taken only during a manual client drag; otherwise they pass on.
      if (clientDragging_) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        parentWidget()->move(mouse->globalPosition().toPoint() - clientDragOffset_);
        return true;
      }
      break;
    case QEvent::MouseButtonRelease:
      if (clientDragging_) {
        clientDragging_ = false;
        return true;
      }
      break;
    default:
      break;
  }
  return false;
}

}  // namespace skinkit
