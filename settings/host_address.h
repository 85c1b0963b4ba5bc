// What counts as a device address: a dotted IPv4 address or a host name.
// The command line, the TCP/IP set-up page and scripts share these rules.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lintrova {

// Four decimal numbers below 256 separated by exactly three dots; leading
// zeros are allowed.
bool IsValidIpAddress(std::string_view text);
// The address in normal form ("010.1.1.001" gives "10.1.1.1"), or nullopt
// when the text is not a dotted address.
std::optional<std::string> NormalizeIpAddress(std::string_view text);
// Dot-separated labels of letters, digits and "-", no label starting or
// ending with "-", and not all digits in the last label (so a mistyped
// address such as 300.1.1.1 or 1.2.3 is not taken for a name). Names with
// dots and names starting with a digit are ordinary on installers' networks.
bool IsValidHostName(std::string_view text);

}  // namespace lintrova
