// File: platform/skinkit/skin_package.cpp
//
// The skin-package reader (format in skin_package.h).

#include "platform/skinkit/skin_package.h"

#include <cstring>
#include <string_view>

namespace skinkit {
namespace {

// Header size, entry size and name-field size follow the layout in skin_package.h.
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kEntrySize = 24;
constexpr std::size_t kNameSize = 16;
// More entries than a skin could ever use: a count above it is a damaged package.
constexpr unsigned kMaxEntries = 64;

// Little-endian: the byte at `at` is the low byte.
std::uint32_t ReadU16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t ReadU32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Splits the descriptor text into keys and values; false on a malformed line or a repeated key.
bool ReadDescriptor(std::string_view text, std::map<std::string, std::string>* out) {
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without LF is still read, and the loop then ends on the empty rest.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Drops the CR of a CR LF ending; blank lines are skipped.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    std::size_t eq = line.find('=');
    // A line without '=', or with an empty key, is malformed; an empty value is allowed.
    if (eq == std::string_view::npos || eq == 0) return false;
    // emplace leaves the map unchanged and returns false for a key already present.
    if (!out->emplace(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1))).second) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<SkinPackage> ReadSkinPackage(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), "SKPK", 4) != 0) return std::nullopt;
  // The stated package size must equal the bytes given exactly, padding included.
  if (ReadU16(bytes, 4) != 1 || ReadU32(bytes, 8) != bytes.size()) return std::nullopt;
  const unsigned count = ReadU16(bytes, 6);
  if (count < 1 || count > kMaxEntries) return std::nullopt;
  // With count at most 64 this is at most 16 + 64 × 24 = 1552; for 3 entries, 16 + 72 = 88.
  const std::size_t dataStart = kHeaderSize + count * kEntrySize;
  if (dataStart > bytes.size()) return std::nullopt;

  SkinPackage package;
  std::span<const std::uint8_t> descriptor;
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t at = kHeaderSize + i * kEntrySize;
    const char* rawName = reinterpret_cast<const char*>(bytes.data() + at);
    const std::size_t nameLength = strnlen(rawName, kNameSize);
    // A length of 16 means no NUL in the field, so the name is too long.
    if (nameLength == 0 || nameLength == kNameSize) return std::nullopt;
    for (std::size_t k = nameLength; k < kNameSize; ++k) {
      if (rawName[k] != '\0') return std::nullopt;
    }
    // Widened to 64 bits so that offset + size cannot wrap below bytes.size().
    const std::uint64_t offset = ReadU32(bytes, at + 16);
    const std::uint64_t size = ReadU32(bytes, at + 20);
    // An offset below dataStart would overlap the header or the table.
    if (offset < dataStart || offset + size > bytes.size()) return std::nullopt;
    std::string name(rawName, nameLength);
    std::span<const std::uint8_t> data = bytes.subspan(offset, size);
    // Only the first entry may be "skin.ini"; it becomes the descriptor and stays out of the
    // entries.
    if (i == 0) {
      if (name != "skin.ini") return std::nullopt;
      descriptor = data;
    } else if (name == "skin.ini" || !package.entries.emplace(name, data).second) {
      return std::nullopt;
    }
  }
  std::string_view text(reinterpret_cast<const char*>(descriptor.data()), descriptor.size());
  if (!ReadDescriptor(text, &package.descriptor)) return std::nullopt;
  // An empty descriptor parses to no keys, so it fails here.
  if (!package.descriptor.contains("kind")) return std::nullopt;
  return package;
}

}  // namespace skinkit
