// File: web/item_list.cpp
//
// The item list helpers. RemoveDuplicateItems() looks its items up by hash (or, for characters, in
// a table of every possible character) instead of searching the list of items taken, so a text of
// many items costs time linear in its size.

#include "web/item_list.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "web/first_occurrences_internal.h"

namespace {

constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kLf = 0x0A;
// The lowest byte that takes the byte after it into its character.
constexpr unsigned char kFirstLeadByte = 0x81;

// Calls `visit(offset, size)` for each character of the first `length` bytes of `bytes`, in
// order, under the rules of SplitCharacters(); offsets are 0-based.
template <typename Visit>
void ForEachCharacter(const char* bytes, int length, Visit visit) {
  int offset = 0;
  while (offset < length) {
    int size = 1;
    if (offset + 1 < length) {
      const auto byte = static_cast<unsigned char>(bytes[offset]);
      const auto next = static_cast<unsigned char>(bytes[offset + 1]);
      if (byte >= kFirstLeadByte || (byte == kCr && next == kLf)) {
        size = 2;
      }
    }
    visit(offset, size);
    offset += size;
  }
}

// One slot for each one-byte character, then one for each two-byte character.
constexpr std::size_t kCharacterSlots = 256 + 256 * 256;

std::size_t CharacterSlot(const char* character, int size) {
  const auto first = static_cast<unsigned char>(character[0]);
  if (size == 1) {
    return first;
  }
  const auto second = static_cast<unsigned char>(character[1]);
  return 256 + (static_cast<std::size_t>(first) << 8) + second;
}

// RemoveDuplicateItems() without a delimiter: the first occurrence of each character, in order.
Text RemoveDuplicateCharacters(const Text& text) {
  std::vector<bool> taken(kCharacterSlots, false);
  Text output;
  const char* bytes = text.data();
  ForEachCharacter(bytes, TextLength(text), [&](int offset, int size) {
    const std::size_t slot = CharacterSlot(bytes + offset, size);
    if (!taken[slot]) {
      taken[slot] = true;
      output.append(bytes + offset, static_cast<std::size_t>(size));
    }
  });
  return output;
}

}  // namespace

Text RemoveDuplicateItems(const Text& text, const std::optional<Text>& delimiter) {
  if (!delimiter.has_value()) {
    return RemoveDuplicateCharacters(text);
  }
  const Text separator = TextLeft(*delimiter, TextLength(*delimiter));

  const std::vector<std::string_view> items = TextPieces(text, separator);
  const std::vector<unsigned char> first = web_detail::FirstOccurrences(items);
  Text output;
  output.reserve(static_cast<std::size_t>(TextLength(text)) + separator.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (first[i] != 0) {
      output += items[i];
      output += separator;
    }
  }
  // Without the separator behind the last item; cut in place, since a copy of a big text costs as
  // much as the rest.
  output.resize(output.size() - std::min(output.size(), separator.size()));
  return output;
}

int SplitCharacters(const Text& text, TextList* list) {
  const char* bytes = text.data();
  const int length = TextLength(text);
  int count = 0;
  ForEachCharacter(bytes, length, [&](int, int) { ++count; });
  if (list == nullptr) {
    return count;
  }
  // Built aside and moved in last, so that `text` may be one of the list's own items; counted
  // first, so that the list is allocated once.
  TextList characters;
  characters.reserve(static_cast<std::size_t>(count));
  ForEachCharacter(bytes, length, [&](int offset, int size) {
    characters.emplace_back(bytes + offset, static_cast<std::size_t>(size));
  });
  *list = std::move(characters);
  return count;
}

int FindInList(const TextList& list, const Text& text) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == text) {
      return static_cast<int>(i + 1);
    }
  }
  return -1;
}
