// File: platform/codepage/codepage_win.cpp
//
// The conversions of codepage.h on Windows: GBK through the system's code page 936
// (MultiByteToWideChar, WideCharToMultiByte), whatever the machine's own ANSI code page is; the
// two Unicode forms by hand, so that bad input is replaced exactly as codepage.h says.

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/codepage/codepage.h"

namespace codepage {
namespace {

constexpr UINT kGbk = 936;
constexpr char16_t kReplacement = u'\uFFFD';

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The UTF-16 form of `gbk` when every byte of it belongs to a character of code page 936;
// false otherwise.
bool DecodeStrict(std::string_view gbk, std::u16string* out) {
  if (gbk.empty()) {
    out->clear();
    return true;
  }
  const int inLength = static_cast<int>(gbk.size());
  const int length =
      MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, gbk.data(), inLength, nullptr, 0);
  if (length <= 0) {
    return false;
  }
  out->resize(static_cast<std::size_t>(length));
  return MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, gbk.data(), inLength,
                             reinterpret_cast<wchar_t*>(out->data()), length) == length;
}

// Appends the GBK form of the characters `units` (none of them a surrogate); each one that code
// page 936 cannot hold becomes "?".
void EncodeRun(std::u16string_view units, std::string* out) {
  if (units.empty()) {
    return;
  }
  const auto* wide = reinterpret_cast<const wchar_t*>(units.data());
  const int inLength = static_cast<int>(units.size());
  const int length =
      WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide, inLength, nullptr, 0, "?", nullptr);
  if (length <= 0) {
    out->append(units.size(), '?');
    return;
  }
  const std::size_t start = out->size();
  out->resize(start + static_cast<std::size_t>(length));
  WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide, inLength, out->data() + start, length, "?",
                      nullptr);
}

// The byte length of the valid UTF-8 sequence at the start of `bytes` and its code point; 0 when
// the bytes there are not one.
std::size_t Utf8Sequence(std::string_view bytes, char32_t* code) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) {
    *code = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t value = 0;
  char32_t min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
    min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    min = 0x10000;
  } else {
    return 0;
  }
  if (bytes.size() < length) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto trail = static_cast<unsigned char>(bytes[i]);
    if ((trail & 0xC0) != 0x80) {
      return 0;
    }
    value = (value << 6) | (trail & 0x3F);
  }
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  *code = value;
  return length;
}

// Whether `bytes`, which reach to the end of the input, are the start of a valid UTF-8 sequence
// that the input cut short.
bool IsCutShort(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return false;
  }
  if (bytes.size() >= length) {
    return false;
  }
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::u16string GbkToUtf16(std::string_view gbk) {
  std::u16string out;
  if (DecodeStrict(gbk, &out)) {
    return out;
  }
  // Some bytes begin no character: go character by character and replace each bad one.
  out.clear();
  out.reserve(gbk.size());
  std::u16string one;
  std::size_t i = 0;
  while (i < gbk.size()) {
    const auto byte = static_cast<unsigned char>(gbk[i]);
    if (byte < 0x80) {
      out += static_cast<char16_t>(byte);
      ++i;
      continue;
    }
    if (IsDBCSLeadByteEx(kGbk, byte) && i + 1 < gbk.size() &&
        DecodeStrict(gbk.substr(i, 2), &one)) {
      out += one;
      i += 2;
      continue;
    }
    out += DecodeStrict(gbk.substr(i, 1), &one) ? one : std::u16string(1, kReplacement);
    ++i;
  }
  return out;
}

std::string Utf16ToGbk(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 2);
  std::size_t runStart = 0;
  std::size_t i = 0;
  while (i < utf16.size()) {
    const char16_t c = utf16[i];
    if (!IsHighSurrogate(c) && !IsLowSurrogate(c)) {
      ++i;
      continue;
    }
    // Code page 936 holds nothing outside the Basic Multilingual Plane: a surrogate pair is one
    // character it cannot hold, a lone surrogate another.
    EncodeRun(utf16.substr(runStart, i - runStart), &out);
    out += '?';
    i += IsHighSurrogate(c) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1]) ? 2 : 1;
    runStart = i;
  }
  EncodeRun(utf16.substr(runStart), &out);
  return out;
}

std::string GbkToUtf8(std::string_view gbk) { return Utf16ToUtf8(GbkToUtf16(gbk)); }

std::string Utf8ToGbk(std::string_view utf8) { return Utf16ToGbk(Utf8ToUtf16(utf8)); }

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::string_view rest = utf8.substr(i);
    char32_t code = 0;
    const std::size_t length = Utf8Sequence(rest, &code);
    if (length == 0) {
      // A character cut short at the end is one bad character; any other bad byte is one too.
      out += kReplacement;
      i += IsCutShort(rest) ? rest.size() : 1;
      continue;
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += length;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 3);
  std::size_t i = 0;
  while (i < utf16.size()) {
    char32_t code = utf16[i];
    ++i;
    if (IsHighSurrogate(static_cast<char16_t>(code)) && i < utf16.size() &&
        IsLowSurrogate(utf16[i])) {
      code = 0x10000 + ((code - 0xD800) << 10) + (utf16[i] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(static_cast<char16_t>(code)) ||
               IsLowSurrogate(static_cast<char16_t>(code))) {
      code = kReplacement;
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

}  // namespace codepage
