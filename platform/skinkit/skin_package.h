// File: platform/skinkit/skin_package.h
//
// The kit's skin-package format, and its reader.
//
// A skin package is one run of bytes that carries a skin: a descriptor that names the skin and
// says how to draw it, and the pictures it draws with. The frame control takes two of them: the
// window skin (kind "窗口") and the control-button skin (kind "控制按钮").
//
// Layout (integers little-endian, offsets from the first byte of the package):
//
//   Header, 16 bytes
//     0   4   magic "SKPK"
//     4   2   format version, 1
//     6   2   entry count N, 1 to 64
//     8   4   package size: the number of bytes of the whole package, header included
//    12   4   reserved, 0
//   Entry table, N entries of 24 bytes, right behind the header
//     0  16   entry name: ASCII, NUL-padded, at least one byte and at most 15 bytes long
//    16   4   offset of the entry's bytes
//    20   4   size of the entry's bytes
//   Entry bytes, anywhere behind the table and inside the package size. Whatever lies between
//   the last entry and the package size is padding (zero bytes): the kit stores its packages at
//   fixed sizes.
//
// The first entry is the descriptor and is named "skin.ini": GBK text of lines "key=value"
// ending in CR LF or LF; a key may appear once. Keys every skin has:
//   name    the skin's name, for people
//   kind    "窗口" for a window skin, "控制按钮" for a control-button skin
// Window skin keys (sizes in pixels; colours as "#RRGGBB"):
//   title.height    height of the title bar
//   title.picture   entry name of the title-bar picture
//   title.slice     "L,R": the picture's left L and right R columns are drawn as they are, the
//                   columns between them stretched to the width of the title bar
//   title.color     colour of the title text
//   title.left      left edge of the title text
//   icon.left, icon.size   place of the icon (square, centred in the title bar's height)
//   frame.color     colour of the one-pixel border around the window
//   min.picture     entry name of the minimise button's picture
//   buttons.right   distance of the rightmost control button from the window's right edge
// Control-button skin keys:
//   close.picture   entry name of the close button's picture
// A button picture holds three states side by side, each a third of its width and as high as
// the picture: normal, under the mouse, pressed. Pictures are PNG files.

#ifndef PLATFORM_SKINKIT_SKIN_PACKAGE_H_
#define PLATFORM_SKINKIT_SKIN_PACKAGE_H_

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace skinkit {

// The descriptor's value of the kind key for the two kinds of package (GBK).
inline constexpr const char kWindowSkinKind[] = "\xB4\xB0\xBF\xDA";  // 窗口
inline constexpr const char kControlButtonSkinKind[] =               // 控制按钮
    "\xBF\xD8\xD6\xC6\xB0\xB4\xC5\xA5";

// A package taken apart. The entries are views into the caller's bytes, which must outlive it.
struct SkinPackage {
  std::map<std::string, std::string> descriptor;  // the descriptor's keys and values (GBK)
  std::map<std::string, std::span<const std::uint8_t>> entries;  // every entry but the descriptor
};

// ReadSkinPackage()
// Takes `bytes` apart under the layout above. Returns nothing when the bytes are not a package:
// wrong magic or version, a package size other than the number of bytes given, an entry count
// out of range, an entry name that is empty or not NUL-padded, an entry outside the package or
// overlapping the header or table, two entries of one name, a first entry other than
// "skin.ini", a descriptor line without "=" or a key given twice, or no kind. Copies nothing but
// the descriptor's texts.
[[nodiscard]] std::optional<SkinPackage> ReadSkinPackage(std::span<const std::uint8_t> bytes);

}  // namespace skinkit

#endif  // PLATFORM_SKINKIT_SKIN_PACKAGE_H_
