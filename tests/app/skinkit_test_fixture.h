// File: tests/app/skinkit_test_fixture.h
//
// What the skin kit's tests share on every platform: the shipped control-button skin and the
// points that show how a 348 x 162 skinned frame is drawn.

#ifndef TESTS_APP_SKINKIT_TEST_FIXTURE_H_
#define TESTS_APP_SKINKIT_TEST_FIXTURE_H_

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace apptest::skinkit_test {

// CloseButtonSkin()
// Returns the bytes of the shipped control-button skin.
inline std::vector<std::uint8_t> CloseButtonSkin() {
  std::ifstream in(WEBCLIENT_RESOURCES_DIR "/close_button.skin", std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
}

// A point of the skinned frame's drawing (client coordinates) and what it shows.
struct FramePoint {
  const char* what;
  int x, y;
  bool blue;  // a blue of the skin, or the window's own client area
};

inline constexpr FramePoint kFramePoints[] = {
    {"title bar", 150, 16, true},
    {"border left", 0, 100, true},
    {"border bottom", 200, 161, true},
    {"client area", 200, 100, false},
};

}  // namespace apptest::skinkit_test

#endif  // TESTS_APP_SKINKIT_TEST_FIXTURE_H_
