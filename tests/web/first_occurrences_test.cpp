// Tests of the deduplication helper behind RemoveDuplicateItems() and MergeCookies(), on lists
// long enough to be spread over many groups, against a plain hash set.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "web/first_occurrences_internal.h"

namespace {

std::vector<unsigned char> FirstOccurrencesBySet(const std::vector<std::string_view>& keys) {
  std::unordered_set<std::string_view> seen;
  std::vector<unsigned char> first;
  for (const std::string_view key : keys) first.push_back(seen.insert(key).second ? 1 : 0);
  return first;
}

void ExpectAgreement(const std::vector<std::string_view>& keys, web_detail::KeyHashFunction hash) {
  const std::vector<unsigned char> want = FirstOccurrencesBySet(keys);
  const std::vector<unsigned char> got = web_detail::FirstOccurrences(keys, hash);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    ASSERT_EQ(got[i], want[i]) << "key " << i << ": " << keys[i];
  }
}

TEST(FirstOccurrences, NoKeysAndEmptyKeys) {
  EXPECT_TRUE(web_detail::FirstOccurrences({}).empty());
  // A view with no address at all is the empty key too.
  EXPECT_EQ(web_detail::FirstOccurrences({std::string_view(), "", "a", std::string_view()}),
            (std::vector<unsigned char>{1, 0, 1, 0}));
}

TEST(FirstOccurrences, AgreesWithAHashSetOnManyKeys) {
  // Keys from a few bytes, up to 40 long, so that many are equal, many share their first 16 bytes
  // and differ behind them, and many differ only in length; the empty key among them.
  std::mt19937 random(99);
  std::uniform_int_distribution<int> pickLength(0, 40);
  std::uniform_int_distribution<int> pickByte(0, 2);
  std::vector<std::string> storage;
  for (int i = 0; i < 60000; ++i) {
    const int length = pickLength(random);
    std::string key(16, 'k');
    key.resize(static_cast<std::size_t>(length), 'k');
    for (int b = 16; b < length; ++b) key[static_cast<std::size_t>(b)] = "xy\xD6"[pickByte(random)];
    storage.push_back(key);
  }
  for (int i = 0; i < 140000; ++i) storage.push_back(std::to_string(random() % 50000));

  for (const bool shuffled : {false, true}) {
    std::vector<std::string_view> keys(storage.begin(), storage.end());
    if (shuffled) std::shuffle(keys.begin(), keys.end(), random);
    ExpectAgreement(keys, nullptr);
  }
}

TEST(FirstOccurrences, ComparesTheKeysWhenTheirHashesCollide) {
  // A hash of the length alone, so that unequal keys meet in one slot chain: equal heads with
  // unequal tails, unequal heads, and keys one byte apart from 1 to 40 bytes.
  const auto lengthHash = [](std::string_view key) -> std::uint64_t {
    return (key.size() % 4) * 0x4000000000000000ULL + key.size() % 3;
  };
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pickLength(0, 40);
  std::uniform_int_distribution<int> pickByte(0, 1);
  std::vector<std::string> storage;
  for (int i = 0; i < 3000; ++i) {
    std::string key(static_cast<std::size_t>(pickLength(random)), 'k');
    if (!key.empty()) key[random() % key.size()] = "xy"[pickByte(random)];
    storage.push_back(key);
  }
  ExpectAgreement(std::vector<std::string_view>(storage.begin(), storage.end()), lengthHash);
}

}  // namespace
