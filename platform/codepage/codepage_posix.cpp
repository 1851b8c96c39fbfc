// File: platform/codepage/codepage_posix.cpp
//
// The conversions of codepage.h over the C library's iconv.

#include "platform/codepage/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

namespace codepage {
namespace {

constexpr const char* kGbk = "GBK";
constexpr const char* kUtf8 = "UTF-8";
constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// What a conversion writes in place of a character it cannot read or cannot write.
constexpr std::string_view kQuestionMark = "?";
constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";
const std::u16string kUtf16ReplacementUnits = u"\uFFFD";

enum class Source { kGbkBytes, kUtf8Bytes, kUtf16Units };

// Returns the byte length of the valid UTF-8 sequence at the start of `bytes`, or 0.
std::size_t Utf8SequenceLength(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  unsigned min = 0;
  unsigned code = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) { length = 2; code = lead & 0x1F; min = 0x80; }
  else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; code = lead & 0x0F; min = 0x800; }
  else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; code = lead & 0x07; min = 0x10000; }
  else return 0;
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto trail = static_cast<unsigned char>(bytes[i]);
    if ((trail & 0xC0) != 0x80) return 0;
    code = (code << 6) | (trail & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// Returns how many input bytes the character at the start of `rest` takes, for skipping a
// character that cannot be converted.
std::size_t BadCharacterLength(Source source, std::string_view rest) {
  switch (source) {
    case Source::kGbkBytes:
      return 1;
    case Source::kUtf8Bytes: {
      const std::size_t length = Utf8SequenceLength(rest);
      return length == 0 ? 1 : length;
    }
    case Source::kUtf16Units: {
      if (rest.size() < 2) return rest.size();
      char16_t first = 0;
      char16_t second = 0;
      std::char_traits<char>::copy(reinterpret_cast<char*>(&first), rest.data(), 2);
      if (rest.size() >= 4) {
        std::char_traits<char>::copy(reinterpret_cast<char*>(&second), rest.data() + 2, 2);
      }
      const bool pair = first >= 0xD800 && first <= 0xDBFF && second >= 0xDC00 && second <= 0xDFFF;
      return pair ? 4 : 2;
    }
  }
  return 1;
}

// Converts `input` from `from` to `to`; each character that cannot be read or written is skipped
// and `replacement` (bytes in the target encoding) written instead.
std::string Convert(const char* from, const char* to, Source source, std::string_view input,
                    std::string_view replacement) {
  std::string output;
  if (input.empty()) return output;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return output;

  output.resize(input.size() * 2 + 16);
  std::size_t written = 0;
  char* in = const_cast<char*>(input.data());
  std::size_t inLeft = input.size();
  while (inLeft > 0) {
    char* out = output.data() + written;
    std::size_t outLeft = output.size() - written;
    const std::size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
    written = output.size() - outLeft;
    if (result != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      output.resize(output.size() * 2);
      continue;
    }
    // EILSEQ: one character cannot be read or written. EINVAL: the input ends inside a
    // character, which counts as one bad character.
    const std::size_t skip =
        errno == EINVAL
            ? inLeft
            : std::min(inLeft, BadCharacterLength(source, std::string_view(in, inLeft)));
    in += skip;
    inLeft -= skip;
    if (output.size() - written < replacement.size()) output.resize(output.size() * 2 + 16);
    output.replace(written, replacement.size(), replacement);
    written += replacement.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
  }
  iconv_close(cd);
  output.resize(written);
  return output;
}

std::string_view Bytes(std::u16string_view units) {
  return {reinterpret_cast<const char*>(units.data()), units.size() * sizeof(char16_t)};
}

std::u16string Units(const std::string& bytes) {
  std::u16string units(bytes.size() / sizeof(char16_t), u'\0');
  std::char_traits<char>::copy(reinterpret_cast<char*>(units.data()), bytes.data(),
                               units.size() * sizeof(char16_t));
  return units;
}

}  // namespace

std::u16string GbkToUtf16(std::string_view gbk) {
  return Units(Convert(kGbk, kUtf16, Source::kGbkBytes, gbk, Bytes(kUtf16ReplacementUnits)));
}

std::string Utf16ToGbk(std::u16string_view utf16) {
  return Convert(kUtf16, kGbk, Source::kUtf16Units, Bytes(utf16), kQuestionMark);
}

std::string GbkToUtf8(std::string_view gbk) {
  return Convert(kGbk, kUtf8, Source::kGbkBytes, gbk, kUtf8Replacement);
}

std::string Utf8ToGbk(std::string_view utf8) {
  return Convert(kUtf8, kGbk, Source::kUtf8Bytes, utf8, kQuestionMark);
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  return Units(Convert(kUtf8, kUtf16, Source::kUtf8Bytes, utf8, Bytes(kUtf16ReplacementUnits)));
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  return Convert(kUtf16, kUtf8, Source::kUtf16Units, Bytes(utf16), kUtf8Replacement);
}

}  // namespace codepage
