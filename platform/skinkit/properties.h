// File: platform/skinkit/properties.h
//
// What the kit's controls are on every platform: their property lists and numbers, the font
// setting and the kit's Unicode-escaped face names, and the look that a pair of skin packages
// gives the frame control. The controls themselves are the platform's (skinkit.h over Qt,
// skinkit_win.h over Win32).
//
// A control's properties are numbered from 0 over its whole list: the eight that every control
// has come first (left, top, width, height, tag, visible, disabled, mouse pointer), the kind's
// own follow.

#ifndef PLATFORM_SKINKIT_PROPERTIES_H_
#define PLATFORM_SKINKIT_PROPERTIES_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace skinkit {

// The type of a property, which says how its value is given.
enum class PropertyType { kInt, kBool, kText, kColor, kFont, kBytes };

// One entry of a control's property list.
struct Property {
  const char* name;  // the name that form data uses
  PropertyType type;
};

// The property numbers that every control has.
enum CommonProperty : int {
  kLeft = 0,
  kTop = 1,
  kWidth = 2,
  kHeight = 3,
  kTag = 4,
  kVisible = 5,
  kDisabled = 6,
  kMousePointer = 7,
  kCommonPropertyCount = 8,
};

// LabelEx's own properties, after the eight common ones.
struct LabelExProperty {
  enum : int {
    kText = 8,        // text
    kFont = 9,        // font setting
    kTextColor = 10,  // colour of the text
    kBackColor = 11,  // background; an invalid colour leaves it clear
    kAlignment = 12,  // 0 left, 1 centred, 2 right; always centred vertically
    kWordWrap = 13,   // 1 breaks long text into lines
  };
  // List()
  // Returns LabelEx's whole property list.
  [[nodiscard]] static std::span<const Property> List();
};

// ButtonEx's own properties, after the eight common ones.
struct ButtonExProperty {
  enum : int {
    kCaption = 8,        // caption
    kFont = 9,           // font setting
    kTextColor = 10,     // colour of the caption
    kButtonColor = 11,   // face colour; hover and pressed colours derive from it unless given
    kHoverColor = 12,    // face colour under the mouse
    kPressedColor = 13,  // face colour while pressed
    kRadius = 14,        // corner radius in pixels
  };
  // List()
  // Returns ButtonEx's whole property list.
  [[nodiscard]] static std::span<const Property> List();
};

// WindowEx's own properties, after the eight common ones. Colours left invalid, and sizes and
// places left 0, take the skin's value (or the kit's own when the skin has none).
struct WindowExProperty {
  enum : int {
    kTitleColor = 8,           // colour of the title text
    kBorderColor = 9,          // colour of the border
    kTitleBarColor = 10,       // title bar colour when the skin has no title picture
    kSkinData = 11,            // the window skin, a skin package
    kControlButtonSkin = 12,   // the control-button skin, a skin package
    kTitleFont = 13,           // font setting of the title text
    kTitleAlignment = 14,      // 0 left, 1 centred
    kTitleHeight = 15,         // height of the title bar
    kShowIcon = 16,            // 1 draws the icon in the title bar
    kIconSize = 17,            // size of the drawn icon
    kIconLeft = 18,            // left edge of the drawn icon
    kMinButton = 19,           // 1 shows the minimise button
    kCloseButton = 20,         // 1 shows the close button
    kButtonWidth = 21,         // width of a control button
    kButtonSpacing = 22,       // gap between control buttons
    kButtonTop = 23,           // top edge of the control buttons
    kButtonRight = 24,         // gap between the rightmost button and the window's right edge
    kDraggable = 25,           // 1 lets the title bar move the window
    kDragByClient = 26,        // 1 lets the window's empty client area move it too
    kTextShadow = 27,          // 1 draws a shadow under the title text
    kTextShadowColor = 28,     // colour of that shadow
    kTitleLeft = 29,           // left edge of the title text
    kTitleTop = 30,            // vertical offset of the title text from the bar's middle
    kBorderWidth = 31,         // width of the border, 0 for none
    kIcon = 32,                // the icon, an ICO file
    kTitleText = 33,           // the title text; empty shows the window's caption
    kButtonHoverColor = 34,    // face of a plain-style button under the mouse
    kButtonPressedColor = 35,  // face of a plain-style button while pressed
    kCloseHoverColor = 36,     // face of the plain-style close button under the mouse
    kClientColor = 37,         // the window's background colour; invalid keeps the window's
    kOpacity = 38,             // the window's opacity, 1 to 255; 0 leaves it opaque
    kTitleVisible = 39,        // 1 draws the title text
    kIconTop = 40,             // vertical offset of the icon from the bar's middle
    kTitleBold = 41,           // 1 draws the title text in bold
    kTaskbarIcon = 42,         // 1 makes the icon the window's icon too
    kPropertyCount = 43,
  };
  // List()
  // Returns WindowEx's whole property list.
  [[nodiscard]] static std::span<const Property> List();
};

// PropertyNumber()
// Returns the number of the property called `name` in `list`, or -1.
[[nodiscard]] int PropertyNumber(std::span<const Property> list, std::string_view name);

// Stand-ins for the Windows faces that forms name, for where the face is not installed, in order
// of preference. Faces are UTF-8.
struct FaceSubstitution {
  const char* face;
  const char* standIns[4];
};

// FaceSubstitutions()
// Returns the kit's face substitutions.
[[nodiscard]] std::span<const FaceSubstitution> FaceSubstitutions();

// A font setting taken apart: "face,size[,weight[,italic[,underline]]]". An empty face, and a
// size or weight of 0, keep the default.
struct FontSetting {
  std::u16string face;
  int points = 0;
  int weight = 0;  // 100 to 900
  bool italic = false;
  bool underline = false;
};

// ParseFontSetting()
// Reads a font setting: the face (trimmed, then decoded by DecodeUnicodeEscaped()), the size in
// points when it is a whole number above 0, the weight when it is a whole number from 100 to
// 900, and italic and underline when the field is "1".
[[nodiscard]] FontSetting ParseFontSetting(std::u16string_view setting);

// DecodeUnicodeEscaped()
// Returns `text` decoded from the kit's Unicode-escaped form when it begins with
// "&#UnicodeEX;": each "&#", decimal UTF-16 code (at most 65535) and ";" becomes that code.
// An escape that is not "&#" digits ";" stays as it is. Other text comes back unchanged.
[[nodiscard]] std::u16string DecodeUnicodeEscaped(std::u16string_view text);

// The frame control's look as a pair of skin packages give it; pictures are views of the PNG
// bytes inside the packages. Whatever the packages do not give keeps the kit's own value here.
struct SkinLook {
  int titleHeight = 30;
  std::span<const std::uint8_t> titlePicture;  // empty: no title picture
  int sliceLeft = 0;
  int sliceRight = 0;
  std::uint32_t titleColor = 0xFFFFFF;  // 0xRRGGBB
  int titleLeft = 0;
  int iconLeft = 8;
  int iconSize = 18;
  std::uint32_t frameColor = 0x1A4A99;
  std::span<const std::uint8_t> minimisePicture;  // three states side by side
  std::span<const std::uint8_t> closePicture;     // three states side by side
  int buttonsRight = 0;
};

// ReadSkinLook()
// Reads the look from a window skin and a control-button skin (skin_package.h). A package that
// is not a package, or not of its kind, gives nothing; an unreadable value keeps the default.
[[nodiscard]] SkinLook ReadSkinLook(std::span<const std::uint8_t> windowSkin,
                                    std::span<const std::uint8_t> controlButtonSkin);

// ParseRgb()
// Reads "#RRGGBB" into 0xRRGGBB; nothing for any other text.
[[nodiscard]] std::optional<std::uint32_t> ParseRgb(std::string_view text);

}  // namespace skinkit

#endif  // PLATFORM_SKINKIT_PROPERTIES_H_
