// File: web/first_occurrences.cpp
//
// FirstOccurrences() in three passes over the keys, each of which reads and writes memory in
// order or within the cache:
// 1. every key's hash is computed, and its group taken from the hash's top bits;
// 2. the keys are copied out group by group, in their order within each group;
// 3. each group is deduplicated with an open-addressing table small enough for the cache.
// Equal keys share a hash and so a group, and within a group they come in the keys' order, so the
// first of them is the one marked.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

#include "web/first_occurrences_internal.h"

namespace web_detail {
namespace {

// About this many keys go into one group: its entries (40 bytes each) and its table (2 to 4 slots
// of 8 bytes per key) stay within a typical 512 KiB to 1 MiB second-level cache.
constexpr std::size_t kKeysPerGroup = 8192;

// A key's 64-bit hash. std::hash is 32 bits wide on 32-bit targets, so its value is spread over
// 64 bits (the SplitMix64 finaliser) before its bits are divided up.
std::uint64_t KeyHash(std::string_view key) {
  std::uint64_t h = std::hash<std::string_view>{}(key);
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ULL;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBULL;
  return h ^ (h >> 31);
}

// A key of a group: where it is, its index among all keys, the low 32 bits of its hash (its first
// slot in the group's table), and a copy of its first bytes. Most keys are short; two of up to
// kHeadSize bytes are compared from the copies alone, without a read elsewhere in memory.
constexpr std::size_t kHeadSize = 16;

struct Entry {
  const char* data = nullptr;
  std::uint32_t size = 0;
  std::uint32_t index = 0;
  std::uint32_t hash = 0;
  std::array<char, kHeadSize> head{};

  Entry() = default;
  Entry(std::string_view key, std::size_t keyIndex, std::uint64_t keyHash)
      : data(key.data()),
        size(static_cast<std::uint32_t>(key.size())),
        index(static_cast<std::uint32_t>(keyIndex)),
        hash(static_cast<std::uint32_t>(keyHash)) {
    if (!key.empty()) std::memcpy(head.data(), key.data(), std::min(key.size(), kHeadSize));
  }

  [[nodiscard]] bool SameKey(const Entry& other) const {
    return hash == other.hash && size == other.size && head == other.head &&
           (size <= kHeadSize ||
            std::memcmp(data + kHeadSize, other.data + kHeadSize, size - kHeadSize) == 0);
  }
};

// A slot of a group's table: the place + 1 of its key's entry within the group (0 for a free
// slot), and that key's hash bits.
struct Slot {
  std::uint32_t entryPlusOne = 0;
  std::uint32_t hash = 0;
};

}  // namespace

std::vector<unsigned char> FirstOccurrences(const std::vector<std::string_view>& keys,
                                            KeyHashFunction hash) {
  if (hash == nullptr) hash = KeyHash;
  const std::size_t count = keys.size();
  std::vector<unsigned char> first(count, 0);
  if (count == 0) return first;

  int groupBits = 0;
  while ((std::size_t{1} << groupBits) * kKeysPerGroup < count) ++groupBits;
  const std::size_t groups = std::size_t{1} << groupBits;
  const auto groupOf = [groupBits](std::uint64_t keyHash) {
    return groupBits == 0 ? std::size_t{0} : static_cast<std::size_t>(keyHash >> (64 - groupBits));
  };

  // 1. Hashes, and how many keys each group gets.
  std::vector<std::uint64_t> hashes(count);
  std::vector<std::size_t> groupStart(groups + 1, 0);
  for (std::size_t i = 0; i < count; ++i) {
    hashes[i] = hash(keys[i]);
    ++groupStart[groupOf(hashes[i]) + 1];
  }
  for (std::size_t g = 0; g < groups; ++g) groupStart[g + 1] += groupStart[g];

  // 2. The keys group by group, each group in the keys' order.
  std::vector<Entry> entries(count);
  {
    std::vector<std::size_t> next(groupStart.begin(), groupStart.end() - 1);
    for (std::size_t i = 0; i < count; ++i) {
      entries[next[groupOf(hashes[i])]++] = Entry(keys[i], i, hashes[i]);
    }
  }

  // 3. Each group through one table, cleared and reused.
  std::size_t largest = 0;
  for (std::size_t g = 0; g < groups; ++g) {
    largest = std::max(largest, groupStart[g + 1] - groupStart[g]);
  }
  std::size_t capacity = 16;
  while (capacity < largest * 2) capacity *= 2;
  std::vector<Slot> table(capacity);
  for (std::size_t g = 0; g < groups; ++g) {
    const std::size_t begin = groupStart[g];
    const std::size_t end = groupStart[g + 1];
    std::size_t size = 16;
    while (size < (end - begin) * 2) size *= 2;
    const std::size_t mask = size - 1;
    std::fill_n(table.begin(), size, Slot{});
    for (std::size_t e = begin; e < end; ++e) {
      const Entry& entry = entries[e];
      for (std::size_t s = entry.hash & mask;; s = (s + 1) & mask) {
        Slot& slot = table[s];
        if (slot.entryPlusOne == 0) {
          slot = Slot{static_cast<std::uint32_t>(e - begin + 1), entry.hash};
          first[entry.index] = 1;
          break;
        }
        if (slot.hash == entry.hash && entries[begin + slot.entryPlusOne - 1].SameKey(entry)) break;
      }
    }
  }
  return first;
}

}  // namespace web_detail
