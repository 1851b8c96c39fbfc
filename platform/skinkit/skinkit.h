// File: platform/skinkit/skinkit.h
//
// The skin kit: the controls LabelEx, ButtonEx and WindowEx, as Qt widgets.
//
// The run time creates a control by its kind's name, as the child of a window, and then writes
// its properties by number (properties.h). The run time reads a control's list to turn the
// form's settings (by property name) into property numbers and values.
//
// Texts reach the kit already converted for Qt; byte buffers arrive as a view of the caller's
// bytes, which the caller keeps valid while the control lives (the kit copies none of them).
// A font setting is a text "face,size[,weight[,italic[,underline]]]": size in points, weight
// 100 to 900, italic and underline 0 or 1. The face may be stored in the kit's Unicode-escaped
// form: "&#UnicodeEX;" followed by each character as "&#", its decimal UTF-16 code and ";".

#ifndef PLATFORM_SKINKIT_SKINKIT_H_
#define PLATFORM_SKINKIT_SKINKIT_H_

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "platform/skinkit/kit.h"
#include "platform/skinkit/properties.h"
#include "platform/skinkit/value.h"

namespace skinkit {

// A property value: an integer (also for kBool, 0 or 1), a text (kText, kFont), a colour, or a
// view of bytes (kBytes; an absent buffer is the empty view).
using Value = std::variant<std::int32_t, QString, QColor, std::span<const std::uint8_t>>;

// Control: what every control of the kit is.
class Control : public QWidget {
  Q_OBJECT

 public:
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

 protected:
  explicit Control(QWidget* parent);

  // Writes one of the kind's own properties; the value's type has been checked.
  virtual void SetOwnProperty(int number, const Value& value) = 0;

  // Shows or hides the control for the visible property; a control may refuse.
  virtual void ApplyVisible(bool visible);

 private:
  QString tag_;
};

// CreateControl()
// Creates a control of the kind called `kind` ("LabelEx", "ButtonEx", "WindowEx") as a child of
// `window`, with its default settings. Returns null for a kind the kit does not have.
[[nodiscard]] Control* CreateControl(std::string_view kind, QWidget* window);

// ParseFont()
// Returns the font that a font setting describes (format above). A missing or unreadable size
// keeps the default size; an empty face keeps the default face.
[[nodiscard]] QFont ParseFont(const QString& setting);

// DecodeUnicodeEscaped()
// Returns `text` decoded from the kit's Unicode-escaped form when it begins with
// "&#UnicodeEX;", and unchanged otherwise. An escape that is not "&#" digits ";" stays as it is.
[[nodiscard]] QString DecodeUnicodeEscaped(const QString& text);

}  // namespace skinkit

#endif  // PLATFORM_SKINKIT_SKINKIT_H_
