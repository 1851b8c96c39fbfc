// File: platform/automation/nesting_limit.h
//
// Not the interface: a guard in front of the HTML parser against deep nesting.
//
// The parser's tree construction looks through its stack of open elements on most start tags,
// so its time grows with the square of the nesting depth (a 10 MiB run of "<div>" would take
// hours). LimitNesting() follows the markup with a light model of the parser's stack of open
// elements and of its list of formatting elements, and drops the start tags that would take
// the model deeper than kMaxNesting, as browsers stop nesting at a fixed depth. The content of
// a dropped element stays, in the element around it. Input that never comes near the limit
// passes through unchanged.

#ifndef PLATFORM_AUTOMATION_NESTING_LIMIT_H_
#define PLATFORM_AUTOMATION_NESTING_LIMIT_H_

#include <string>
#include <string_view>

namespace automation::detail {

// The deepest nesting of elements that the parser gets to see.
inline constexpr int kMaxNesting = 512;

// LimitNesting()
// Returns `html` without the start tags that would nest elements deeper than kMaxNesting.
[[nodiscard]] std::string LimitNesting(std::string_view html);

}  // namespace automation::detail

#endif  // PLATFORM_AUTOMATION_NESTING_LIMIT_H_
