// File: platform/skinkit/control.cpp
//
// What every control of the kit shares: the common properties, the kit's set-up and release,
// control creation by kind, and the font setting.

#include <QFont>
#include <QStringList>
#include <array>
#include <cstring>

#include "platform/skinkit/button_ex.h"
#include "platform/skinkit/label_ex.h"
#include "platform/skinkit/skinkit.h"
#include "platform/skinkit/window_ex.h"

namespace skinkit {

Control::Control(QWidget* parent) : QWidget(parent) {}

// Numbers are positions in this control's own property list, so the same name can give different
// numbers in different kinds of control.
int Control::PropertyNumber(std::string_view name) const {
  return skinkit::PropertyNumber(Properties(), name);
}

// Returns false, changing nothing, when ValueFits rejects the number or value for this control's
// list. The eight shared properties head every list in the same order, so this switch serves all
// kinds; any other number goes to the kind's SetOwnProperty.
bool Control::SetProperty(int number, const Value& value) {
  if (!ValueFits(Properties(), number, value)) return false;
  switch (number) {
    case kLeft:
      move(std::get<std::int32_t>(value), y());
      break;
    case kTop:
      move(x(), std::get<std::int32_t>(value));
      break;
    case kWidth:
      // Negative widths and heights are held to 0.
      resize(std::max(0, std::get<std::int32_t>(value)), height());
      break;
    case kHeight:
      resize(width(), std::max(0, std::get<std::int32_t>(value)));
      break;
    case kTag:
      tag_ = std::get<QString>(value);
      break;
    case kVisible:
      ApplyVisible(std::get<std::int32_t>(value) != 0);
      break;
    case kDisabled:
      // Disabled is inverted: 0 enables the control, anything else disables it.
      setEnabled(std::get<std::int32_t>(value) == 0);
      break;
    case kMousePointer: {
      // 0 is the default pointer; 1 onwards are Qt's shapes from the arrow on.
      const int shape = std::get<std::int32_t>(value);
      // Worked: 1 gives Qt shape 0, the arrow, and 5 gives shape 4. 0, negatives and numbers past
      // Qt::LastCursor + 1 return to the inherited pointer.
      if (shape <= 0 || shape > Qt::LastCursor + 1) {
        unsetCursor();
      } else {
        setCursor(QCursor(static_cast<Qt::CursorShape>(shape - 1)));
      }
      break;
    }
    default:
      SetOwnProperty(number, value);
  }
  return true;
}

void Control::ApplyVisible(bool visible) { setVisible(visible); }

void Initialise() {
  for (const FaceSubstitution& s : FaceSubstitutions()) {
    QStringList standIns;
    for (const char* f : s.standIns) standIns << QString::fromUtf8(f);
    QFont::insertSubstitutions(QString::fromUtf8(s.face), standIns);
  }
}

// Removes the substitutions Initialise added, face by face from the same list.
void Release() {
  for (const FaceSubstitution& s : FaceSubstitutions()) {
    QFont::removeSubstitutions(QString::fromUtf8(s.face));
  }
}

// The new control takes window as its Qt parent, which deletes it along with itself. An unknown
// kind gives nullptr.
Control* CreateControl(std::string_view kind, QWidget* window) {
  if (kind == "LabelEx") return new LabelEx(window);
  if (kind == "ButtonEx") return new ButtonEx(window);
  if (kind == "WindowEx") return new WindowEx(window);
  return nullptr;
}

QString DecodeUnicodeEscaped(const QString& text) {
  return QString::fromStdU16String(skinkit::DecodeUnicodeEscaped(text.toStdU16String()));
}

// Only the fields the setting supplies override the default QFont: an empty face, zero points or
// zero weight leave Qt's defaults. Italic and underline are set either way.
QFont ParseFont(const QString& setting) {
  const FontSetting parsed = ParseFontSetting(setting.toStdU16String());
  QFont font;
  if (!parsed.face.empty()) font.setFamily(QString::fromStdU16String(parsed.face));
  if (parsed.points > 0) font.setPointSize(parsed.points);
  if (parsed.weight > 0) font.setWeight(static_cast<QFont::Weight>(parsed.weight));
  font.setItalic(parsed.italic);
  font.setUnderline(parsed.underline);
  return font;
}

}  // namespace skinkit
