// File: tests/platform/automation/automation_test.cpp
//
// Tests of the object operations: the order in which each looks members up, what crosses as
// text, counted references, the class registry, and failures, on a small object of the tests.

#include "platform/automation/automation.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using automation::MemberKind;
using automation::ObjectRef;
using automation::Value;

std::string KindName(MemberKind kind) {
  switch (kind) {
    case MemberKind::kMethod: return "method";
    case MemberKind::kPropertyGet: return "get";
    case MemberKind::kPropertyPut: return "put";
    case MemberKind::kPropertyPutRef: return "putref";
  }
  return "?";
}

// A member of the test object: its name and the kinds it can be invoked as.
struct Member {
  std::u16string name;
  std::vector<MemberKind> kinds;
};

// The test object: members as configured; every invoke is logged as "name:kind(args)". A member
// called "refuse" refuses every call, "throws" throws, "child" gives a new test object, and
// every other member gives the text "result of <name>".
class TestObject final : public automation::Object {
 public:
  TestObject(std::vector<Member> members, std::vector<std::string>* log, bool* destroyed)
      : members_(std::move(members)), log_(log), destroyed_(destroyed) {}
  ~TestObject() override {
    if (destroyed_ != nullptr) *destroyed_ = true;
  }

  std::optional<int> FindMember(std::u16string_view name, MemberKind kind) const override {
    for (std::size_t i = 0; i < members_.size(); ++i) {
      if (!automation::NameEquals(name, members_[i].name)) continue;
      for (MemberKind k : members_[i].kinds) {
        if (k == kind) return static_cast<int>(i);
      }
    }
    return std::nullopt;
  }

  bool Invoke(int id, MemberKind kind, const std::vector<Value>& args, Value* result) override {
    const Member& member = members_[static_cast<std::size_t>(id)];
    std::string entry(member.name.begin(), member.name.end());
    entry += ":" + KindName(kind) + "(";
    for (const Value& arg : args) {
      const auto* text = std::get_if<std::u16string>(&arg);
      entry += "[";
      if (text != nullptr) {
        for (char16_t c : *text) {
          entry += c < 0x80 ? std::string(1, static_cast<char>(c)) : "U+" + std::to_string(c);
        }
      }
      entry += "]";
    }
    entry += ")";
    if (log_ != nullptr) log_->push_back(entry);
    if (member.name == u"refuse") return false;
    if (member.name == u"throws") throw std::runtime_error("refused loudly");
    if (member.name == u"child") {
      *result = ObjectRef(new TestObject({{u"name", {MemberKind::kPropertyGet}}}, nullptr, nullptr));
    } else if (member.name == u"nul") {
      *result = std::u16string(u"before\0after", 12);
    } else if (member.name == u"wide") {
      *result = std::u16string(u"\u4E2D\uAC00\u00A0x");
    } else {
      *result = u"result of " + member.name;
    }
    return true;
  }

 private:
  std::vector<Member> members_;
  std::vector<std::string>* log_;
  bool* destroyed_;
};

constexpr MemberKind kMethod = MemberKind::kMethod;
constexpr MemberKind kGet = MemberKind::kPropertyGet;
constexpr MemberKind kPut = MemberKind::kPropertyPut;
constexpr MemberKind kPutRef = MemberKind::kPropertyPutRef;

ObjectRef MakeTestObject(std::vector<std::string>* log, bool* destroyed = nullptr) {
  return ObjectRef(new TestObject(
      {
          {u"all", {kPutRef, kPut, kGet, kMethod}},
          {u"getPutRefPut", {kPutRef, kPut, kGet}},
          {u"putRefPut", {kPutRef, kPut}},
          {u"putRefOnly", {kPutRef}},
          {u"methodOnly", {kMethod}},
          {u"getAndMethod", {kGet, kMethod}},
          {u"refuse", {kMethod, kGet, kPut, kPutRef}},
          {u"throws", {kMethod, kGet, kPut, kPutRef}},
          {u"child", {kGet}},
          {u"nul", {kGet}},
          {u"wide", {kGet}},
      },
      log, destroyed));
}

TEST(ObjectOperations, EachLooksMembersUpInItsOrder) {
  std::vector<std::string> log;
  ObjectRef object = MakeTestObject(&log);

  // Call a method: method, property read, property write, property write by reference.
  automation::CallMethod(object, "all");
  automation::CallMethod(object, "getPutRefPut");
  automation::CallMethod(object, "putRefPut");
  automation::CallMethod(object, "putRefOnly");
  // Call for an object: the same order.
  (void)automation::CallObject(object, "all");
  (void)automation::CallObject(object, "getPutRefPut");
  (void)automation::CallObject(object, "putRefOnly");
  // Write a property: property write, property write by reference, method.
  automation::WriteProperty(object, "all", "v");
  automation::WriteProperty(object, "putRefOnly", "v");
  automation::WriteProperty(object, "methodOnly", "v");
  // Read a text property: property read, then method.
  (void)automation::ReadTextProperty(object, "all");
  (void)automation::ReadTextProperty(object, "getAndMethod");
  (void)automation::ReadTextProperty(object, "methodOnly");

  const std::vector<std::string> expected = {
      "all:method()",        "getPutRefPut:get()", "putRefPut:put()",   "putRefOnly:putref()",
      "all:method()",        "getPutRefPut:get()", "putRefOnly:putref()",
      "all:put([v])",        "putRefOnly:putref([v])", "methodOnly:method([v])",
      "all:get()",           "getAndMethod:get()", "methodOnly:method()",
  };
  EXPECT_EQ(log, expected);
}

TEST(ObjectOperations, AKindOutsideTheOrderIsNotFound) {
  std::vector<std::string> log;
  ObjectRef object = MakeTestObject(&log);
  // A read never falls back to a write, and a write never to a read.
  EXPECT_EQ(automation::ReadTextProperty(object, "putRefPut"), "");
  automation::WriteProperty(object, "getAndMethod", "v");  // found as a method, third in order
  automation::WriteProperty(object, "child", "v");         // a read only: not found
  EXPECT_EQ(log, (std::vector<std::string>{"getAndMethod:method([v])"}));
}

TEST(ObjectOperations, NamesIgnoreAsciiCase) {
  std::vector<std::string> log;
  ObjectRef object = MakeTestObject(&log);
  EXPECT_EQ(automation::ReadTextProperty(object, "GETANDMETHOD"), "result of getAndMethod");
  EXPECT_EQ(automation::ReadTextProperty(object, "getandmethod"), "result of getAndMethod");
}

TEST(ObjectOperations, ArgumentsCrossAsUtf16FromGbk) {
  std::vector<std::string> log;
  ObjectRef object = MakeTestObject(&log);
  automation::CallMethod(object, "methodOnly", {"a\xD6\xD0", "", std::string("x\0y", 3)});
  // U+4E2D; an empty text passes as an empty string; a text ends at its first NUL.
  EXPECT_EQ(log, (std::vector<std::string>{"methodOnly:method([aU+20013][][x])"}));
}

TEST(ObjectOperations, TextResultsComeBackInGbk) {
  std::vector<std::string> log;
  ObjectRef object = MakeTestObject(&log);
  // U+4E2D is held by GBK; U+AC00 and the no-break space are not and become "?".
  EXPECT_EQ(automation::ReadTextProperty(object, "wide"), "\xD6\xD0??x");
  // A text ends at its first NUL.
  EXPECT_EQ(automation::ReadTextProperty(object, "nul"), "before");
  // A result that is not a text reads as empty; one that is not an object gives no object.
  EXPECT_EQ(automation::ReadTextProperty(object, "child"), "");
  EXPECT_TRUE(automation::CallObject(object, "methodOnly").Empty());
  // An object result holds its own reference.
  ObjectRef child = automation::CallObject(object, "child");
  ASSERT_FALSE(child.Empty());
  EXPECT_EQ(child.Get()->ReferenceCount(), 1);
  EXPECT_EQ(automation::ReadTextProperty(child, "name"), "result of name");
}

TEST(ObjectOperations, FailuresGiveEmptyResultsAndRaiseNothing) {
  std::vector<std::string> log;
  ObjectRef object = MakeTestObject(&log);
  ObjectRef empty;
  const struct {
    const char* what;
    ObjectRef* target;
    Text member;
  } cases[] = {
      {"empty reference", &empty, "all"},
      {"unknown member", &object, "nothing"},
      {"empty member name", &object, ""},
      {"refused", &object, "refuse"},
      {"throws", &object, "throws"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NO_THROW(automation::CallMethod(*c.target, c.member, {"a"}));
    EXPECT_TRUE(automation::CallObject(*c.target, c.member).Empty());
    EXPECT_NO_THROW(automation::WriteProperty(*c.target, c.member, "v"));
    EXPECT_EQ(automation::ReadTextProperty(*c.target, c.member), "");
  }
  // The refusing and throwing members were reached, the others not.
  for (const std::string& entry : log) {
    EXPECT_TRUE(entry.rfind("refuse:", 0) == 0 || entry.rfind("throws:", 0) == 0) << entry;
  }
}

TEST(ObjectRef, CountsItsReferences) {
  bool destroyed = false;
  {
    ObjectRef first = MakeTestObject(nullptr, &destroyed);
    EXPECT_EQ(first.Get()->ReferenceCount(), 1);
    ObjectRef second = first;  // a copy adds one
    EXPECT_EQ(first.Get()->ReferenceCount(), 2);
    ObjectRef third = std::move(second);  // a move takes one over
    EXPECT_TRUE(second.Empty());  // NOLINT(bugprone-use-after-move): moved-from is empty
    EXPECT_EQ(first.Get()->ReferenceCount(), 2);
    automation::Release(&third);
    EXPECT_TRUE(third.Empty());
    EXPECT_EQ(first.Get()->ReferenceCount(), 1);
    automation::Release(&third);  // releasing an empty reference does nothing
    automation::Release(nullptr);
    first = first;  // self-assignment keeps the reference  NOLINT
    EXPECT_FALSE(destroyed);
    automation::Release(&first);
    EXPECT_TRUE(destroyed);
  }
  destroyed = false;
  { ObjectRef scoped = MakeTestObject(nullptr, &destroyed); }
  EXPECT_TRUE(destroyed);
}

TEST(CreateObject, MakesObjectsOfRegisteredClassesOnly) {
  constexpr const char* kTestClass = "{01234567-89AB-CDEF-0123-456789ABCDEF}";
  std::vector<std::string> log;
  EXPECT_FALSE(automation::SetClassFactory(kTestClass, [&log] { return MakeTestObject(&log); }));

  ObjectRef object;
  automation::CreateObject(&object, kTestClass);
  ASSERT_FALSE(object.Empty());
  EXPECT_EQ(object.Get()->ReferenceCount(), 1);
  // The hex digits of a class identifier are read without regard to case.
  ObjectRef lower;
  automation::CreateObject(&lower, "{01234567-89ab-cdef-0123-456789abcdef}");
  EXPECT_FALSE(lower.Empty());

  // What a reference held before goes; a failure leaves it empty.
  const struct {
    const char* classId;
  } failures[] = {
      {"{01234567-89AB-CDEF-0123-456789ABCDEE}"},  // no such class
      {"01234567-89AB-CDEF-0123-456789ABCDEF"},    // no braces
      {"{01234567-89AB-CDEF-0123-456789ABCDEG}"},  // not hex
      {"{0123456789AB-CDEF-0123-456789ABCDEF-}"},  // dashes misplaced
      {""},
      {"htmlfile"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.classId);
    ObjectRef ref = MakeTestObject(nullptr);
    automation::CreateObject(&ref, f.classId);
    EXPECT_TRUE(ref.Empty());
  }
  automation::CreateObject(nullptr, kTestClass);  // no reference to fill: nothing happens

  // A factory that fails or throws gives an empty reference.
  automation::SetClassFactory(kTestClass, [] { return ObjectRef(); });
  automation::CreateObject(&object, kTestClass);
  EXPECT_TRUE(object.Empty());
  automation::SetClassFactory(kTestClass, []() -> ObjectRef { throw std::runtime_error("no"); });
  EXPECT_NO_THROW(automation::CreateObject(&object, kTestClass));
  EXPECT_TRUE(object.Empty());

  // Removing the class.
  EXPECT_TRUE(automation::SetClassFactory(kTestClass, nullptr));
  automation::CreateObject(&object, kTestClass);
  EXPECT_TRUE(object.Empty());
  EXPECT_FALSE(automation::SetClassFactory("not a class id", [] { return ObjectRef(); }));
}

TEST(CreateObject, KnowsTheHtmlDocument) {
  ObjectRef document;
  automation::CreateObject(&document, "{25336920-03F9-11CF-8FD0-00AA00686F13}");
  EXPECT_FALSE(document.Empty());
}

}  // namespace
