// File: web/cookie_merge.cpp
//
// Cookie merge, built on the text primitives and RemoveDuplicateItems(). Whether a name was
// taken before is looked up by hash (FirstOccurrences()), so that adding the previous items costs
// linear time rather than a search of the growing list for each of them. The items stay views
// into the cookie texts; only their names are copied, one after another into one buffer.

#include "web/cookie_merge.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "web/first_occurrences_internal.h"
#include "web/item_list.h"

namespace {

const Text kItemSeparator = ";";
const Text kJoinSeparator = "; ";
constexpr std::string_view kDeletedMark = "=deleted";

bool IsDeleted(std::string_view item) { return item.ends_with(kDeletedMark); }

}  // namespace

Text CookieName(const Text& item) {
  const int equals = TextFind(item, "=");
  return TrimBoth(equals == -1 ? item : TextLeft(item, equals - 1));
}

bool ListHasCookie(const TextList& items, const Text& name) {
  return std::ranges::any_of(items, [&](const Text& item) { return CookieName(item) == name; });
}

Text MergeCookies(Text* previousCookies, Text* receivedCookies) {
  // Both arguments lose their spaces at once, in the caller's variables.
  const Text previous = RemoveAllSpaces(previousCookies != nullptr ? *previousCookies : Text());
  if (previousCookies != nullptr) {
    *previousCookies = previous;
  }
  const Text received = RemoveAllSpaces(receivedCookies != nullptr ? *receivedCookies : Text());
  if (receivedCookies != nullptr) {
    *receivedCookies = received;
  }

  // The received items come first, each of them; a previous item joins only when no item in
  // front of it, received or previous, has its name. Items that end in "=deleted" count like any
  // other and are left out of the joined text.
  // The names are kept one after another in `names`: no name is longer than its item, so `names`
  // is reserved in full and the views of it stay valid.
  std::vector<std::string_view> items = TextPieces(received, kItemSeparator);
  const std::size_t receivedCount = items.size();
  const std::vector<std::string_view> previousItems = TextPieces(previous, kItemSeparator);
  items.insert(items.end(), previousItems.begin(), previousItems.end());
  Text names;
  names.reserve(received.size() + previous.size());
  std::vector<std::string_view> itemNames;
  itemNames.reserve(items.size());
  for (const std::string_view item : items) {
    const std::size_t start = names.size();
    names += CookieName(Text(item));
    itemNames.push_back(std::string_view(names).substr(start));
  }
  const std::vector<unsigned char> newName = web_detail::FirstOccurrences(itemNames);

  Text merged;
  merged.reserve(received.size() + previous.size() + items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    if ((i < receivedCount || newName[i] != 0) && !IsDeleted(items[i])) {
      merged += items[i];
      merged += kJoinSeparator;
    }
  }
  merged.resize(merged.size() - std::min(merged.size(), kJoinSeparator.size()));
  merged = RemoveDuplicateItems(merged, kJoinSeparator);

  if (previousCookies != nullptr) {
    *previousCookies = merged;
  }
  return merged;
}
