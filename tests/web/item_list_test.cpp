// Tests of the item list helpers: RemoveDuplicateItems(), SplitCharacters() and FindInList().

#include "web/item_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

namespace {

// Each case runs under its own SCOPED_TRACE, so a failing expectation reports the case name
// instead of only the values it compared.
TEST(RemoveDuplicateItems, Table) {
  const struct {
    const char* name;
    Text text;
    // An absent delimiter makes RemoveDuplicateItems treat each character as an item, as the
    // "characters" case shows: "hello" becomes "helo". An empty delimiter is a different case and
    // leaves "abcabc" unchanged.
    std::optional<Text> delimiter;
    Text want;
  } cases[] = {
      {"repeated item", "a=1; b=2; a=1", "; ", "a=1; b=2"},
      {"case counts", "a=1; b=2; A=1", "; ", "a=1; b=2; A=1"},
      {"delimiter at the end", "x; y; x; ", "; ", "x; y"},
      {"empty items", "a; ; b; ; c", "; ", "a; ; b; c"},
      {"empty item last", "a; ; ", "; ", "a; "},
      {"empty item first", "; a", "; ", "; a"},
      {"only a delimiter", "; ", "; ", ""},
      {"no delimiter inside", "a;b", "; ", "a;b"},
      {"lead byte 80 takes the delimiter's first byte", "\x80; b", "; ", "\x80; b"},
      {"empty text", "", "; ", ""},
      {"empty delimiter", "abcabc", "", "abcabc"},
      {"characters", "hello", std::nullopt, "helo"},
      {"CR LF is one character", "a\r\nb\r\n", std::nullopt, "a\r\nb"},
      {"CR, CR LF and LF differ", "\r\r\n\n", std::nullopt, "\r\r\n\n"},
      {"two-byte characters", "\xD6\xD0\xD6\xD0\xCE\xC4", std::nullopt, "\xD6\xD0\xCE\xC4"},
      {"empty text, no delimiter", "", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RemoveDuplicateItems(c.text, c.delimiter), c.want);
  }
}

// A one-byte delimiter, a two-byte delimiter and lone lead bytes check that items and characters
// are compared as whole byte strings.
TEST(RemoveDuplicateItems, MoreDelimitersAndCharacters) {
  const struct {
    const char* name;
    Text text;
    std::optional<Text> delimiter;
    Text want;
  } cases[] = {
      {"default delimiter is absent", "aab", std::nullopt, "ab"},
      {"one-byte delimiter", "a,b,a,c,b", ",", "a,b,c"},
      {"longer delimiter", "x<>y<>x<>z", "<>", "x<>y<>z"},
      {"items that differ by a byte", "ab;a;ab;b", ";", "ab;a;b"},
      {"two-byte items", "\xD6\xD0;\xCE\xC4;\xD6\xD0", ";", "\xD6\xD0;\xCE\xC4"},
      {"two-byte delimiter", "x\xA1\xA1y\xA1\xA1x", "\xA1\xA1", "x\xA1\xA1y"},
      {"delimiter only", ";;;", ";", ""},
      {"empty items only", ";;;x", ";", ";x"},
      // As characters: 81 takes any byte along, 80 stands alone, the last byte alone.
      {"lead byte with CR", "\x81\r\n\x81\r", std::nullopt, "\x81\r\n"},
      {"byte 80 alone", "\x80\x80x", std::nullopt, "\x80x"},
      {"lone last byte", "\xD6\xD0\xD6", std::nullopt, "\xD6\xD0\xD6"},
      {"lone CR and LF", "\n\r\n\n\r", std::nullopt, "\n\r\n\r"},
      {"same bytes, other pairing", "\xB0\xB0\xB0", std::nullopt, "\xB0\xB0\xB0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RemoveDuplicateItems(c.text, c.delimiter), c.want);
  }
}

// The items taken as the routine describes them: a list searched with FindInList() for each item.
Text RemoveDuplicateItemsBySearch(const Text& text, const std::optional<Text>& delimiter) {
  // Items are built the same way the routine under test splits them: TextSplit when a delimiter is
  // given, otherwise SplitCharacters. Its count return is discarded because only the list is
  // needed.
  TextList items;
  if (delimiter) {
    items = TextSplit(text, *delimiter);
  } else {
    (void)SplitCharacters(text, &items);
  }
  // Without a delimiter the separator is empty, so the kept characters are joined directly and
  // nothing needs trimming at the end.
  const Text separator = delimiter.value_or(Text());
  TextList taken;
  Text output;
  for (const Text& item : items) {
    // FindInList returns -1 only when the item is not yet among those taken. This keeps the first
    // occurrence of each item in its original order.
    if (FindInList(taken, item) == -1) {
      taken.push_back(item);
      // Every kept item is followed by the separator. For example, "a,b,a,c,b" with "," builds
      // "a,b,c," here.
      output += item + separator;
    }
  }
  // The last separator is cut off. In the example above the output is 6 bytes long and the
  // separator is 1 byte, so TextLeft keeps 5 bytes, giving "a,b,c".
  return TextLeft(output, TextLength(output) - TextLength(separator));
}

// Random short texts are compared with the search-based version above, under every delimiter kind.
TEST(RemoveDuplicateItems, AgreesWithSearchingTheItemsTaken) {
  // Short texts over a few bytes that make items, delimiters and characters collide.
  const char alphabet[] = {'a', 'b', ';', ' ', '\r', '\n', '\x80', '\x81', '\xD6', '\xA1'};
  const std::optional<Text> delimiters[] = {std::nullopt, "; ", ";", "", "\r\n", "\xA1\xA1"};
  // The generator has a fixed seed, so a failing text comes back in the same round on every run.
  std::mt19937 random(12345);
  // The bounds are inclusive, so a length of 0 produces empty texts as well.
  std::uniform_int_distribution<int> pickLength(0, 24);
  std::uniform_int_distribution<std::size_t> pickByte(0, sizeof(alphabet) - 1);
  for (int round = 0; round < 3000; ++round) {
    Text text;
    for (int n = pickLength(random); n > 0; --n) {
      text += alphabet[pickByte(random)];
    }
    for (const auto& delimiter : delimiters) {
      // The trace shows the text and the delimiter, with "(absent)" standing for std::nullopt.
      SCOPED_TRACE(text + " | " + delimiter.value_or("(absent)"));
      // ASSERT_EQ ends the test at the first mismatch, so one wrong text does not flood the output
      // across the remaining rounds.
      ASSERT_EQ(RemoveDuplicateItems(text, delimiter),
                RemoveDuplicateItemsBySearch(text, delimiter));
    }
  }
}

TEST(SplitCharacters, Table) {
  const struct {
    const char* name;
    Text text;
    TextList characters;
  } cases[] = {
      {"empty", "", {}},
      {"ASCII", "ab", {"a", "b"}},
      {"two-byte character", "\xD6\xD0\x61", {"\xD6\xD0", "a"}},
      {"lead byte last", "a\x81", {"a", "\x81"}},
      {"81 takes the next byte", "\x81\x61", {"\x81\x61"}},
      {"80 stands alone", "\x80\x61", {"\x80", "a"}},
      {"81 takes a CR", "\x81\r\n", {"\x81\r", "\n"}},
      {"CR LF", "\r\n", {"\r\n"}},
      {"lone CR", "\r", {"\r"}},
      {"LF before CR", "\n\r", {"\n", "\r"}},
      {"CR before CR LF", "\r\r\n", {"\r", "\r\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The list starts with items so the test can show that SplitCharacters replaces its contents
    // instead of appending to them.
    TextList list = {"old", "items", "here"};
    EXPECT_EQ(SplitCharacters(c.text, &list), static_cast<int>(c.characters.size()));
    EXPECT_EQ(list, c.characters);
    // The character count comes back the same whether the list is omitted or passed as nullptr.
    EXPECT_EQ(SplitCharacters(c.text), static_cast<int>(c.characters.size()));
    EXPECT_EQ(SplitCharacters(c.text, nullptr), static_cast<int>(c.characters.size()));
  }
}

TEST(SplitCharacters, EmptiesAListThatHeldItems) {
  TextList list = {"a", "b"};
  EXPECT_EQ(SplitCharacters("", &list), 0);
  EXPECT_TRUE(list.empty());
}

// Here the text is a reference to an element of the list being filled. The result must still come
// from the text as it was before the list changed.
TEST(SplitCharacters, TextMayBeAnItemOfTheList) {
  TextList list = {"x\xD6\xD0y", "z"};
  EXPECT_EQ(SplitCharacters(list[0], &list), 3);
  EXPECT_EQ(list, (TextList{"x", "\xD6\xD0", "y"}));
}

TEST(SplitCharacters, ReadsUpToTheFirstNul) {
  TextList list;
  // The explicit length keeps the NUL inside the std::string. Splitting stops there, so "cd" is
  // never read.
  EXPECT_EQ(SplitCharacters(std::string("ab\0cd", 5), &list), 2);
  EXPECT_EQ(list, (TextList{"a", "b"}));
  // The lead byte 81 normally takes the next byte along, but here it stands alone instead of
  // taking the NUL.
  EXPECT_EQ(SplitCharacters(std::string("\x81\0"
                                        "a",
                                        3),
                            &list),
            1);
  EXPECT_EQ(list, (TextList{"\x81"}));
}

TEST(FindInList, Table) {
  const struct {
    const char* name;
    TextList list;
    Text text;
    // The expected value is the 1-based position of the first item equal to the text, or -1 when
    // no item matches.
    int want;
  } cases[] = {
      {"empty list", {}, "a", -1},
      {"empty list, empty text", {}, "", -1},
      {"first of two", {"a", "b", "a"}, "a", 1},
      {"second", {"a", "b", "a"}, "b", 2},
      {"case counts", {"a", "b"}, "B", -1},
      {"empty item", {"", "a"}, "", 1},
      {"no empty item", {"a", "b"}, "", -1},
      {"no trimming", {" a", "a "}, "a", -1},
      {"whole items only", {"ab"}, "a", -1},
      {"two-byte items", {"\xD6\xD0", "\xCE\xC4"}, "\xCE\xC4", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindInList(c.list, c.text), c.want);
  }
}

// Odd bytes and lone lead bytes: the characters put together give the text back, and removing
// duplicates never makes a text longer.
TEST(ItemList, OddInput) {
  const Text texts[] = {
      "",
      "\xFF",
      "\x80",
      "\x81",
      "\xFF\xFF\xFF",
      "\r",
      "\n",
      "\x01\x02\x7F\xFE",
      "\x81\r\n\x81",
      "; ; ; ",
      "\xD6;\xD6; ",
      "\xA1\xA1\xA1",
  };
  const std::optional<Text> delimiters[] = {std::nullopt, "", "; ", "\xFF", "\x81"};
  for (const Text& text : texts) {
    SCOPED_TRACE(text);
    TextList list;
    // The returned count must match the size of the list that was filled.
    const int count = SplitCharacters(text, &list);
    EXPECT_EQ(count, static_cast<int>(list.size()));
    Text joined;
    for (const Text& character : list) {
      joined += character;
    }
    // Joining the characters back together must give the text again, so no byte is lost or doubled
    // by the split.
    EXPECT_EQ(joined, text);
    for (const auto& delimiter : delimiters) {
      // Removing duplicates may shorten a text or leave it as it is, under any delimiter, but
      // never lengthen it.
      EXPECT_LE(RemoveDuplicateItems(text, delimiter).size(), text.size());
    }
    // The whole text is found in its own character list only when it is a single character. For
    // example, "\r" splits into {"\r"}, so the result is 1, while "" gives an empty list and -1.
    EXPECT_EQ(FindInList(list, text), list.size() == 1 ? 1 : -1);
  }
}

}  // namespace
