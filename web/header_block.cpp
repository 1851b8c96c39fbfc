// File: web/header_block.cpp
//
// Header block normalisation, built on the text primitives.

#include "web/header_block.h"

namespace {

const Text kLineBreak = "\r\n";
const Text kNameEnd = ": ";

// Returns `name` with the first byte of each "-"-separated word capitalised. The words are cut
// with TextSplit(), so inner and leading dashes stay and a dash at the very end is lost.
Text CapitalizeName(const Text& name) {
  if (TextFind(name, "-") == -1) {
    return CapitalizeFirst(name);
  }
  const TextList words = TextSplit(name, "-");
  Text rebuilt;
  for (std::size_t i = 0; i < words.size(); ++i) {
    rebuilt += CapitalizeFirst(words[i]);
    if (i + 1 < words.size()) {
      rebuilt += "-";
    }
  }
  return rebuilt;
}

}  // namespace

Text CapitalizeFirst(const Text& text) {
  return ToUpperAscii(TextLeft(text, 1)) + TextMid(text, 2, TextLength(text));
}

Text NormalizeHeaders(const Text& block) {
  Text output;
  for (const Text& line : TextSplit(block, kLineBreak)) {
    if (TextFind(line, kNameEnd) == -1) {
      continue;
    }
    const TextList pieces = TextSplit(line, kNameEnd);
    if (pieces.empty()) {
      continue;  // Not reached: a line holding ": " always has a piece in front of it.
    }
    output += CapitalizeName(pieces.front());
    output += kNameEnd;
    if (pieces.size() == 2) {
      output += pieces[1];
    }
    output += kLineBreak;
  }
  return TextLeft(output, TextLength(output) - TextLength(kLineBreak));
}
