// File: tests/app/resources_test.cpp
//
// The resource files: their sizes, the icon's header fields and image layout, and the copies
// built into the program.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "resources/embedded.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the file whole. A file that cannot be opened gives an empty vector.
Bytes ReadResource(const std::string& name) {
  std::ifstream in(std::string(WEBCLIENT_RESOURCES_DIR) + "/" + name, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads `size` bytes at `at` as little-endian, starting from the highest byte and shifting each
// one in. For example, bytes 16 00 00 00 at offset 18 give 22. b.at throws past the end, so a
// short file fails the test rather than reading beyond it.
std::uint32_t Le(const Bytes& b, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | b.at(at + i);
  return v;
}

TEST(Resources, FilesHaveTheirSizes) {
  const struct {
    const char* name;
    std::size_t size;
  } files[] = {
      {"window.skin", 4227},
      {"close_button.skin", 1128},
      {"window.ico", 38078},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    // The sizes are exact, so any change to a file must update this table.
    EXPECT_EQ(ReadResource(f.name).size(), f.size);
  }
  // The form's size is not fixed here, only that it is present.
  EXPECT_FALSE(ReadResource("main_window.form").empty());
}

TEST(Resources, ProgramCarriesTheFilesBytes) {
  const Bytes skin = ReadResource("window.skin");
  const Bytes icon = ReadResource("window.ico");
  // The four-iterator std::equal also fails when the lengths differ.
  EXPECT_TRUE(std::equal(skin.begin(), skin.end(), kSkinPackage.begin(), kSkinPackage.end()));
  EXPECT_TRUE(std::equal(icon.begin(), icon.end(), kWindowIcon.begin(), kWindowIcon.end()));
}

TEST(Resources, IconHeaderDirectoryAndImageLayout) {
  const Bytes icon = ReadResource("window.ico");
  // This check guards the fixed offsets below against a file that is too short.
  ASSERT_EQ(icon.size(), 38078u);
  const struct {
    const char* field;
    std::size_t at;
    int size;
    std::uint32_t value;
  } fields[] = {
      // File header.
      {"reserved", 0, 2, 0},
      {"type (icon)", 2, 2, 1},
      {"image count", 4, 2, 1},
      // Directory entry.
      {"width", 6, 1, 96},
      {"height", 7, 1, 96},
      {"colour count", 8, 1, 0},
      {"entry reserved", 9, 1, 0},
      {"planes", 10, 2, 1},
      {"bits per pixel", 12, 2, 32},
      {"image size", 14, 4, 38056},
      {"image offset", 18, 4, 22},
      // BITMAPINFOHEADER at the image offset.
      {"header size", 22, 4, 40},
      {"bitmap width", 26, 4, 96},
      {"bitmap height (doubled)", 30, 4, 192},
      {"bitmap planes", 34, 2, 1},
      {"bitmap bits", 36, 2, 32},
      {"compression", 38, 4, 0},
      {"bitmap image size", 42, 4, 36864},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(f.field);
    EXPECT_EQ(Le(icon, f.at, f.size), f.value);
  }
  // 40 + 36,864 pixel bytes + 1,152 mask bytes fill the image exactly.
  EXPECT_EQ(22u + 40u + 36864u + 1152u, icon.size());
}

// Pixel data begins after the 22-byte file part and the 40-byte header: 62. Each pixel is 4 bytes
// with alpha in the fourth, and each mask row has 96 bits, which is 12 bytes, with the leftmost
// pixel in the high bit. For example, x=10 reads byte 1 with bit 0x20. Both tables share one row
// order, so the same row index is used for each.
TEST(Resources, IconMaskMatchesItsTransparentPixels) {
  const Bytes icon = ReadResource("window.ico");
  ASSERT_EQ(icon.size(), 38078u);
  const std::size_t pixels = 22 + 40;
  const std::size_t mask = pixels + 36864;
  int transparent = 0, opaque = 0;
  for (int row = 0; row < 96; ++row) {
    for (int x = 0; x < 96; ++x) {
      const std::uint8_t alpha = icon[pixels + (row * 96 + x) * 4 + 3];
      const bool masked = icon[mask + row * 12 + x / 8] & (0x80 >> (x % 8));
      EXPECT_EQ(masked, alpha == 0) << "row " << row << " x " << x;
      (alpha == 0 ? transparent : opaque)++;
    }
  }
  // A picture with a shape: some of both.
  EXPECT_GT(transparent, 100);
  // The thresholds show that the mask is neither all set nor all clear.
  EXPECT_GT(opaque, 4000);
}

}  // namespace
