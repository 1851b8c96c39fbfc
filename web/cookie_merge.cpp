// File: web/cookie_merge.cpp
//
// Cookie merge, built on the text primitives and RemoveDuplicateItems(). The names already in the
// received list are kept in a hash set, so that adding the previous items costs linear time
// rather than a search of the growing list for each of them.

#include "web/cookie_merge.h"

#include <algorithm>

#include "web/item_list.h"
#include "web/text_set_internal.h"

namespace {

const Text kItemSeparator = ";";
const Text kJoinSeparator = "; ";
const Text kDeletedMark = "=deleted";

bool IsDeleted(const Text& item) {
  return TextRight(item, TextLength(kDeletedMark)) == kDeletedMark;
}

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

  const TextList previousItems = TextSplit(previous, kItemSeparator);
  TextList mergedItems = TextSplit(received, kItemSeparator);

  // A previous item joins the list only when no item in it yet has its name; the names of the
  // items added join the set too, so of several previous items of one name only the first comes.
  // The set holds views of `names`, which is reserved in full so that its texts never move.
  TextList names;
  names.reserve(mergedItems.size() + previousItems.size());
  web_detail::TextSet taken(names.capacity());
  for (const Text& item : mergedItems) {
    taken.Insert(names.emplace_back(CookieName(item)));
  }
  for (const Text& item : previousItems) {
    if (taken.Insert(names.emplace_back(CookieName(item)))) {
      mergedItems.push_back(item);
    }
  }

  Text merged;
  for (const Text& item : mergedItems) {
    if (!IsDeleted(item)) {
      merged += item;
      merged += kJoinSeparator;
    }
  }
  merged = TextLeft(merged, TextLength(merged) - TextLength(kJoinSeparator));
  merged = RemoveDuplicateItems(merged, kJoinSeparator);

  if (previousCookies != nullptr) {
    *previousCookies = merged;
  }
  return merged;
}
