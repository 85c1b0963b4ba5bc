// The interfaces a script runs on at once (an extension of ours): a hosts
// list, read from text with no I/O of its own, so that tests and the fuzz
// target feed it directly. Three forms are taken, told apart by their start:
// - XML (the first character other than a blank is "<"): the discovery
//   control's exported device list or its result text; each child of the
//   root is one interface, its fields read by name ("ip_address",
//   "telnet_port", "password", "name") as attributes or child elements;
// - comma-separated with a header line naming "IP Address" (the control's
//   exported CSV): fields read by their column names ("IP Address",
//   "Telnet Port", "Password", "Name"), in any order, a field in double
//   quotes may hold commas;
// - otherwise plain lines "address[,port[,password]]"; "#" starts a comment
//   line, blank lines are skipped.
// An address is a numeric IPv4 or IPv6 address (an IPv6 one may stand in
// brackets); no name is looked up. A missing port is 23. The same address
// and port twice is refused, since the report names each interface by them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lintrova {

struct FleetHost {
  std::string address;  // numeric, without brackets
  int port = 23;
  std::string password;  // empty: none given
  std::string hostname;  // the device list's name; empty when unknown
  // "127.0.0.2:23", "[::1]:23": how reports and logs name the interface.
  std::string Name() const;
};

struct HostsList {
  std::vector<FleetHost> hosts;
  // Why the list cannot be used ("line 3: \"10.0.0\" is not an IP address");
  // empty when it can.
  std::string error;
};

inline constexpr std::size_t kMaxFleetHosts = 65536;

HostsList ParseHostsText(std::string_view text);

// Reads a hosts file (a regular file of at most 16 MB) and parses it; the
// error names the file.
HostsList ReadHostsFile(const std::string& path);

}  // namespace lintrova
