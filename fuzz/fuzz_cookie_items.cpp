// File: fuzz/fuzz_cookie_items.cpp
//
// Fuzz target for the cookie merge and the item list helpers: MergeCookies(), CookieName(),
// ListHasCookie(), RemoveDuplicateItems(), SplitCharacters() and FindInList(). Each routine is
// compared with its steps done over the reference scans, and the promises to its callers are
// checked: a merged cookie text holds no "=deleted" item and no two equal items, the previous
// cookies hold the result on return, the received ones lose their spaces and nothing else, and the
// characters of a text put together again give back the text.

#include <cstdint>
#include <optional>
#include <set>
#include <unordered_set>

#include "fuzz/fuzz_support.h"
#include "text/text.h"
#include "web/cookie_merge.h"
#include "web/item_list.h"

namespace {

using fuzz::Require;
using fuzz::Visible;

// Cuts s into pieces: a byte of 0x81 or above takes the byte behind it, and so does CR when LF
// follows, while every other byte stands alone. For example, "a\r\nb" gives "a", "\r\n" and "b".
// Put back together, the pieces always give s.
TextList ReferenceCharacters(std::string_view s) {
  TextList characters;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t size = 1;
    // A lead byte or CR that is the last byte of s has no follower, so this test keeps it as a
    // piece of one byte and substr never reaches past the end.
    if (i + 1 < s.size()) {
      const unsigned char byte = fuzz::ByteAt(s, i);
      if (byte >= 0x81 || (byte == 0x0D && s[i + 1] == 0x0A)) size = 2;
    }
    characters.emplace_back(s.substr(i, size));
    i += size;
  }
  return characters;
}

// Keeps the first copy of each item in its place and drops later equal ones, because set::insert
// returns false in .second for an item already seen. {"a","b","a"} gives {"a","b"}, and since
// items compare byte for byte, "A" and "a" both stay.
TextList FirstOfEach(const TextList& items) {
  std::set<Text> seen;
  TextList kept;
  for (const Text& item : items) {
    if (seen.insert(item).second) kept.push_back(item);
  }
  return kept;
}

// ReferenceFind gives a 1-based position or -1, so equals - 1 is the count of bytes in front of
// the first "=". " id = 5" gives 5, so substr(0, 4) is " id " and trims to "id". An item without
// "=" is its whole text, trimmed.
Text ReferenceCookieName(const Text& item) {
  const int equals = fuzz::ReferenceFind(item, "=", 0, false);
  return TrimBoth(equals == -1 ? item : item.substr(0, static_cast<std::size_t>(equals) - 1));
}

// The size test keeps compare from starting in front of the text's first byte when the item is
// shorter than the 8 bytes of "=deleted".
bool EndsDeleted(const Text& item) {
  return item.size() >= 8 && item.compare(item.size() - 8, 8, "=deleted") == 0;
}

// Received items come first. Each previous item follows only if no item already in merged has its
// name, and that includes earlier previous items. Then items ending in "=deleted" are dropped. For
// example, previous "a=1; b=2" and received "a=3" give "a=3; b=2".
Text ReferenceMerge(const Text& previous, const Text& received) {
  const TextList previousItems = fuzz::ReferenceSplit(RemoveAllSpaces(previous), ";");
  TextList merged = fuzz::ReferenceSplit(RemoveAllSpaces(received), ";");
  for (const Text& item : previousItems) {
    const Text name = ReferenceCookieName(item);
    bool taken = false;
    for (const Text& other : merged) taken = taken || ReferenceCookieName(other) == name;
    if (!taken) merged.push_back(item);
  }
  Text joined;
  for (const Text& item : merged) {
    if (!EndsDeleted(item)) joined += item + "; ";
  }
  // Cuts off the "; " that the loop wrote behind the last item. When every item was deleted,
  // joined stays empty and nothing is cut.
  if (joined.size() >= 2) joined.resize(joined.size() - 2);
  // The kept items are split out again so that FirstOfEach can drop later equal copies. For
  // example, received "x;x" comes out as "x" once.
  return fuzz::Join(FirstOfEach(fuzz::ReferenceSplit(joined, "; ")), "; ");
}

// MergeCookies writes through both pointers, so it gets copies and the inputs stay whole for the
// reference. The checks cover the result, what each text holds afterwards, and the calls with one
// or both pointers null.
void CheckMerge(const Text& previousIn, const Text& receivedIn) {
  Text previous = previousIn;
  Text received = receivedIn;
  const Text merged = MergeCookies(&previous, &received);
  Require(merged == ReferenceMerge(previousIn, receivedIn), "MergeCookies agrees with its steps");
  Require(previous == merged, "the previous cookies hold the result on return");
  Require(received == RemoveAllSpaces(receivedIn), "the received cookies lose their spaces only");

  std::unordered_set<Text> items;
  for (const Text& item : fuzz::ReferenceSplit(merged, "; ")) {
    Require(!EndsDeleted(item), "a merged cookie text holds no \"=deleted\" item");
    Require(items.insert(item).second, "a merged cookie text holds no two equal items");
  }

  // A fresh copy is needed because previous now holds the merged text.
  Text alone = previousIn;
  const Text mergedAlone = MergeCookies(&alone, nullptr);
  Require(mergedAlone == ReferenceMerge(previousIn, {}), "absent received cookies read as empty");
  Require(alone == mergedAlone, "the previous cookies hold the result with no received ones");
  Text receivedOnly = receivedIn;
  Require(MergeCookies(nullptr, &receivedOnly) == ReferenceMerge({}, receivedIn),
          "absent previous cookies read as empty");
  Require(receivedOnly == RemoveAllSpaces(receivedIn), "the received cookies lose their spaces");
  Require(MergeCookies(nullptr, nullptr).empty(), "two absent texts merge to nothing");
}

// The items are cut at ";" by TextSplit, and each name must equal the reference name. has records
// whether any name equals the visible part of name, and ListHasCookie must give exactly that:
// "a=1;b=2" with name "b" gives true.
void CheckCookieNames(const Text& text, const Text& name) {
  const TextList items = TextSplit(text, ";");
  bool has = false;
  for (const Text& item : items) {
    const Text itemName = CookieName(item);
    Require(itemName == ReferenceCookieName(item), "CookieName is the trimmed text before \"=\"");
    Require(TrimBoth(itemName) == itemName, "a cookie name has no spaces to trim");
    has = has || itemName == Visible(name);
  }
  Require(ListHasCookie(items, Text(Visible(name))) == has,
          "ListHasCookie tells whether some item has the name");
}

// With a delimiter, the expected result is the visible text split at it, with the first copy of
// each item kept and joined again by the same delimiter, so "a;b;a" with ";" gives "a;b". Without
// one, the unit is a character as ReferenceCharacters cuts it, so "abca" gives "abc" and a
// two-byte character counts as one unit.
void CheckDuplicates(const Text& text, const std::optional<Text>& delimiter) {
  const std::string_view s = Visible(text);
  const Text result = RemoveDuplicateItems(text, delimiter);
  if (delimiter) {
    const std::string_view d = Visible(*delimiter);
    Require(result == fuzz::Join(FirstOfEach(fuzz::ReferenceSplit(s, d)), d),
            "RemoveDuplicateItems joins the first of each item with the delimiter");
  } else {
    Text want;
    for (const Text& c : FirstOfEach(ReferenceCharacters(s))) want += c;
    Require(result == want, "RemoveDuplicateItems keeps the first of each character");
  }
  Require(result.size() <= s.size(), "RemoveDuplicateItems never makes a text longer");
}

// The list starts with three stale items, so matching ReferenceCharacters requires SplitCharacters
// to replace the list's contents rather than append to them. The count it returns must be the new
// length.
void CheckCharacters(const Text& text) {
  const std::string_view s = Visible(text);
  TextList list = {"old", "items", Text(s)};
  const int count = SplitCharacters(text, &list);
  Require(count == static_cast<int>(list.size()), "SplitCharacters returns the list's length");
  Require(SplitCharacters(text) == count, "SplitCharacters without a list counts the same");
  Require(list == ReferenceCharacters(s), "SplitCharacters cuts as its rules say");

  Text rebuilt;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Text& c = list[i];
    // Checks each piece against the two cutting rules directly, apart from ReferenceCharacters.
    Require(c.size() == 1 || c.size() == 2, "a character is one or two bytes");
    if (c.size() == 2) {
      Require(static_cast<unsigned char>(c[0]) >= 0x81 || c == "\r\n",
              "a two-byte character is a lead byte with its follower, or CR LF");
    }
    rebuilt += c;
  }
  Require(rebuilt == s, "the characters put together give back the text");

  // The text may be one of the list's own items.
  TextList aliased = {Text(s)};
  Require(SplitCharacters(aliased[0], &aliased) == count && aliased == list,
          "SplitCharacters may cut one of the list's own items");

  // FindInList returns a 1-based position, so at - 1 indexes the item. The inner loop requires
  // that no earlier item equals c, so in {"a","b","a"} the last "a" must be found at 1.
  for (const Text& c : list) {
    const int at = FindInList(list, c);
    Require(at >= 1 && list[static_cast<std::size_t>(at) - 1] == c,
            "FindInList finds an item of the list");
    for (int i = 1; i < at; ++i) Require(list[i - 1] != c, "FindInList finds the first equal item");
  }
  // Every item is one or two bytes long, so this text of three bytes cannot equal any item.
  Require(FindInList(list, "\x01\x02\x03") == -1, "a text longer than every item is not found");
  Require(FindInList({}, Text(s)) == -1, "an empty list holds nothing");
}

}  // namespace

// The same two texts feed every check. previous is the cookie text and the text to dedupe, and
// received is also the cookie name and the text cut into characters. The delimiter is absent half
// the time and at most 8 bytes otherwise. The second CheckDuplicates call fixes it at "; ", the
// separator the merge writes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const Text previous = input.ConsumeRandomLengthString();
  const Text received = input.ConsumeRandomLengthString();
  const bool withDelimiter = input.ConsumeBool();
  const std::optional<Text> delimiter =
      withDelimiter ? std::optional<Text>(input.ConsumeRandomLengthString(8)) : std::nullopt;

  CheckMerge(previous, received);
  CheckCookieNames(previous, received);
  CheckDuplicates(previous, delimiter);
  CheckDuplicates(previous, "; ");
  CheckCharacters(received);
  return 0;
}
