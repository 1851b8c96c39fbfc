// File: platform/automation/automation_posix.cpp
//
// The classes of the object layer on Linux: the HTML document object (html_document.h) is the one
// class there is; the system has none of its own.

#include <map>
#include <string>

#include "platform/automation/automation_internal.h"
#include "platform/automation/html_document.h"

namespace automation::detail {

std::map<std::string, ClassFactory> BuiltInClasses() {
  return {{std::string(kHtmlDocumentClassId), [] { return NewHtmlDocument(); }}};
}

ObjectRef CreateSystemObject(const std::string& /*classId*/) { return {}; }

}  // namespace automation::detail
