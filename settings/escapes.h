// The escape notation of command strings, filters, break patterns and
// shortcut keys: "%NN" is the byte with hexadecimal value NN (a literal
// percent sign is %25), a backslash with r or R is CR, with n or N is CR LF,
// any other backslash stays a backslash.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lintrova {

// The rules of outgoing command strings: a "%" that is not followed by two
// letters or digits is a literal percent sign. Never fails.
std::string ExpandEscapes(std::string_view text);

// The same rules for stored filters: a "%" with fewer than two characters
// after it, or with two that are not hexadecimal digits ("%ZZ"), makes the
// conversion fail (nullopt).
std::optional<std::string> ExpandEscapesStrict(std::string_view text);

}  // namespace lintrova
