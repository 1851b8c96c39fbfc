// File: web/text_set_internal.h
//
// Not the interface of web/: a helper shared by item_list.cpp and cookie_merge.cpp.
//
// TextSet: a set of byte strings that the caller keeps alive, with open addressing over one flat
// array of slots (a hash and a view of the text). Lists of many small items are deduplicated
// through it in time linear in their size; unlike a node-based set it makes no allocation per item,
// so the cost per item stays flat as the lists grow.

#ifndef WEB_TEXT_SET_INTERNAL_H_
#define WEB_TEXT_SET_INTERNAL_H_

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace web_detail {

class TextSet {
 public:
  // Room for `expected` texts without growing.
  explicit TextSet(std::size_t expected) {
    std::size_t capacity = 16;
    while (capacity < expected * 2) capacity *= 2;
    slots_.assign(capacity, Slot{});
  }

  // Adds `text` unless an equal one is there; returns whether it was added. `text` must outlive
  // the set.
  bool Insert(std::string_view text) {
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    const std::size_t hash = std::hash<std::string_view>{}(text);
    for (std::size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      Slot& slot = slots_[i];
      if (!slot.used) {
        slot = Slot{hash, text, true};
        ++size_;
        return true;
      }
      if (slot.hash == hash && slot.text == text) return false;
    }
  }

 private:
  struct Slot {
    std::size_t hash = 0;
    std::string_view text;
    bool used = false;
  };

  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.size() * 2, Slot{});
    for (const Slot& slot : old) {
      if (!slot.used) continue;
      std::size_t i = slot.hash & (slots_.size() - 1);
      while (slots_[i].used) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace web_detail

#endif  // WEB_TEXT_SET_INTERNAL_H_
