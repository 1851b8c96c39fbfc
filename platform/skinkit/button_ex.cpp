// File: platform/skinkit/button_ex.cpp
//
// ButtonEx (button_ex.h).

#include "platform/skinkit/button_ex.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace skinkit {
// WA_Hover makes Qt send paint events as the mouse enters or leaves, alongside the enterEvent and
// leaveEvent overrides that flip hovered_.
ButtonEx::ButtonEx(QWidget* parent) : Control(parent) { setAttribute(Qt::WA_Hover); }

std::span<const Property> ButtonEx::Properties() const { return List(); }

// Reached from Control::SetProperty only after ValueFits has matched the value to the property, so
// each std::get finds the alternative it asks for. Every call ends in update(), whatever the
// number.
void ButtonEx::SetOwnProperty(int number, const Value& value) {
  switch (number) {
    case kCaption:
      caption_ = std::get<QString>(value);
      break;
    case kFont:
      setFont(ParseFont(std::get<QString>(value)));
      break;
    case kTextColor:
      textColor_ = std::get<QColor>(value);
      break;
    case kButtonColor:
      buttonColor_ = std::get<QColor>(value);
      break;
    case kHoverColor:
      hoverColor_ = std::get<QColor>(value);
      break;
    case kPressedColor:
      pressedColor_ = std::get<QColor>(value);
      break;
    case kRadius:
      // A negative radius is stored as 0, which gives square corners.
      radius_ = std::max(0, std::get<std::int32_t>(value));
      break;
  }
  update();
}

void ButtonEx::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor face = buttonColor_;
  if (!isEnabled()) {
    face = QColor(0xB8, 0xC4, 0xD6);
  } else if (pressed_ && hovered_) {
    face = pressedColor_.isValid() ? pressedColor_ : buttonColor_.darker(125);
  } else if (hovered_) {
    face = hoverColor_.isValid() ? hoverColor_ : buttonColor_.lighter(115);
  }
  // Insetting by half a pixel keeps the 1-pixel border, whose stroke is centred on the path,
  // wholly inside the widget instead of half clipped.
  QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(box, radius_, radius_);
  painter.fillPath(path, face);
  painter.setPen(QPen(face.darker(118), 1));
  painter.drawPath(path);
  painter.setFont(font());
  painter.setPen(textColor_);
  painter.drawText(rect().translated(0, pressed_ && hovered_ ? 1 : 0), Qt::AlignCenter, caption_);
}

void ButtonEx::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void ButtonEx::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

void ButtonEx::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pressed_ = true;
    update();
  }
}

void ButtonEx::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pressed_ = false;
    update();
  }
}

}  // namespace skinkit
