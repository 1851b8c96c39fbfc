// File: platform/skinkit/button_ex.h
//
// ButtonEx: a push button drawn by the kit, flat with rounded corners, that lightens under the
// mouse and darkens while pressed.

#ifndef PLATFORM_SKINKIT_BUTTON_EX_H_
#define PLATFORM_SKINKIT_BUTTON_EX_H_

#include "platform/skinkit/skinkit.h"

namespace skinkit {

class ButtonEx : public Control, public ButtonExProperty {
  Q_OBJECT

 public:
  explicit ButtonEx(QWidget* parent);

  [[nodiscard]] std::span<const Property> Properties() const override;
  [[nodiscard]] const QString& caption() const { return caption_; }

 protected:
  void SetOwnProperty(int number, const Value& value) override;
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString caption_;
  QColor textColor_{Qt::white};
  QColor buttonColor_{0x2F, 0x6F, 0xD1};
  QColor hoverColor_;
  QColor pressedColor_;
  int radius_ = 4;
  bool hovered_ = false;
  bool pressed_ = false;
};

}  // namespace skinkit

#endif  // PLATFORM_SKINKIT_BUTTON_EX_H_
