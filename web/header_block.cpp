// File: web/header_block.cpp
//
// Header block normalisation, built on the text primitives.

#include "web/header_block.h"

#include <string_view>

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

// Cuts `block` into its lines at every CR LF, with the items TextSplit() would give: none for the
// empty text, empty items for empty lines, none behind a final line break. The pair is looked for
// byte by byte rather than character by character. In GBK text the two agree, since CR is never
// the second byte of a character; but a lead byte left alone in front of a CR (a character cut in
// half) would otherwise take the CR into its character and hide the line break, running two
// lines together and letting the result end with CR LF.
TextList SplitLines(const Text& block) {
  const Text visible = TextLeft(block, TextLength(block));
  const std::string_view rest(visible);
  TextList lines;
  std::size_t from = 0;
  while (from < rest.size()) {
    const std::size_t lineEnd = rest.find(kLineBreak, from);
    if (lineEnd == std::string_view::npos) {
      lines.emplace_back(rest.substr(from));
      break;
    }
    lines.emplace_back(rest.substr(from, lineEnd - from));
    from = lineEnd + kLineBreak.size();
  }
  return lines;
}

}  // namespace

Text CapitalizeFirst(const Text& text) {
  return ToUpperAscii(TextLeft(text, 1)) + TextMid(text, 2, TextLength(text));
}

Text NormalizeHeaders(const Text& block) {
  Text output;
  for (const Text& line : SplitLines(block)) {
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
