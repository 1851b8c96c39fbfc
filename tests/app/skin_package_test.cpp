// File: tests/app/skin_package_test.cpp
//
// ReadSkinPackage() on the shipped packages and on damaged ones.

#include "platform/skinkit/skin_package.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadResource(const char* name) {
  // Binary mode stops newline translation on Windows. A missing file gives an empty vector,
  // because the stream fails and the iterators compare equal.
  std::ifstream in(std::string(WEBCLIENT_RESOURCES_DIR) + "/" + name, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes little-endian without a bounds check, so the caller must keep at + 1 inside the buffer.
void PutU16(Bytes* b, std::size_t at, unsigned v) {
  (*b)[at] = v & 0xFF;
  (*b)[at + 1] = (v >> 8) & 0xFF;
}

// Little-endian u32 at at..at+3, unchecked like PutU16.
void PutU32(Bytes* b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = (v >> (8 * i)) & 0xFF;
}

// A package of the given entries and `padding` zero bytes at the end.
Bytes Package(const std::vector<std::pair<std::string, std::string>>& entries,
              std::size_t padding = 0) {
  // The layout is a 16-byte header followed by one 24-byte record per entry: 16 name bytes, then a
  // u32 offset and a u32 size. Two entries give a table that ends at 64.
  const std::size_t tableEnd = 16 + 24 * entries.size();
  Bytes b(tableEnd, 0);
  // Header: magic at 0, version 1 at 4, entry count at 6 and total size at 8. Bytes 12 to 15 stay
  // zero.
  std::memcpy(b.data(), "SKPK", 4);
  PutU16(&b, 4, 1);
  PutU16(&b, 6, static_cast<unsigned>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t at = 16 + 24 * i;
    // Names shorter than 16 bytes stay NUL-padded because the buffer starts zeroed. Longer names
    // are cut to 16 bytes with no NUL.
    std::memcpy(b.data() + at, entries[i].first.data(),
                std::min<std::size_t>(16, entries[i].first.size()));
    // Each entry's data is appended where the buffer currently ends. With two entries the first
    // data starts at 64.
    PutU32(&b, at + 16, static_cast<std::uint32_t>(b.size()));
    PutU32(&b, at + 20, static_cast<std::uint32_t>(entries[i].second.size()));
    b.insert(b.end(), entries[i].second.begin(), entries[i].second.end());
  }
  b.resize(b.size() + padding, 0);
  // The size field is written last, so it includes the padding.
  PutU32(&b, 8, static_cast<std::uint32_t>(b.size()));
  return b;
}

TEST(ReadSkinPackage, ReadsTheShippedWindowSkin) {
  const Bytes bytes = ReadResource("window.skin");
  // The exact length pins the test to the shipped file.
  ASSERT_EQ(bytes.size(), 4227u);
  auto package = skinkit::ReadSkinPackage(bytes);
  ASSERT_TRUE(package.has_value());
  EXPECT_EQ(package->descriptor["kind"], skinkit::kWindowSkinKind);
  EXPECT_FALSE(package->descriptor["name"].empty());
  for (const char* key : {"title.picture", "min.picture"}) {
    SCOPED_TRACE(key);
    // Descriptor values name entries, so the picture keys must resolve to entries that exist.
    auto entry = package->entries.find(package->descriptor[key]);
    ASSERT_NE(entry, package->entries.end());
    ASSERT_GE(entry->second.size(), 8u);
    // An entry must be at least 8 bytes long, and this check looks at its first 4 bytes for the
    // PNG signature.
    EXPECT_EQ(std::memcmp(entry->second.data(), "\x89PNG", 4), 0);
    // A view into the package, not a copy.
    EXPECT_GE(entry->second.data(), bytes.data());
    EXPECT_LE(entry->second.data() + entry->second.size(), bytes.data() + bytes.size());
  }
}

TEST(ReadSkinPackage, ReadsTheShippedControlButtonSkin) {
  const Bytes bytes = ReadResource("close_button.skin");
  ASSERT_EQ(bytes.size(), 1128u);
  auto package = skinkit::ReadSkinPackage(bytes);
  ASSERT_TRUE(package.has_value());
  // The kind is compared byte for byte with the encoded value the package carries.
  EXPECT_EQ(package->descriptor["kind"], "\xBF\xD8\xD6\xC6\xB0\xB4\xC5\xA5");
  EXPECT_TRUE(package->entries.contains(package->descriptor["close.picture"]));
}

// The expected entry counts leave out the descriptor: a package holding only skin.ini has 0
// entries.
TEST(ReadSkinPackage, AcceptsWellFormedPackages) {
  const struct {
    const char* what;
    Bytes bytes;
    std::size_t entries;
  } cases[] = {
      {"descriptor only", Package({{"skin.ini", "kind=x\r\n"}}), 0},
      {"LF lines, blank lines", Package({{"skin.ini", "\nkind=x\n\nname=y\n"}}), 0},
      {"padding after the entries", Package({{"skin.ini", "kind=x"}, {"a.png", "abc"}}, 100), 1},
      {"empty entry", Package({{"skin.ini", "kind=x"}, {"empty", ""}}), 1},
      {"15-byte name", Package({{"skin.ini", "kind=x"}, {"fifteen-bytes.p", "z"}}), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto package = skinkit::ReadSkinPackage(c.bytes);
    ASSERT_TRUE(package.has_value());
    EXPECT_EQ(package->entries.size(), c.entries);
  }
}

TEST(ReadSkinPackage, RejectsDamagedPackages) {
  // Layout of this package: a 64-byte table, "kind=x" at 64, "abc" at 70 and 8 padding bytes,
  // giving a size field of 81. Offset 16+24 is the second record, holding "a.png".
  const Bytes good = Package({{"skin.ini", "kind=x"}, {"a.png", "abc"}}, 8);
  // Each case starts from a fresh copy of good, so only the one change differs.
  auto changed = [&](auto change) {
    Bytes b = good;
    change(&b);
    return b;
  };
  // Among these cases, "entry over the table" points the second entry at offset 20, inside the
  // table. "table past the end" asks for 16+24*60 bytes of table in an 81-byte package. "huge
  // offset" makes offset plus size overflow 32 bits. "cut short" leaves the size field at 81 over
  // 80 bytes.
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"header only, cut", Bytes(good.begin(), good.begin() + 10)},
      {"wrong magic", changed([](Bytes* b) { (*b)[0] = 'X'; })},
      {"wrong version", changed([](Bytes* b) { PutU16(b, 4, 2); })},
      {"no entries", changed([](Bytes* b) { PutU16(b, 6, 0); })},
      {"too many entries", changed([](Bytes* b) { PutU16(b, 6, 65); })},
      {"table past the end", changed([](Bytes* b) { PutU16(b, 6, 60); })},
      {"size field too large", changed([](Bytes* b) { PutU32(b, 8, 10000); })},
      {"cut short", Bytes(good.begin(), good.end() - 1)},
      {"entry past the end", changed([](Bytes* b) { PutU32(b, 16 + 24 + 20, 1000); })},
      {"entry over the table", changed([](Bytes* b) { PutU32(b, 16 + 24 + 16, 20); })},
      {"huge offset", changed([](Bytes* b) { PutU32(b, 16 + 24 + 16, 0xFFFFFFFF); })},
      {"empty name", changed([](Bytes* b) { (*b)[16 + 24] = 0; })},
      {"name not NUL-padded", changed([](Bytes* b) { (*b)[16 + 24 + 10] = 'q'; })},
      {"name fills 16 bytes", Package({{"skin.ini", "kind=x"}, {"sixteen-bytes.pn", "z"}})},
      {"first entry not the descriptor", Package({{"a.png", "abc"}, {"skin.ini", "kind=x"}})},
      {"two entries of one name", Package({{"skin.ini", "kind=x"}, {"a", "1"}, {"a", "2"}})},
      {"second descriptor", Package({{"skin.ini", "kind=x"}, {"skin.ini", "kind=y"}})},
      {"no kind", Package({{"skin.ini", "name=x"}})},
      {"line without =", Package({{"skin.ini", "kind=x\nbroken\n"}})},
      {"empty key", Package({{"skin.ini", "kind=x\n=v\n"}})},
      {"key twice", Package({{"skin.ini", "kind=x\nkind=y\n"}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every damage must give no package at all, not a partial one.
    EXPECT_FALSE(skinkit::ReadSkinPackage(c.bytes).has_value());
  }
}

}  // namespace
