// File: platform/skinkit/properties.cpp
//
// The controls' property lists, the font setting, the Unicode-escaped form and the skin look
// (properties.h).

#include "platform/skinkit/properties.h"

#include <charconv>
#include <iterator>

#include "platform/skinkit/skin_package.h"

namespace skinkit {
namespace {

// A property's number is its index in its kind's list, as PropertyNumber returns positions. The
// first eight entries are the same in all three lists, which lets Control::SetProperty handle them
// for every kind.
constexpr Property kLabelExProperties[] = {
    {"Left", PropertyType::kInt},        {"Top", PropertyType::kInt},
    {"Width", PropertyType::kInt},       {"Height", PropertyType::kInt},
    {"Tag", PropertyType::kText},        {"Visible", PropertyType::kBool},
    {"Disabled", PropertyType::kBool},   {"MousePointer", PropertyType::kInt},
    {"Text", PropertyType::kText},       {"Font", PropertyType::kFont},
    {"TextColor", PropertyType::kColor}, {"BackColor", PropertyType::kColor},
    {"Alignment", PropertyType::kInt},   {"WordWrap", PropertyType::kBool},
};

constexpr Property kButtonExProperties[] = {
    {"Left", PropertyType::kInt},         {"Top", PropertyType::kInt},
    {"Width", PropertyType::kInt},        {"Height", PropertyType::kInt},
    {"Tag", PropertyType::kText},         {"Visible", PropertyType::kBool},
    {"Disabled", PropertyType::kBool},    {"MousePointer", PropertyType::kInt},
    {"Caption", PropertyType::kText},     {"Font", PropertyType::kFont},
    {"TextColor", PropertyType::kColor},  {"ButtonColor", PropertyType::kColor},
    {"HoverColor", PropertyType::kColor}, {"PressedColor", PropertyType::kColor},
    {"Radius", PropertyType::kInt},
};

constexpr Property kWindowExProperties[] = {
    {"Left", PropertyType::kInt},
    {"Top", PropertyType::kInt},
    {"Width", PropertyType::kInt},
    {"Height", PropertyType::kInt},
    {"Tag", PropertyType::kText},
    {"Visible", PropertyType::kBool},
    {"Disabled", PropertyType::kBool},
    {"MousePointer", PropertyType::kInt},
    {"TitleColor", PropertyType::kColor},
    {"BorderColor", PropertyType::kColor},
    {"TitleBarColor", PropertyType::kColor},
    {"SkinData", PropertyType::kBytes},
    {"ControlButtonSkin", PropertyType::kBytes},
    {"TitleFont", PropertyType::kFont},
    {"TitleAlignment", PropertyType::kInt},
    {"TitleHeight", PropertyType::kInt},
    {"ShowIcon", PropertyType::kBool},
    {"IconSize", PropertyType::kInt},
    {"IconLeft", PropertyType::kInt},
    {"MinButton", PropertyType::kBool},
    {"CloseButton", PropertyType::kBool},
    {"ButtonWidth", PropertyType::kInt},
    {"ButtonSpacing", PropertyType::kInt},
    {"ButtonTop", PropertyType::kInt},
    {"ButtonRight", PropertyType::kInt},
    {"Draggable", PropertyType::kBool},
    {"DragByClient", PropertyType::kBool},
    {"TextShadow", PropertyType::kBool},
    {"TextShadowColor", PropertyType::kColor},
    {"TitleLeft", PropertyType::kInt},
    {"TitleTop", PropertyType::kInt},
    {"BorderWidth", PropertyType::kInt},
    {"Icon", PropertyType::kBytes},
    {"TitleText", PropertyType::kText},
    {"ButtonHoverColor", PropertyType::kColor},
    {"ButtonPressedColor", PropertyType::kColor},
    {"CloseHoverColor", PropertyType::kColor},
    {"ClientColor", PropertyType::kColor},
    {"Opacity", PropertyType::kInt},
    {"TitleVisible", PropertyType::kBool},
    {"IconTop", PropertyType::kInt},
    {"TitleBold", PropertyType::kBool},
    {"TaskbarIcon", PropertyType::kBool},
};
// Ties the WindowEx list to the count its property class declares, so adding an entry in one place
// alone fails to compile.
static_assert(std::size(kWindowExProperties) == WindowExProperty::kPropertyCount);

// The first stand-ins are a sans (hei) and a Ming (song) face in TrueType outlines, like the
// faces they stand in for; the Noto CJK faces, whose CFF outlines take several times as long to
// open, come after them for systems without the first.
constexpr FaceSubstitution kFaceSubstitutions[] = {
    {"\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91",  // 微软雅黑
     {"Microsoft YaHei", "WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans"}},
    {"\xE5\xAE\x8B\xE4\xBD\x93",  // 宋体
     {"SimSun", "AR PL UMing CN", "Noto Serif CJK SC", "Noto Serif"}},
};

// Space, plus the control characters from tab through carriage return.
bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

std::u16string_view Trimmed(std::u16string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// A whole decimal number with an optional sign, and nothing else.
std::optional<int> ReadInt(std::u16string_view s) {
  // No whitespace is allowed, so callers trim first. One leading '+' is dropped because from_chars
  // accepts only '-'. Worked: "+12" gives 12; "12a", "", "+" and values outside int give nullopt.
  std::string ascii;
  for (char16_t c : s) {
    if (c > 0x7F) return std::nullopt;
    ascii += static_cast<char>(c);
  }
  if (!ascii.empty() && ascii[0] == '+') ascii.erase(0, 1);
  int value = 0;
  const char* end = ascii.data() + ascii.size();
  auto [at, error] = std::from_chars(ascii.data(), end, value);
  if (ascii.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

// Bytes are widened one by one, so any non-ASCII byte lands above 0x7F and is rejected.
std::optional<int> ReadInt(std::string_view s) {
  return ReadInt(std::u16string(s.begin(), s.end()));
}

// The fields of a comma-separated setting; a missing field is empty.
std::u16string_view Field(std::u16string_view s, int index) {
  // Worked: Field("a,b,c", 1) is "b"; Field("a", 2) is empty. Fields are not trimmed here.
  for (int i = 0; i < index; ++i) {
    const std::size_t comma = s.find(u',');
    if (comma == std::u16string_view::npos) return {};
    s.remove_prefix(comma + 1);
  }
  return s.substr(0, s.find(u','));
}

// A missing key or a value that is not a whole number gives fallback. Values are not trimmed.
int DescriptorInt(const SkinPackage& p, const char* key, int fallback) {
  auto it = p.descriptor.find(key);
  if (it == p.descriptor.end()) return fallback;
  return ReadInt(std::string_view(it->second)).value_or(fallback);
}

// A missing key or a value that ParseRgb rejects gives fallback.
std::uint32_t DescriptorColor(const SkinPackage& p, const char* key, std::uint32_t fallback) {
  auto it = p.descriptor.find(key);
  if (it == p.descriptor.end()) return fallback;
  return ParseRgb(it->second).value_or(fallback);
}

// The bytes of the picture that descriptor key `key` names; empty when there is none.
std::span<const std::uint8_t> DescriptorPicture(const SkinPackage& p, const char* key) {
  // The descriptor value names an entry of the package; a missing key or an unknown entry name
  // gives an empty span.
  auto it = p.descriptor.find(key);
  if (it == p.descriptor.end()) return {};
  auto entry = p.entries.find(it->second);
  return entry == p.entries.end() ? std::span<const std::uint8_t>() : entry->second;
}

}  // namespace

std::span<const Property> LabelExProperty::List() { return kLabelExProperties; }
std::span<const Property> ButtonExProperty::List() { return kButtonExProperties; }
std::span<const Property> WindowExProperty::List() { return kWindowExProperties; }

std::span<const FaceSubstitution> FaceSubstitutions() { return kFaceSubstitutions; }

// Linear, case-sensitive search in which the first match wins; -1 when the name is absent.
int PropertyNumber(std::span<const Property> list, std::string_view name) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (name == list[i].name) return static_cast<int>(i);
  }
  return -1;
}

// The fields are face, points, weight, italic and underline, in that order. Worked: "Arial, 12,
// 700, 1" gives Arial, 12 points, weight 700, italic, no underline. Points must be positive and
// weight within 100..900, or the FontSetting defaults stay; italic and underline are on only for
// exactly "1".
FontSetting ParseFontSetting(std::u16string_view setting) {
  FontSetting font;
  font.face = DecodeUnicodeEscaped(Trimmed(Field(setting, 0)));
  if (auto size = ReadInt(Trimmed(Field(setting, 1))); size && *size > 0) font.points = *size;
  if (auto weight = ReadInt(Trimmed(Field(setting, 2)));
      weight && *weight >= 100 && *weight <= 900) {
    font.weight = *weight;
  }
  font.italic = Trimmed(Field(setting, 3)) == u"1";
  font.underline = Trimmed(Field(setting, 4)) == u"1";
  return font;
}

// Text without the prefix comes back unchanged. After it, each "&#digits;" up to 0xFFFF becomes
// that UTF-16 unit, and anything else is copied literally. Worked: the prefix then "&#72;i"
// decodes to "Hi", while "&#70000;" and "&#;" stay as written.
std::u16string DecodeUnicodeEscaped(std::u16string_view text) {
  constexpr std::u16string_view kPrefix = u"&#UnicodeEX;";
  if (!text.starts_with(kPrefix)) return std::u16string(text);
  std::u16string out;
  std::size_t i = kPrefix.size();
  while (i < text.size()) {
    if (text.substr(i, 2) == u"&#") {
      const std::size_t end = text.find(u';', i + 2);
      bool ok = end != std::u16string_view::npos && end > i + 2;
      std::uint32_t code = 0;
      // Checking code against 0xFFFF after each digit ends the loop before the total can overflow.
      for (std::size_t k = i + 2; ok && k < end; ++k) {
        ok = text[k] >= u'0' && text[k] <= u'9';
        code = code * 10 + (text[k] - u'0');
        ok = ok && code <= 0xFFFF;
      }
      if (ok) {
        out += static_cast<char16_t>(code);
        i = end + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

SkinLook ReadSkinLook(std::span<const std::uint8_t> windowSkin,
                      std::span<const std::uint8_t> controlButtonSkin) {
  SkinLook look;
  // Each package contributes only when it reads and declares the expected kind; otherwise its
  // fields keep the SkinLook defaults.
  if (auto skin = ReadSkinPackage(windowSkin);
      skin && skin->descriptor["kind"] == kWindowSkinKind) {
    // A height below 1 from the descriptor is raised to 1.
    look.titleHeight = std::max(1, DescriptorInt(*skin, "title.height", look.titleHeight));
    look.titlePicture = DescriptorPicture(*skin, "title.picture");
    if (!look.titlePicture.empty()) {
      // The slice is read only when a title picture exists. Missing or non-numeric slice fields
      // give 0, and they are not trimmed.
      const std::string& slice = skin->descriptor["title.slice"];
      const std::u16string wide(slice.begin(), slice.end());
      look.sliceLeft = ReadInt(Field(wide, 0)).value_or(0);
      look.sliceRight = ReadInt(Field(wide, 1)).value_or(0);
    }
    look.titleColor = DescriptorColor(*skin, "title.color", look.titleColor);
    look.titleLeft = DescriptorInt(*skin, "title.left", look.titleLeft);
    look.iconLeft = DescriptorInt(*skin, "icon.left", look.iconLeft);
    look.iconSize = DescriptorInt(*skin, "icon.size", look.iconSize);
    look.frameColor = DescriptorColor(*skin, "frame.color", look.frameColor);
    look.buttonsRight = DescriptorInt(*skin, "buttons.right", look.buttonsRight);
    look.minimisePicture = DescriptorPicture(*skin, "min.picture");
  }
  // The close picture comes only from the second package, checked against its own kind.
  if (auto skin = ReadSkinPackage(controlButtonSkin);
      skin && skin->descriptor["kind"] == kControlButtonSkinKind) {
    look.closePicture = DescriptorPicture(*skin, "close.picture");
  }
  return look;
}

std::optional<std::uint32_t> ParseRgb(std::string_view text) {
  // Only '#' followed by exactly six hex digits, in either case, is accepted: "#1A2B3C" gives
  // 0x1A2B3C, while "#abc" and "1A2B3C" give nullopt.
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text.substr(1)) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

}  // namespace skinkit
