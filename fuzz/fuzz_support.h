// File: fuzz/fuzz_support.h
//
// What the fuzz targets share: a check that aborts with the name of the property that broke, the
// visible part of a text, and the plain reference scans of tests/support/reference_scan.h, so that
// the targets can compare the real routines with them.

#ifndef FUZZ_FUZZ_SUPPORT_H_
#define FUZZ_FUZZ_SUPPORT_H_

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "tests/support/reference_scan.h"
#include "text/text.h"

namespace fuzz {

// Require()
// Aborts the run, naming `property`, when `holds` is false; libFuzzer then keeps the input.
inline void Require(bool holds, const char* property) {
  if (!holds) {
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
  }
}

// Visible()
// The bytes of `text` in front of its first NUL: what every routine reads.
inline std::string_view Visible(const Text& text) {
  const std::size_t nul = text.find('\0');
  return nul == Text::npos ? std::string_view(text) : std::string_view(text).substr(0, nul);
}

// The reference scans of the searches, shared with the tests.
using reference::ByteAt;
using reference::Fold;
using reference::ReferenceFind;
using reference::ReferenceFindLast;
using reference::ReferenceReplace;
using reference::ReferenceSplit;
using reference::ScanStarts;
using reference::StandsAt;

// Join()
// The items with `separator` between each two.
inline Text Join(const TextList& items, std::string_view separator) {
  Text joined;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != 0) joined += separator;
    joined += items[i];
  }
  return joined;
}

// PickInt()
// An int for a position or count: mostly near the text's length, sometimes anything at all.
inline int PickInt(FuzzedDataProvider& data, int length) {
  if (data.ConsumeBool()) return data.ConsumeIntegralInRange<int>(-3, length + 3);
  return data.ConsumeIntegral<int>();
}

// PickOptionalInt()
// Absent, or a value as PickInt() gives it.
inline std::optional<int> PickOptionalInt(FuzzedDataProvider& data, int length) {
  if (data.ConsumeBool()) return std::nullopt;
  return PickInt(data, length);
}

// IsAscii()
// True when no byte of `s` is 0x80 or above: a text in which no two bytes pair up.
inline bool IsAscii(std::string_view s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace fuzz

#endif  // FUZZ_FUZZ_SUPPORT_H_
