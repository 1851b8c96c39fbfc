// File: platform/skinkit/label_ex.cpp
//
// LabelEx (label_ex.h).

#include "platform/skinkit/label_ex.h"

#include <QPainter>

namespace skinkit {
// Unlike the Windows version, no window is created here; the QWidget base is the control.
LabelEx::LabelEx(QWidget* parent) : Control(parent) {}

std::span<const Property> LabelEx::Properties() const { return List(); }

// Reached only after ValueFits has checked the value against the property, so each std::get
// matches. Every call ends in a repaint.
void LabelEx::SetOwnProperty(int number, const Value& value) {
  switch (number) {
    case kText:
      text_ = std::get<QString>(value);
      break;
    case kFont:
      setFont(ParseFont(std::get<QString>(value)));
      break;
    case kTextColor:
      textColor_ = std::get<QColor>(value);
      break;
    case kBackColor:
      backColor_ = std::get<QColor>(value);
      break;
    case kAlignment:
      alignment_ = std::get<std::int32_t>(value);
      break;
    case kWordWrap:
      wordWrap_ = std::get<std::int32_t>(value) != 0;
      break;
  }
  update();
}

void LabelEx::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // An invalid (unset) background colour leaves the widget's own background showing through.
  if (backColor_.isValid()) painter.fillRect(rect(), backColor_);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font());
  QColor colour = textColor_;
  // Disabled text is the same colour drawn at alpha 120, so it fades into what lies behind.
  if (!isEnabled()) colour.setAlpha(120);
  painter.setPen(colour);
  int flags = Qt::AlignVCenter | (wordWrap_ ? Qt::TextWordWrap : 0);
  // Alignment 1 centres and 2 aligns right; any other value, negatives included, aligns left.
  // Vertical centring always applies.
  flags |= alignment_ == 1 ? Qt::AlignHCenter : alignment_ == 2 ? Qt::AlignRight : Qt::AlignLeft;
  painter.drawText(rect(), flags, text_);
}

}  // namespace skinkit
