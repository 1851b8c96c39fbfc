// File: platform/codepage/codepage.h
//
// Conversions between the local code page (GBK, code page 936) and Unicode: UTF-8 and UTF-16.
//
// Every conversion takes the whole input, NUL bytes included, and never fails:
// - Decoding (GBK or UTF-8 to Unicode): a byte that does not begin a valid character, and an
//   incomplete character at the end, each become U+FFFD.
// - Encoding to GBK: a character that GBK cannot hold becomes one "?"; so does a lone surrogate.
// - Encoding to UTF-8: a lone surrogate becomes U+FFFD.
//
// UTF-16 strings are in the machine's own byte order and carry no byte-order mark.

#ifndef PLATFORM_CODEPAGE_CODEPAGE_H_
#define PLATFORM_CODEPAGE_CODEPAGE_H_

#include <string>
#include <string_view>

namespace codepage {

// GbkToUtf16()
// Returns the UTF-16 form of the GBK bytes `gbk`.
[[nodiscard]] std::u16string GbkToUtf16(std::string_view gbk);

// Utf16ToGbk()
// Returns the GBK form of `utf16`; each character GBK cannot hold becomes "?".
[[nodiscard]] std::string Utf16ToGbk(std::u16string_view utf16);

// GbkToUtf8()
// Returns the UTF-8 form of the GBK bytes `gbk`.
[[nodiscard]] std::string GbkToUtf8(std::string_view gbk);

// Utf8ToGbk()
// Returns the GBK form of the UTF-8 bytes `utf8`; each character GBK cannot hold becomes "?".
[[nodiscard]] std::string Utf8ToGbk(std::string_view utf8);

// Utf8ToUtf16() / Utf16ToUtf8()
// Convert between the two Unicode forms.
[[nodiscard]] std::u16string Utf8ToUtf16(std::string_view utf8);
[[nodiscard]] std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace codepage

#endif  // PLATFORM_CODEPAGE_CODEPAGE_H_
