// File: platform/automation/automation.cpp
//
// Object references, the class registry and the object operations of automation.h.

#include "platform/automation/automation.h"

#include <initializer_list>
#include <map>
#include <mutex>
#include <utility>

#include "platform/automation/automation_internal.h"
#include "platform/codepage/codepage.h"

namespace automation {
namespace {

// The bytes of `text` in front of its first NUL, as UTF-16.
std::u16string ToUtf16(const Text& text) {
  // Building the view from c_str() stops at the first NUL, so "ab\0cd" converts as "ab"; the same
  // cut applies in ToGbk below.
  return codepage::GbkToUtf16(std::string_view(text.c_str()));
}

// The units of `text` in front of its first NUL, as GBK.
Text ToGbk(const std::u16string& text) {
  return codepage::Utf16ToGbk(std::u16string_view(text.c_str()));
}

// Only the 26 ASCII capitals are folded; every other UTF-16 unit, non-ASCII letters included,
// compares exactly.
char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }

// The class-identifier text in its one spelling (upper-case hex digits), or std::nullopt when
// `text` is not "{8-4-4-4-12 hex digits}".
std::optional<std::string> NormalClassId(const Text& text) {
  // Positions holding 'X' take one hex digit each, and every other position (the braces and the
  // four hyphens) must match exactly, so a valid text is always 38 bytes. Lower-case digits are
  // raised, so "{0123abcd-…}" keys as "{0123ABCD-…}".
  static constexpr std::string_view kShape = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  if (text.size() != kShape.size()) return std::nullopt;
  std::string normal = text;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    char& c = normal[i];
    if (kShape[i] != 'X') {
      if (c != kShape[i]) return std::nullopt;
    } else if (c >= 'a' && c <= 'f') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
      return std::nullopt;
    }
  }
  return normal;
}

// The mutex guards every read and write of factories.
struct Registry {
  std::mutex mutex;
  std::map<std::string, ClassFactory> factories;
};

Registry& TheRegistry() {
  // The function-local static is built once, on first use, already holding the built-in classes.
  static Registry registry{{}, detail::BuiltInClasses()};
  return registry;
}

// Looks `name` up on `object` in the kinds `order`, first found first, and invokes it.
// Returns false when the reference is empty, no kind is found, the object refuses or throws.
bool LookUpAndInvoke(const ObjectRef& object, const Text& name,
                     std::initializer_list<MemberKind> order, const std::vector<Value>& args,
                     Value* result) {
  // An exception from the name conversion, FindMember or Invoke is caught below, empties *result
  // and gives false.
  if (object.Empty()) return false;
  try {
    const std::u16string wideName = ToUtf16(name);
    for (MemberKind kind : order) {
      if (const std::optional<int> id = object.Get()->FindMember(wideName, kind)) {
        // Keep the object alive for the call, whatever the call does to other references.
        const ObjectRef keep = object;
        // Only the first kind found is tried: if Invoke refuses, later kinds in `order` are not
        // looked up.
        return keep.Get()->Invoke(*id, kind, args, result);
      }
    }
  } catch (...) {
    *result = std::monostate{};
  }
  return false;
}

}  // namespace

// An Object starts with zero references, so the first ObjectRef to hold it brings the count to 1.
ObjectRef::ObjectRef(Object* object) noexcept : object_(object) {
  if (object_ != nullptr) object_->AddRef();
}

ObjectRef::ObjectRef(const ObjectRef& other) noexcept : ObjectRef(other.object_) {}

ObjectRef::ObjectRef(ObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}

ObjectRef& ObjectRef::operator=(const ObjectRef& other) noexcept {
  if (this != &other) {
    // The copy adds a reference to the new object before the swap, and the old object is released
    // when `copy` goes out of scope.
    ObjectRef copy(other);
    std::swap(object_, copy.object_);
  }
  return *this;
}

ObjectRef& ObjectRef::operator=(ObjectRef&& other) noexcept {
  if (this != &other) {
    // The self-check matters here: without it, Reset would drop the reference that is about to be
    // taken.
    Reset();
    object_ = std::exchange(other.object_, nullptr);
  }
  return *this;
}

ObjectRef::~ObjectRef() { Reset(); }

void ObjectRef::Reset() noexcept {
  // The pointer is cleared before Release, so this reference is already empty when the object may
  // delete itself.
  if (Object* object = std::exchange(object_, nullptr)) object->Release();
}

bool NameEquals(std::u16string_view name, std::u16string_view expected) {
  // Different lengths fail at once; otherwise names compare unit by unit after folding.
  if (name.size() != expected.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (FoldAscii(name[i]) != FoldAscii(expected[i])) return false;
  }
  return true;
}

ClassFactory SetClassFactory(const Text& classId, ClassFactory factory) {
  const std::optional<std::string> key = NormalClassId(classId);
  // An invalid text returns before the registry is locked or touched.
  if (!key) return {};
  Registry& registry = TheRegistry();
  const std::lock_guard lock(registry.mutex);
  ClassFactory previous;
  if (auto found = registry.factories.find(*key); found != registry.factories.end()) {
    previous = std::move(found->second);
    registry.factories.erase(found);
  }
  // Removing any old entry first and inserting only a non-empty factory is what lets an empty
  // `factory` delete the class.
  if (factory) registry.factories.emplace(*key, std::move(factory));
  return previous;
}

void CreateObject(ObjectRef* ref, const Text& classId) {
  if (ref == nullptr) return;
  // Resetting first means every early return and every caught exception leaves *ref empty.
  ref->Reset();
  try {
    const std::optional<std::string> key = NormalClassId(classId);
    if (!key) return;
    ClassFactory factory;
    {
      Registry& registry = TheRegistry();
      const std::lock_guard lock(registry.mutex);
      auto found = registry.factories.find(*key);
      // The factory is copied under the lock and called after it is released, so a factory may
      // call SetClassFactory or CreateObject without deadlocking on the non-recursive mutex.
      if (found != registry.factories.end()) factory = found->second;
    }
    *ref = factory ? factory() : detail::CreateSystemObject(*key);
  } catch (...) {
    ref->Reset();
  }
}

void CallMethod(const ObjectRef& object, const Text& name, const TextList& args) {
  try {
    std::vector<Value> values;
    values.reserve(args.size());
    // Each argument is passed as a UTF-16 text Value, in order.
    for (const Text& arg : args) values.emplace_back(ToUtf16(arg));
    Value result;
    LookUpAndInvoke(object, name,
                    {MemberKind::kMethod, MemberKind::kPropertyGet, MemberKind::kPropertyPut,
                     MemberKind::kPropertyPutRef},
                    values, &result);
  } catch (...) {
  }
}

ObjectRef CallObject(const ObjectRef& object, const Text& name) {
  try {
    Value result;
    if (LookUpAndInvoke(object, name,
                        {MemberKind::kMethod, MemberKind::kPropertyGet, MemberKind::kPropertyPut,
                         MemberKind::kPropertyPutRef},
                        {}, &result)) {
      // Only an object result is returned, moved out of `result`; a text or empty result gives an
      // empty reference.
      if (auto* found = std::get_if<ObjectRef>(&result)) return std::move(*found);
    }
  } catch (...) {
  }
  return {};
}

void WriteProperty(const ObjectRef& object, const Text& name, const Text& value) {
  try {
    Value result;
    LookUpAndInvoke(object, name,
                    {MemberKind::kPropertyPut, MemberKind::kPropertyPutRef, MemberKind::kMethod},
                    {Value(ToUtf16(value))}, &result);
  } catch (...) {
  }
}

Text ReadTextProperty(const ObjectRef& object, const Text& name) {
  try {
    Value result;
    if (LookUpAndInvoke(object, name, {MemberKind::kPropertyGet, MemberKind::kMethod}, {},
                        &result)) {
      // A result that is not a text, such as an object, gives an empty text.
      if (const auto* text = std::get_if<std::u16string>(&result)) return ToGbk(*text);
    }
  } catch (...) {
  }
  return {};
}

void Release(ObjectRef* ref) {
  if (ref != nullptr) ref->Reset();
}

}  // namespace automation
