// Tests of the cookie merge: MergeCookies(), CookieName() and ListHasCookie().

#include "web/cookie_merge.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "web/item_list.h"

namespace {

// One table row. `previous` and `received` are the inputs. `want` is both the return value and
// what `previous` must hold after the call, because the merge writes its result back into it.
// `receivedAfter` is the space-free form `received` is rewritten to, for example "b=9; c=3"
// becomes "b=9;c=3".
struct MergeCase {
  Text previous, received;
  Text want, receivedAfter;
};

// Works on copies because MergeCookies() writes through both pointers and the table rows are
// const.
void ExpectMerge(const MergeCase& c) {
  // Table rows have no names, so both inputs are put into every failure message.
  SCOPED_TRACE("previous \"" + c.previous + "\", received \"" + c.received + "\"");
  Text previous = c.previous;
  Text received = c.received;
  // Three separate checks: the returned text, the rewritten previous text, and the received text
  // with its spaces removed.
  EXPECT_EQ(MergeCookies(&previous, &received), c.want);
  EXPECT_EQ(previous, c.want);
  EXPECT_EQ(received, c.receivedAfter);
}

// Worked row: previous "a=1; b=2" and received "b=9; c=3". The received items come first, in their
// order. a=1 is appended because no listed item is named a. b=2 is skipped because b=9 already has
// its name. The result is "b=9; c=3; a=1". An item ending in "=deleted" is left out of the result,
// yet it still keeps a previous item of its name out, as "b=deleted" does here.
TEST(MergeCookies, Table) {
  const MergeCase cases[] = {
      {"", "", "", ""},
      {"a=1; b=2", "", "a=1; b=2", ""},
      {"", "c=3", "c=3", "c=3"},
      {"a=1; b=2", "b=9; c=3", "b=9; c=3; a=1", "b=9;c=3"},
      {"a=1; b=2", "b=deleted", "a=1", "b=deleted"},
      {"a=1; b=deleted", "c=3", "c=3; a=1", "c=3"},
      {"a=1", "a=deleted; a=5", "a=5", "a=deleted;a=5"},
      {"x=DELETED", "", "x=DELETED", ""},
      {"=deleted", "", "", ""},
      {"b=deleted; b=1", "", "", ""},
      {"b=1; b=deleted", "", "b=1", ""},
      {"a=1;", "c=3;", "c=3; a=1", "c=3;"},
      {";a=1", "", "; a=1", ""},
      {"a=1;;b=2", "", "a=1; ; b=2", ""},
      {"a=1;;", "", "a=1", ""},
      {"a=1", ";", "; a=1", ";"},
      {"a = 1 ; b=2", "c=x y", "c=xy; a=1; b=2", "c=xy"},
      {"a=1; a=2", "", "a=1", ""},
      {"a=1; b=2; a=1", "", "a=1; b=2", ""},
      {"", "a=1; a=2", "a=1; a=2", "a=1;a=2"},
      {"a=1", "a=1; a=1", "a=1", "a=1;a=1"},
      {"A=1", "a=2", "a=2; A=1", "a=2"},
      {"flag; x=1", "flag=on", "flag=on; x=1", "flag=on"},
      {"a=1=2", "a=3", "a=3", "a=3"},
      {"=x; =y", "", "=x", ""},
      {"Cookie: a=1; b=2", "c=3", "c=3; Cookie:a=1; b=2", "c=3"},
  };
  for (const auto& c : cases) {
    ExpectMerge(c);
  }
}

// Splitting at ";" and "=" goes character by character, so an item holding a lead byte before ";"
// stays one item. For example, "a=\xD6;b=1" comes back unchanged, with no "; " put in.
TEST(MergeCookies, SpacesAndOtherBytes) {
  const MergeCase cases[] = {
      // The full-width space goes like the ASCII one; a tab stays inside its item.
      {"a=1\xA1\xA1;b=2", "", "a=1; b=2", ""},
      {"", "c=\xA1\xA1x ;\xA1\xA1y=4", "c=x; y=4", "c=x;y=4"},
      {"a=1;\tb=2", "", "a=1; \tb=2", ""},
      {"\tb=1", "b=2", "b=2; \tb=1", "b=2"},
      {"a=1\t", "a=2", "a=2", "a=2"},
      // Two-byte names and values; ";" and "=" behind a lead byte belong to its character.
      {"\xD6\xD0=\xCE\xC4; x=1", "\xD6\xD0=\xC4\xE3", "\xD6\xD0=\xC4\xE3; x=1",
       "\xD6\xD0=\xC4\xE3"},
      {"a=\xD6;b=1", "", "a=\xD6;b=1", ""},
      {"\xD6=1; \xD6=2", "", "\xD6=1; \xD6=2", ""},
      // Only the lower-case mark, as the item's last 8 bytes, deletes.
      {"a=1", "a=deleted;", "", "a=deleted;"},
      {"a=1", "a=deletedX", "a=deletedX", "a=deletedX"},
      {"a=1", "a=Deleted", "a=Deleted", "a=Deleted"},
      {"deleted", "", "deleted", ""},
      {"x=\xD6=deleted", "", "", ""},
      // An empty received item keeps every previous item of the empty name out.
      {"=x; b=1", ";c=1", "; c=1; b=1", ";c=1"},
      {"; ;", "", "", ""},
  };
  for (const auto& c : cases) {
    ExpectMerge(c);
  }
}

// A null pointer reads as empty text. With only previous given, "a=1; b=deleted; a=2" gives "a=1".
// The deleted item is dropped from the output, and a=2 is skipped because a=1, already appended,
// has the same name.
TEST(MergeCookies, NullArgumentsReadAsEmpty) {
  Text received = "b=9; c=3";
  EXPECT_EQ(MergeCookies(nullptr, &received), "b=9; c=3");
  EXPECT_EQ(received, "b=9;c=3");

  Text previous = "a=1; b=deleted; a=2";
  EXPECT_EQ(MergeCookies(&previous, nullptr), "a=1");
  EXPECT_EQ(previous, "a=1");

  // With both pointers null there is nothing to write back, and the result is empty.
  EXPECT_EQ(MergeCookies(nullptr, nullptr), "");
}

// When one variable is passed as both arguments, it ends up holding the merged text with "; "
// separators, not the space-free received form. So the merged result is the last thing written to
// it.
TEST(MergeCookies, SameVariableForBoth) {
  Text both = "a=1; b=2; a=3";
  EXPECT_EQ(MergeCookies(&both, &both), "a=1; b=2; a=3");
  EXPECT_EQ(both, "a=1; b=2; a=3");
}

// The name is the text before the first "=" character, trimmed of spaces at both ends. An item
// with no "=" is all name. For example, " a =1" gives "a", while a leading tab is kept.
TEST(CookieName, Table) {
  const struct {
    Text item;
    Text want;
  } cases[] = {
      {"a=1", "a"},
      {"flag", "flag"},
      {"=x", ""},
      {"", ""},
      {"=", ""},
      {"a=1=2", "a"},
      {" a =1", "a"},
      {"\xA1\xA1name\xA1\xA1=1", "name"},
      {"a b=1", "a b"},
      {"\tb=1", "\tb"},
      {"Cookie:a=1", "Cookie:a"},
      {"\xD6\xD0=1", "\xD6\xD0"},
      // "\xB0=" is one character, so this item has no "=".
      {"\xB0=1", "\xB0=1"},
      // A lone lead byte at the end of a name is dropped with the trimming.
      {"ab\xB0", "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(CookieName(c.item), c.want);
  }
}

// Matches only when some item's CookieName() equals the cookie exactly, with case counting. An
// empty list never matches, not even for the empty name.
TEST(ListHasCookie, Table) {
  const struct {
    const char* name;
    TextList items;
    Text cookie;
    bool want;
  } cases[] = {
      {"empty list, a name", {}, "a", false},
      {"empty list, the empty name", {}, "", false},
      {"found", {"x=1", "a=1"}, "a", true},
      {"case counts", {"a=1"}, "A", false},
      {"item is not a name", {"a=1"}, "a=1", false},
      {"value is not a name", {"a=1"}, "1", false},
      {"empty name from =x", {"=x"}, "", true},
      {"empty name from the empty item", {""}, "", true},
      {"no empty name", {"a=1", "b"}, "", false},
      {"item without =", {"flag"}, "flag", true},
      {"trimmed name", {" a =1"}, "a", true},
      {"name with a prefix", {"Cookie:a=1"}, "a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ListHasCookie(c.items, c.cookie), c.want);
  }
}

// The merge as the routine describes it, searching the growing received list with
// ListHasCookie() for each previous item.
Text MergeCookiesBySearch(Text* previousCookies, Text* receivedCookies) {
  *previousCookies = RemoveAllSpaces(*previousCookies);
  *receivedCookies = RemoveAllSpaces(*receivedCookies);
  // Both texts first lose all spaces, and the results are written back. That is why the received
  // argument is compared after the call.
  const TextList previousItems = TextSplit(*previousCookies, ";");
  TextList receivedItems = TextSplit(*receivedCookies, ";");
  // The list grows as previous items are appended. So an earlier previous item blocks a later one
  // of the same name, just as a received item does.
  for (const Text& item : previousItems) {
    if (!ListHasCookie(receivedItems, CookieName(item))) {
      receivedItems.push_back(item);
    }
  }
  // Items ending in "=deleted" are dropped only here, after they have done their blocking. The
  // trailing "; " of the join is then cut off. RemoveDuplicateItems() removes whole repeated
  // items: received "a=1; a=1" gives "a=1", while "a=1; a=2" keeps both.
  Text joined;
  for (const Text& item : receivedItems) {
    if (TextRight(item, 8) != "=deleted") {
      joined += item + "; ";
    }
  }
  *previousCookies = RemoveDuplicateItems(TextLeft(joined, TextLength(joined) - 2), Text("; "));
  // The merged text is stored into previous before being returned, so the two always agree.
  return *previousCookies;
}

// Gives 3000 random pairs to both the reference and MergeCookies(), and compares the return value
// and both rewritten arguments.
TEST(MergeCookies, AgreesWithSearchingTheReceivedList) {
  // Short cookie texts over a few names, values and separators, so that names and items collide.
  const char* const pieces[] = {"a",  "b",        "=",    "1",        ";",   " ",
                                "\t", "\xA1\xA1", "\xD6", "=deleted", "\xA1"};
  // A fixed seed makes every failing pair come back on the next run.
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> pickLength(0, 12);
  std::uniform_int_distribution<std::size_t> pickPiece(0, std::size(pieces) - 1);
  // Each text is 0 to 12 pieces picked with repetition, so empty texts, lone separators and
  // repeated names all occur.
  auto makeText = [&] {
    Text text;
    for (int n = pickLength(random); n > 0; --n) {
      text += pieces[pickPiece(random)];
    }
    return text;
  };
  for (int round = 0; round < 3000; ++round) {
    const Text previous = makeText();
    const Text received = makeText();
    SCOPED_TRACE("previous \"" + previous + "\", received \"" + received + "\"");
    Text previousWant = previous;
    Text receivedWant = received;
    const Text want = MergeCookiesBySearch(&previousWant, &receivedWant);
    Text previousGot = previous;
    Text receivedGot = received;
    // ASSERT stops at the first disagreement, so the trace shows just that pair.
    ASSERT_EQ(MergeCookies(&previousGot, &receivedGot), want);
    ASSERT_EQ(previousGot, previousWant);
    ASSERT_EQ(receivedGot, receivedWant);
  }
}

// Odd bytes and lone lead bytes: the merge returns, holds no space and no "=deleted" item.
TEST(MergeCookies, OddInput) {
  // Every text is tried against every text, 14 by 14, and only properties are checked, not exact
  // results.
  const Text texts[] = {
      "",
      "\xFF",
      "\x80",
      "\xA1",
      ";",
      ";;;;",
      "=",
      "==;==",
      "\xD6;",
      ";\xD6",
      "\x01\x02\x7F=\xFE\xFF;",
      "a=\xA1\xA1\xA1",
      "\r\n=\r\n",
      "=deleted=deleted",
  };
  for (const Text& previous : texts) {
    for (const Text& received : texts) {
      SCOPED_TRACE(previous + " | " + received);
      Text p = previous;
      Text r = received;
      const Text merged = MergeCookies(&p, &r);
      EXPECT_EQ(p, merged);
      // Removing spaces again leaves the received text unchanged, so none were left by the merge.
      EXPECT_EQ(RemoveAllSpaces(r), r);
      // The result is split at "; ", the separator the merge joins with, before each item is
      // checked.
      for (const Text& item : TextSplit(merged, "; ")) {
        EXPECT_NE(TextRight(item, 8), "=deleted");
      }
    }
  }
}

}  // namespace
