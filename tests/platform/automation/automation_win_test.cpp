// File: tests/platform/automation/automation_win_test.cpp
//
// The object operations over real COM classes of the system (Windows, or Wine): the script
// run time's Dictionary and FileSystemObject, which describe their members in type information
// as the HTML document does. OLE is initialised by the test main (ole_test_main.cpp).

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/automation/automation.h"

namespace {

using automation::ObjectRef;

constexpr const char* kDictionary = "{EE09B103-97E0-11CF-978F-00A02463E06F}";
constexpr const char* kFileSystemObject = "{0D43FE01-F093-11CF-8940-00A0C9054228}";

ObjectRef Create(const char* classId) {
  ObjectRef object;
  automation::CreateObject(&object, classId);
  return object;
}

TEST(ComObjects, CreatesTheClassNamedByItsIdentifier) {
  ObjectRef dictionary = Create(kDictionary);
  ASSERT_FALSE(dictionary.Empty());
  EXPECT_EQ(dictionary.Get()->ReferenceCount(), 1);
  // The hex digits are read without regard to case.
  EXPECT_FALSE(Create("{ee09b103-97e0-11cf-978f-00a02463e06f}").Empty());
  automation::Release(&dictionary);
  EXPECT_TRUE(dictionary.Empty());
}

TEST(ComObjects, UnknownClassesAndOtherTextsGiveNothing) {
  const struct {
    const char* classId;
  } cases[] = {
      {"{EE09B103-97E0-11CF-978F-00A02463E06E}"},  // no such class
      {"Scripting.Dictionary"},                    // a program name, not a class identifier
      {"EE09B103-97E0-11CF-978F-00A02463E06F"},    // no braces
      {""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.classId);
    ObjectRef object = Create(kDictionary);
    automation::CreateObject(&object, c.classId);
    EXPECT_TRUE(object.Empty());
  }
}

TEST(ComObjects, MethodsAndPropertiesByName) {
  ObjectRef dictionary = Create(kDictionary);
  ASSERT_FALSE(dictionary.Empty());
  EXPECT_EQ(automation::ReadTextProperty(dictionary, "Count"), "0");
  automation::CallMethod(dictionary, "Add", {"one", "\xD6\xD0"});
  automation::CallMethod(dictionary, "ADD", {"two", ""});  // names ignore ASCII case
  // A number comes back as its text.
  EXPECT_EQ(automation::ReadTextProperty(dictionary, "count"), "2");
  // A member that is no object gives no object.
  EXPECT_TRUE(automation::CallObject(dictionary, "Count").Empty());
}

TEST(ComObjects, WritesAndReadsAProperty) {
  ObjectRef dictionary = Create(kDictionary);
  ASSERT_FALSE(dictionary.Empty());
  EXPECT_EQ(automation::ReadTextProperty(dictionary, "CompareMode"), "0");
  // The text "1" is passed as the property's one input and converted by the object.
  automation::WriteProperty(dictionary, "CompareMode", "1");
  EXPECT_EQ(automation::ReadTextProperty(dictionary, "CompareMode"), "1");
}

TEST(ComObjects, AReadFallsBackToAMethod) {
  ObjectRef files = Create(kFileSystemObject);
  ASSERT_FALSE(files.Empty());
  // GetTempName is a method, not a property: found second in a read's order.
  const Text name = automation::ReadTextProperty(files, "GetTempName");
  ASSERT_GE(name.size(), 4U);
  EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
}

TEST(ComObjects, ObjectResultsHoldTheirOwnReference) {
  ObjectRef files = Create(kFileSystemObject);
  ASSERT_FALSE(files.Empty());
  ObjectRef drives = automation::CallObject(files, "Drives");
  ASSERT_FALSE(drives.Empty());
  EXPECT_EQ(drives.Get()->ReferenceCount(), 1);
  automation::Release(&files);
  EXPECT_NE(automation::ReadTextProperty(drives, "Count"), "");
}

TEST(ComObjects, FailuresGiveEmptyResultsAndRaiseNothing) {
  ObjectRef dictionary = Create(kDictionary);
  ASSERT_FALSE(dictionary.Empty());
  const struct {
    const char* what;
    Text member;
    TextList args;
  } cases[] = {
      {"no such member", "Nothing", {}},
      {"empty member name", "", {}},
      {"a method refusing its arguments", "Exists", {}},
      {"a write to a read-only property", "Count", {"5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NO_THROW(automation::CallMethod(dictionary, c.member, c.args));
    EXPECT_TRUE(automation::CallObject(dictionary, c.member).Empty());
    EXPECT_NO_THROW(automation::WriteProperty(dictionary, c.member, "v"));
  }
  EXPECT_EQ(automation::ReadTextProperty(dictionary, "Nothing"), "");
  EXPECT_EQ(automation::ReadTextProperty(dictionary, "Count"), "0");
  // Adding the same key twice: the object refuses the second.
  automation::CallMethod(dictionary, "Add", {"k", "1"});
  EXPECT_NO_THROW(automation::CallMethod(dictionary, "Add", {"k", "2"}));
  EXPECT_EQ(automation::ReadTextProperty(dictionary, "Count"), "1");
}

TEST(ComObjects, ARegisteredFactoryComesBeforeCom) {
  automation::SetClassFactory(kDictionary, [] { return ObjectRef(); });
  EXPECT_TRUE(Create(kDictionary).Empty());
  automation::SetClassFactory(kDictionary, nullptr);
  EXPECT_FALSE(Create(kDictionary).Empty());
}

TEST(ComObjects, NothingIsMadeOnAThreadWithoutCom) {
  bool empty = false;
  std::thread worker([&empty] { empty = Create(kDictionary).Empty(); });
  worker.join();
  EXPECT_TRUE(empty);
}

}  // namespace
