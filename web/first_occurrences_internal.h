// File: web/first_occurrences_internal.h
//
// Not the interface of web/: the helper that item_list.cpp and cookie_merge.cpp deduplicate their
// items with.

#ifndef WEB_FIRST_OCCURRENCES_INTERNAL_H_
#define WEB_FIRST_OCCURRENCES_INTERNAL_H_

#include <cstdint>
#include <string_view>
#include <vector>

namespace web_detail {

// FirstOccurrences()
// Returns one flag for each of `keys`, in order: 1 when no key in front of it is equal to it
// (byte for byte), 0 when one is. Costs time linear in the number and size of the keys, and about
// the same time per key for a thousand keys as for millions: the keys are first spread by hash
// over groups whose tables fit in the cache, and each group is then looked through on its own, so
// that no lookup waits for main memory.
// `hash` replaces the 64-bit hash of the keys, for tests that need keys whose hashes collide; the
// top bits choose a key's group, the low 32 bits its slot.
using KeyHashFunction = std::uint64_t (*)(std::string_view key);
[[nodiscard]] std::vector<unsigned char> FirstOccurrences(const std::vector<std::string_view>& keys,
                                                          KeyHashFunction hash = nullptr);

}  // namespace web_detail

#endif  // WEB_FIRST_OCCURRENCES_INTERNAL_H_
