// File: fuzz/fuzz_marker_text.cpp
//
// Fuzz target for TextBetween(), TextLeftOf() and TextAfterColon(). Each routine is compared with
// the same steps done over the plain reference scans, and the shape of its result is checked: a
// run of the text's own bytes, with the markers standing right around it.

#include <cstdint>
#include <optional>

#include "fuzz/fuzz_support.h"
#include "text/text.h"
#include "web/marker_text.h"

namespace {

using fuzz::Require;
using fuzz::Visible;

// A marker may carry this byte sequence where a quote belongs. Unescape turns each copy back into
// a quote before the reference scans run.
const Text kQuoteEscape = "#\xD2\xFD\xBA\xC5";

// Works on the visible part of the marker and replaces every copy of kQuoteEscape with one quote,
// scanning from the start, case-sensitive, with no count limit.
Text Unescape(const Text& marker) {
  return fuzz::ReferenceReplace(Visible(marker), kQuoteEscape, "\"", 0, std::nullopt, true);
}

// The expected text starts right behind the first opening at or after start and ends in front of
// the first closing found from there. It is empty when either marker is missing or they touch.
// With 1-based positions, "x[ab]" with "[" and "]" gives a=2, from=3, b=5, so want is s.substr(2,
// 2) = "ab".
void CheckBetween(const Text& text, const Text& startMarker, const Text& endMarker, int start,
                  bool ignoreCase) {
  const std::string_view s = Visible(text);
  const Text between = TextBetween(text, startMarker, endMarker, start, ignoreCase);

  const Text opening = Unescape(startMarker);
  const Text closing = Unescape(endMarker);
  Text want;
  const int a = fuzz::ReferenceFind(s, opening, start, ignoreCase);
  if (a != -1) {
    const int from = a + static_cast<int>(opening.size());
    const int b = fuzz::ReferenceFind(s, closing, from, ignoreCase);
    if (b != -1 && b > from) want = Text(s.substr(static_cast<std::size_t>(from) - 1, b - from));
  }
  Require(between == want, "TextBetween agrees with its steps over the reference scans");

  Require(s.find(between) != std::string_view::npos, "TextBetween gives a run of the text's bytes");
  if (Visible(endMarker).empty()) Require(between.empty(), "an empty end marker gives nothing");
  if (!between.empty()) {
    // a - 1 + opening.size() is the 0-based index of the first byte behind the opening, so the
    // closing must start at that index plus between.size().
    const std::size_t at = static_cast<std::size_t>(a) - 1 + opening.size();
    Require(fuzz::StandsAt(s, at + between.size(), closing, ignoreCase),
            "the end marker stands right behind TextBetween's result");
  }
  // The markers as Unescape left them must give the same text, so the escape changes nothing but
  // the quote it stands for.
  Require(TextBetween(text, opening, closing, start, ignoreCase) == between,
          "a marker with its quote escapes already replaced gives the same result");
}

// A start of 0 or below is scanned from 1, and the expected text is everything in front of the
// first marker found. "key: v" with ": " gives c=4, so the result is "key".
void CheckLeftOf(const Text& text, const Text& marker, int start, bool ignoreCase) {
  const std::string_view s = Visible(text);
  const Text left = TextLeftOf(text, marker, start, ignoreCase);
  const int c = fuzz::ReferenceFind(s, Visible(marker), start <= 0 ? 1 : start, ignoreCase);
  Require(left == (c == -1 ? Text() : Text(s.substr(0, static_cast<std::size_t>(c) - 1))),
          "TextLeftOf agrees with its steps over the reference scan");
  Require(s.substr(0, left.size()) == left, "TextLeftOf gives the beginning of the text");
  if (Visible(marker).empty()) Require(left.empty(), "an empty marker gives nothing");
  if (!left.empty()) {
    Require(fuzz::StandsAt(s, left.size(), Visible(marker), ignoreCase),
            "the marker stands right behind TextLeftOf's result");
  }
}

// colon is 1-based, so substr(colon) starts right behind the first ":". "a: b " gives behind = " b
// " and the result "b".
void CheckAfterColon(const Text& text) {
  const std::string_view s = Visible(text);
  const Text after = TextAfterColon(text);
  const int colon = fuzz::ReferenceFind(s, ":", 0, false);
  if (colon == -1) {
    Require(after.empty(), "a text without a colon gives nothing");
    return;
  }
  const std::string_view behind = s.substr(static_cast<std::size_t>(colon));
  Require(after == TrimBoth(Text(behind)), "TextAfterColon is the trimmed text behind the colon");
  Require(behind.find(after) != std::string_view::npos,
          "TextAfterColon gives a run of the bytes behind the first colon");
  Require(TrimBoth(after) == after, "TextAfterColon's result has no spaces to trim");
}

}  // namespace

// The texts are fuzzed freely, but PickInt mostly keeps start near the visible length. Every check
// gets the same start and case switch, and CheckLeftOf runs once with each marker, escape
// included.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const Text text = input.ConsumeRandomLengthString();
  Text startMarker = input.ConsumeRandomLengthString();
  Text endMarker = input.ConsumeRandomLengthString();
  // The quote escape is long; put it in now and then so that its road is taken often.
  if (input.ConsumeBool()) startMarker += kQuoteEscape;
  if (input.ConsumeBool()) endMarker = kQuoteEscape + endMarker;
  const int start = fuzz::PickInt(input, static_cast<int>(Visible(text).size()));
  const bool ignoreCase = input.ConsumeBool();

  CheckBetween(text, startMarker, endMarker, start, ignoreCase);
  CheckLeftOf(text, startMarker, start, ignoreCase);
  CheckLeftOf(text, endMarker, start, ignoreCase);
  CheckAfterColon(text);
  return 0;
}
