// File: resources/embedded.h
//
// The program's constant byte buffers, built into it from the files in resources/ (see
// resources/CMakeLists.txt). They exist before any window and stay valid until the process ends.

#ifndef RESOURCES_EMBEDDED_H_
#define RESOURCES_EMBEDDED_H_

#include <array>
#include <cstdint>

// The frame control's window skin: a skin package (platform/skinkit/skin_package.h).
extern const std::array<std::uint8_t, 4227> kSkinPackage;

// The window icon: an ICO file with one 96 x 96, 32-bit image and its AND mask.
extern const std::array<std::uint8_t, 38078> kWindowIcon;

#endif  // RESOURCES_EMBEDDED_H_
