// File: platform/automation/automation_internal.h
//
// Not the interface: what the common object operations (automation.cpp) ask of the platform's own
// file, automation_posix.cpp or automation_win.cpp.

#ifndef PLATFORM_AUTOMATION_AUTOMATION_INTERNAL_H_
#define PLATFORM_AUTOMATION_AUTOMATION_INTERNAL_H_

#include <map>
#include <string>

#include "platform/automation/automation.h"

namespace automation::detail {

// BuiltInClasses()
// Returns the classes that the class registry knows from the start, keyed by their
// class-identifier texts in braces with upper-case hex digits.
[[nodiscard]] std::map<std::string, ClassFactory> BuiltInClasses();

// CreateSystemObject()
// Returns a new object of the class `classId` (a class-identifier text in braces, upper-case hex
// digits) made by the system itself, for a class that the registry does not hold; an empty
// reference when the system has no such class or cannot make the object.
[[nodiscard]] ObjectRef CreateSystemObject(const std::string& classId);

}  // namespace automation::detail

#endif  // PLATFORM_AUTOMATION_AUTOMATION_INTERNAL_H_
