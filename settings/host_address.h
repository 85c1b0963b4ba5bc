// What counts as a device address: a dotted IPv4 address, a host name, or
// (an extension of ours) an IPv6 address, written with or without brackets.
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
// An IPv6 address ("::1", "[::1]", "FE80::1") in its normal form, without
// brackets and in lower case ("::1", "fe80::1"); nullopt for anything else
// (IPv4 addresses, names, zone suffixes).
std::optional<std::string> NormalizeIpv6Address(std::string_view text);
// Any of the three kinds, the address as it is kept: dotted and IPv6
// addresses in normal form, names as they stand; nullopt when none fits.
std::optional<std::string> NormalizeDeviceAddress(std::string_view text);
// An address as messages and titles show it: an IPv6 address in brackets
// ("[::1]"), anything else as it stands.
std::string ShownAddress(std::string_view address);

}  // namespace lintrova
