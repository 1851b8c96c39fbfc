// File: platform/skinkit/label_ex.h
//
// LabelEx: a label that draws its text in its own font and colour, on a clear or coloured
// background.

#ifndef PLATFORM_SKINKIT_LABEL_EX_H_
#define PLATFORM_SKINKIT_LABEL_EX_H_

#include "platform/skinkit/skinkit.h"

namespace skinkit {

class LabelEx : public Control, public LabelExProperty {
  Q_OBJECT

 public:
  explicit LabelEx(QWidget* parent);

  [[nodiscard]] std::span<const Property> Properties() const override;
  [[nodiscard]] const QString& text() const { return text_; }

 protected:
  void SetOwnProperty(int number, const Value& value) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QColor textColor_{0x1F, 0x2D, 0x3D};
  QColor backColor_;
  int alignment_ = 0;
  bool wordWrap_ = true;
};

}  // namespace skinkit

#endif  // PLATFORM_SKINKIT_LABEL_EX_H_
