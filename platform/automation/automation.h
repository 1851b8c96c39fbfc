// File: platform/automation/automation.h
//
// The run time's object operations: objects reached by member name, in the manner of COM
// automation. An object exposes a lookup of its members by name and kind and an invoke; the
// operations below look members up in a fixed order of kinds and invoke the first kind found.
//
// Texts cross into an object as UTF-16 converted from the local code page (GBK), cut at their
// first NUL, and text results come back converted to GBK; a character GBK cannot hold becomes
// "?". An operation on an empty reference, with a member the object does not have, or one the
// object refuses, yields its empty result. No operation throws.
//
// Example:
//   automation::ObjectRef doc;
//   automation::CreateObject(&doc, "{25336920-03F9-11CF-8FD0-00AA00686F13}");
//   automation::CallMethod(doc, "write", {"<p>hi</p>"});
//   Text text = automation::ReadTextProperty(automation::CallObject(doc, "body"), "outerText");

#ifndef PLATFORM_AUTOMATION_AUTOMATION_H_
#define PLATFORM_AUTOMATION_AUTOMATION_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "text/text.h"

namespace automation {

// The ways a member can be invoked: as a method, a property read, a property write, and a
// property write by reference.
enum class MemberKind { kMethod, kPropertyGet, kPropertyPut, kPropertyPutRef };

class Object;

// ObjectRef
// Either empty or holding one counted reference to an object. Copying adds a reference;
// destroying or resetting drops it. Not safe to share between threads.
class ObjectRef {
 public:
  ObjectRef() = default;
  // Holds `object` (adding a reference); a null pointer gives the empty reference.
  explicit ObjectRef(Object* object) noexcept;
  ObjectRef(const ObjectRef& other) noexcept;
  ObjectRef(ObjectRef&& other) noexcept;
  ObjectRef& operator=(const ObjectRef& other) noexcept;
  ObjectRef& operator=(ObjectRef&& other) noexcept;
  ~ObjectRef();

  // Drops the reference; the reference is empty afterwards. Does nothing when it is empty.
  void Reset() noexcept;
  [[nodiscard]] Object* Get() const noexcept { return object_; }
  [[nodiscard]] bool Empty() const noexcept { return object_ == nullptr; }

 private:
  Object* object_ = nullptr;
};

// A value passed to or returned from a member: nothing, a UTF-16 text, or an object.
using Value = std::variant<std::monostate, std::u16string, ObjectRef>;

// Object
// What every object of the layer is: reference counted (it deletes itself when its last
// reference goes) and reachable by member name. Objects are made with `new` and handed straight
// to an ObjectRef.
class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  // FindMember()
  // Returns the id of the member called `name` that can be invoked as `kind`, or std::nullopt.
  [[nodiscard]] virtual std::optional<int> FindMember(std::u16string_view name,
                                                      MemberKind kind) const = 0;

  // Invoke()
  // Invokes member `id` as `kind` with `args` and stores its result in `*result` (left empty
  // when the member gives none). Returns false when the object refuses the call.
  virtual bool Invoke(int id, MemberKind kind, const std::vector<Value>& args,
                      Value* result) = 0;

  void AddRef() noexcept { ++references_; }
  void Release() noexcept {
    if (--references_ == 0) delete this;
  }
  [[nodiscard]] int ReferenceCount() const noexcept { return references_; }

 protected:
  Object() = default;

 private:
  int references_ = 0;
};

// NameEquals()
// Whether the member name `name` is `expected`; ASCII letters compare without regard to case,
// as member names do.
[[nodiscard]] bool NameEquals(std::u16string_view name, std::u16string_view expected);

// ClassFactory
// Makes a new object of one class; an empty reference when it cannot.
using ClassFactory = std::function<ObjectRef()>;

// SetClassFactory()
// Installs `factory` as the maker of the class `classId` (a class-identifier text in braces,
// hex digits in either case) and returns the factory it replaces; an empty `factory` removes the
// class. On Linux the only class known from the start is the HTML document
// ("{25336920-03F9-11CF-8FD0-00AA00686F13}"); on Windows none is, and a class the registry does
// not hold is made by COM (CoCreateInstance, then OleRun). A `classId` that is not a
// class-identifier text changes nothing and gives an empty factory.
ClassFactory SetClassFactory(const Text& classId, ClassFactory factory);

// CreateObject()
// Drops what `*ref` held, then makes a new object of the class named by `classId` and stores it
// in `*ref`. `*ref` stays empty when the text is not a class identifier, when the class is
// unknown and when making the object fails. A null `ref` does nothing.
void CreateObject(ObjectRef* ref, const Text& classId);

// CallMethod()
// Calls the member `name` of `object` with the texts `args`, looking it up as a method, then a
// property read, a property write and a property write by reference. The result is dropped.
void CallMethod(const ObjectRef& object, const Text& name, const TextList& args = {});

// CallObject()
// Calls the member `name` of `object` without arguments, with the lookup order of CallMethod(),
// and returns the object it gives, holding its own reference; empty when it gives no object.
[[nodiscard]] ObjectRef CallObject(const ObjectRef& object, const Text& name);

// WriteProperty()
// Sets the property `name` of `object` to the text `value`, looking it up as a property write,
// then a property write by reference, then a method.
void WriteProperty(const ObjectRef& object, const Text& name, const Text& value);

// ReadTextProperty()
// Reads the property `name` of `object`, looking it up as a property read, then a method, and
// returns its value as a GBK text; empty when the value is not a text or the read fails.
[[nodiscard]] Text ReadTextProperty(const ObjectRef& object, const Text& name);

// Release()
// Drops the reference `*ref` holds and leaves it empty; an empty or null `ref` does nothing.
void Release(ObjectRef* ref);

}  // namespace automation

#endif  // PLATFORM_AUTOMATION_AUTOMATION_H_
