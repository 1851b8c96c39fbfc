// File: tests/app/properties_test.cpp
//
// The kit's platform-neutral parts: the property lists, font settings, the Unicode-escaped form
// and the look that the shipped skin packages give.

#include "platform/skinkit/properties.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The file is read whole as bytes. If the file cannot be opened, the first iterator already equals
// the end, so the result is empty.
Bytes ReadResource(const char* name) {
  std::ifstream in(std::string(WEBCLIENT_RESOURCES_DIR) + "/" + name, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each control kind must have exactly `size` entries and begin with the same eight names in the
// same order. So numbers 0 to 7 mean Left to MousePointer for every kind.
TEST(PropertyLists, NumberTheCommonPropertiesFirst) {
  const struct {
    const char* kind;
    std::span<const skinkit::Property> list;
    std::size_t size;
  } kinds[] = {
      {"LabelEx", skinkit::LabelExProperty::List(), 14},
      {"ButtonEx", skinkit::ButtonExProperty::List(), 15},
      {"WindowEx", skinkit::WindowExProperty::List(), 43},
  };
  const char* common[] = {"Left", "Top",     "Width",    "Height",
                          "Tag",  "Visible", "Disabled", "MousePointer"};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    // ASSERT ends this kind's checks when the list is too short, so the loop below never indexes
    // past its end.
    ASSERT_EQ(k.list.size(), k.size);
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(k.list[i].name, common[i]);
  }
  const auto frame = skinkit::WindowExProperty::List();
  // A property's number is its position in the list. The type checks confirm that positions 11 and
  // 32 hold byte buffers.
  EXPECT_EQ(skinkit::PropertyNumber(frame, "SkinData"), 11);
  EXPECT_EQ(frame[11].type, skinkit::PropertyType::kBytes);
  EXPECT_EQ(skinkit::PropertyNumber(frame, "Icon"), 32);
  EXPECT_EQ(frame[32].type, skinkit::PropertyType::kBytes);
  EXPECT_EQ(skinkit::PropertyNumber(frame, "TitleText"), 33);
  // The lookup is case-sensitive: "icon" does not match "Icon" and gives -1.
  EXPECT_EQ(skinkit::PropertyNumber(frame, "icon"), -1);
}

// Text is decoded only when it starts with the exact, case-sensitive marker, which is then
// dropped. Each decimal escape up to 65535 becomes that code unit. An escape that is empty,
// non-numeric, signed, unterminated or 65536 and above stays as literal text. For example,
// "A&#66;C" gives "ABC". In "&&#65;" the first ampersand stays and the second starts the escape.
TEST(DecodeUnicodeEscapedText, DecodesTheKitsEscapedForm) {
  const struct {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"&#UnicodeEX;&#23435;&#20307;", u"\u5B8B\u4F53"},
      {u"&#UnicodeEX;A&#66;C", u"ABC"},
      {u"&#UnicodeEX;", u""},
      {u"&#23435;", u"&#23435;"},
      {u"&#unicodeex;&#65;", u"&#unicodeex;&#65;"},
      {u"&#UnicodeEX;&#abc;", u"&#abc;"},
      {u"&#UnicodeEX;&#;", u"&#;"},
      {u"&#UnicodeEX;&#65", u"&#65"},
      {u"&#UnicodeEX;&#+65;", u"&#+65;"},
      {u"&#UnicodeEX;&#65535;", u"\uFFFF"},
      {u"&#UnicodeEX;&#65536;", u"&#65536;"},
      {u"&#UnicodeEX;&#99999999999;", u"&#99999999999;"},
      {u"&#UnicodeEX;&&#65;", u"&A"},
  };
  for (const auto& c : cases) {
    // The UTF-16 input is copied unit by unit into a narrow string so a failure shows which case
    // it was.
    SCOPED_TRACE(std::string(c.in, c.in + std::char_traits<char16_t>::length(c.in)));
    EXPECT_EQ(skinkit::DecodeUnicodeEscaped(c.in), c.out);
  }
}

// The setting is a comma list of face, points, weight, italic and underline. The face is
// escape-decoded and trimmed, and missing fields read as 0 or false. As the cases show,
// "Face,8,1000,2,0" keeps points 8 but reads weight 1000 as 0 and italic 2 as false.
TEST(ParseFontSetting, ReadsFaceSizeWeightAndStyle) {
  const struct {
    const char16_t* setting;
    const char16_t* face;
    int points, weight;
    bool italic, underline;
  } cases[] = {
      {u"&#UnicodeEX;&#23435;&#20307;,12,400,0,0", u"\u5B8B\u4F53", 12, 400, false, false},
      {u"\u5FAE\u8F6F\u96C5\u9ED1,16", u"\u5FAE\u8F6F\u96C5\u9ED1", 16, 0, false, false},
      {u"Face,10,700,1,1", u"Face", 10, 700, true, true},
      {u" Face , 9 ", u"Face", 9, 0, false, false},
      {u"Face,abc", u"Face", 0, 0, false, false},
      {u"Face,-3,50", u"Face", 0, 0, false, false},
      {u"Face,8,1000,2,0", u"Face", 8, 0, false, false},
      {u",20", u"", 20, 0, false, false},
      {u"", u"", 0, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.setting, c.setting + std::char_traits<char16_t>::length(c.setting)));
    const skinkit::FontSetting font = skinkit::ParseFontSetting(c.setting);
    EXPECT_EQ(font.face, c.face);
    EXPECT_EQ(font.points, c.points);
    EXPECT_EQ(font.weight, c.weight);
    EXPECT_EQ(font.italic, c.italic);
    EXPECT_EQ(font.underline, c.underline);
  }
}

// The expected values are those of the shipped packages. Each picture must begin with the
// four-byte PNG signature.
TEST(ReadSkinLook, TakesTheShippedSkins) {
  const Bytes window = ReadResource("window.skin");
  const Bytes buttons = ReadResource("close_button.skin");
  const skinkit::SkinLook look = skinkit::ReadSkinLook(window, buttons);
  EXPECT_EQ(look.titleHeight, 32);
  EXPECT_EQ(look.titleColor, 0xFFFFFFu);
  EXPECT_EQ(look.frameColor, 0x1A4A99u);
  EXPECT_EQ(look.titleLeft, 34);
  EXPECT_EQ(look.iconLeft, 9);
  EXPECT_EQ(look.iconSize, 18);
  for (auto picture : {look.titlePicture, look.minimisePicture, look.closePicture}) {
    ASSERT_GE(picture.size(), 8u);
    EXPECT_EQ(std::memcmp(picture.data(), "\x89PNG", 4), 0);
  }
  // Views into the packages, not copies.
  EXPECT_GE(look.titlePicture.data(), window.data());
  EXPECT_LE(look.titlePicture.data() + look.titlePicture.size(), window.data() + window.size());
  EXPECT_GE(look.closePicture.data(), buttons.data());

  // Packages swapped: neither is of the kind its place asks for, so the kit's own look stays.
  const skinkit::SkinLook swapped = skinkit::ReadSkinLook(buttons, window);
  // A default-built look gives the kit's own values to compare the swapped result against.
  const skinkit::SkinLook plain;
  EXPECT_EQ(swapped.titleHeight, plain.titleHeight);
  EXPECT_TRUE(swapped.titlePicture.empty());
  EXPECT_TRUE(swapped.closePicture.empty());
  // Empty packages yield the default look with empty pictures.
  EXPECT_TRUE(skinkit::ReadSkinLook({}, {}).minimisePicture.empty());
}

// Only '#' followed by exactly six hex digits parses, in either letter case. A missing hash, five
// or seven digits, a non-hex letter, an empty string or a bare hash all give no value.
TEST(ParseRgb, ReadsOnlySixHexDigitsAfterAHash) {
  EXPECT_EQ(skinkit::ParseRgb("#1A4a99"), 0x1A4A99u);
  EXPECT_EQ(skinkit::ParseRgb("#FFFFFF"), 0xFFFFFFu);
  for (const char* bad : {"1A4A99", "#1A4A9", "#1A4A99F", "#1A4G99", "", "#"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(skinkit::ParseRgb(bad).has_value());
  }
}

}  // namespace
