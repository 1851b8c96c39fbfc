// File: fuzz/fuzz_header_block.cpp
//
// Fuzz target for NormalizeHeaders() and CapitalizeFirst(). The result is compared with the steps
// of the normal form done over the reference scans, and its promises to the request routine are
// checked: it never ends with CR LF, cut at CR LF (byte by byte, as the receiver of the headers
// cuts them) it gives no empty line, every line holds ": ", and a second pass changes nothing
// unless a name still ends with "-". The block is cut into lines at every CR LF byte pair.

#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "text/text.h"
#include "web/header_block.h"

namespace {

using fuzz::Require;
using fuzz::Visible;

Text ReferenceCapitalizeFirst(std::string_view s) {
  Text out(s);
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 32);
  return out;
}

// The lines of `text` cut at every CR LF byte pair, as a receiver of the header block cuts them.
TextList LinesByBytes(std::string_view text) {
  TextList lines;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find("\r\n", from);
    if (at == std::string_view::npos) break;
    lines.emplace_back(text.substr(from, at - from));
    from = at + 2;
  }
  lines.emplace_back(text.substr(from));
  return lines;
}

Text ReferenceNormalize(std::string_view block) {
  Text output;
  for (const Text& line : LinesByBytes(block)) {
    if (fuzz::ReferenceFind(line, ": ", 0, false) == -1) continue;
    const TextList pieces = fuzz::ReferenceSplit(line, ": ");
    Text name;
    if (fuzz::ReferenceFind(pieces[0], "-", 0, false) == -1) {
      name = ReferenceCapitalizeFirst(pieces[0]);
    } else {
      TextList words;
      for (const Text& word : fuzz::ReferenceSplit(pieces[0], "-")) {
        words.push_back(ReferenceCapitalizeFirst(word));
      }
      name = fuzz::Join(words, "-");
    }
    output += name + ": " + (pieces.size() == 2 ? pieces[1] : Text()) + "\r\n";
  }
  if (output.size() >= 2) output.resize(output.size() - 2);
  return output;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const Text block = input.ConsumeRemainingBytesAsString();
  const std::string_view b = Visible(block);

  Require(CapitalizeFirst(block) == ReferenceCapitalizeFirst(b),
          "CapitalizeFirst upper-cases a first a-z and nothing else");

  const Text normal = NormalizeHeaders(block);
  Require(normal == ReferenceNormalize(b), "NormalizeHeaders agrees with its steps");
  if (normal.empty()) return 0;

  Require(normal.size() < 2 || normal.compare(normal.size() - 2, 2, "\r\n") != 0,
          "the normal form never ends with CR LF");
  bool nameEndsWithDash = false;
  for (const Text& line : LinesByBytes(normal)) {
    Require(!line.empty(), "the normal form cut at CR LF gives no empty line");
    const std::size_t nameEnd = line.find(": ");
    Require(nameEnd != Text::npos, "every line of the normal form holds \": \"");
    nameEndsWithDash = nameEndsWithDash || (nameEnd > 0 && line[nameEnd - 1] == '-');
  }
  Require(LinesByBytes(normal).size() <= LinesByBytes(b).size(), "normalising never adds a line");
  if (fuzz::IsAscii(b) && !nameEndsWithDash) {
    Require(NormalizeHeaders(normal) == normal,
            "a second pass changes nothing unless a name ends with \"-\"");
  }
  return 0;
}
