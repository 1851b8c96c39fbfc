// File: platform/skinkit/label_ex.h
//
// LabelEx: a label that draws its text in its own font and colour, on a clear or coloured
// background.

#ifndef PLATFORM_SKINKIT_LABEL_EX_H_
#define PLATFORM_SKINKIT_LABEL_EX_H_

#include "platform/skinkit/skinkit.h"

namespace skinkit {

class LabelEx : public Control {
  Q_OBJECT

 public:
  // Own properties, after the eight common ones.
  enum : int {
    kText = 8,        // text
    kFont = 9,        // font setting
    kTextColor = 10,  // colour of the text
    kBackColor = 11,  // background; an invalid colour leaves it clear
    kAlignment = 12,  // 0 left, 1 centred, 2 right; always centred vertically
    kWordWrap = 13,   // 1 breaks long text into lines
  };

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
