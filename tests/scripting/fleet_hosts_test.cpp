// The hosts list of a run on many interfaces: its three forms (plain lines,
// the discovery control's CSV and XML exports, read by their names) and the
// faults it refuses with the line that holds them.
#include <gtest/gtest.h>

#include "scripting/fleet_hosts.h"

namespace lintrova {
namespace {

// Describe turns a parse result into one string to compare: an error becomes "error: " and its
// text, and otherwise each host becomes a line of Name(), password and hostname joined by "|", so
// a list with no hosts gives "".
std::string Describe(const HostsList& list) {
  if (!list.error.empty()) return "error: " + list.error;
  std::string text;
  // Name() is what prints the address with its port, as the expected texts show: the bare "::1"
  // line comes out bracketed as "[::1]:23" with the default port.
  for (const auto& h : list.hosts) text += h.Name() + "|" + h.password + "|" + h.hostname + "\n";
  return text;
}

// Each case gives the input text and the Describe output expected from it; errors name the line,
// or for XML the device, that holds the fault.
TEST(FleetHosts, EachFormReadsAddressPortPasswordAndName) {
  const struct {
    const char* name;
    const char* text;
    const char* expected;
  } cases[] = {
      {"plain lines, comments, blanks, default port, a password with a comma",
       "# hall A\n127.0.0.2\n\n  127.0.0.3 , 2323 \r\n127.0.0.4,23,Se,cret\n[::1],24\n::1\n",
       "127.0.0.2:23||\n127.0.0.3:2323||\n127.0.0.4:23|Se,cret|\n[::1]:24||\n[::1]:23||\n"},
      {"the exported CSV: columns found by name, a quoted field with a comma, empty port",
       "\xEF\xBB\xBFIP Address, Telnet Port, Password, MAC Address, Name, Part #, Model Name, Location, GuiName\r\n"
       "127.0.0.2, 2323, , 00-11, proj-1, p, m, Hall, \"Left, upper\"\r\n"
       "127.0.0.3, , Secret1, 00-12, proj-2, p, m, Hall, x\r\n",
       "127.0.0.2:2323||proj-1\n127.0.0.3:23|Secret1|proj-2\n"},
      {"CSV with columns in another order and case", "name,ip address\nlobby,127.0.0.9\n", "127.0.0.9:23||lobby\n"},
      {"the exported XML: attributes",
       "<devices><device_reference ip_address=\"127.0.0.2\" telnet_port=\"2323\" password=\"Pw\" name=\"proj-1\"/>"
       "<device_reference ip_address=\"127.0.0.3\" telnet_port=\"\" name=\"\"/></devices>",
       "127.0.0.2:2323|Pw|proj-1\n127.0.0.3:23||\n"},
      {"the discovery result: child elements",
       "<devices><device><ip_address>127.0.0.5</ip_address><telnet_port>23</telnet_port><name>a</name></device>"
       "</devices>",
       "127.0.0.5:23||a\n"},
      {"nothing but comments", "# none\n\n", ""},
      {"a name instead of an address", "127.0.0.2\nprojector.local,23\n",
       "error: line 2: \"projector.local\" is not a numeric IP address"},
      {"a port out of range", "127.0.0.2,65536\n", "error: line 1: the port \"65536\" is not a number from 1 to 65535"},
      {"a port that is not a number", "127.0.0.2,23x\n",
       "error: line 1: the port \"23x\" is not a number from 1 to 65535"},
      {"a password too long", "127.0.0.2,23,abcdefghijklmno\n",
       "error: line 1: the password is longer than 14 characters"},
      {"the same interface twice", "#\n127.0.0.2\n127.0.0.2,23\n",
       "error: line 3: 127.0.0.2:23 is listed twice (first line 2)"},
      {"a CSV row without its address", "IP Address,Name\n,lobby\n", "error: line 2: no address"},
      {"XML that does not parse", "<devices><device ip_address=\"1", "error: the device list is not readable XML"},
      {"an XML device without a good address", "<devices><d ip_address=\"1.2.3\"/></devices>",
       "error: device 1: \"1.2.3\" is not a numeric IP address"},
  };
  for (const auto& c : cases) {
    // SCOPED_TRACE adds the case name to any failure reported inside this iteration.
    SCOPED_TRACE(c.name);
    const std::string got = Describe(ParseHostsText(c.text));
    // Only the first expected.size() characters are compared, so an error message may go on after
    // the text given in the table.
    EXPECT_EQ(got.substr(0, std::string(c.expected).size()), c.expected) << got;
  }
}

// Both a path that does not exist and /proc/self, a directory rather than a list, are refused with
// a message naming the path; find lets the reason that follows the path vary.
TEST(FleetHosts, AFileThatCannotBeReadOrNamesNoInterfaceIsRefusedByName) {
  EXPECT_NE(ReadHostsFile("/nonexistent/hosts.txt").error.find("Cannot read the hosts list /nonexistent/hosts.txt"),
            std::string::npos);
  EXPECT_NE(ReadHostsFile("/proc/self").error.find("Cannot read the hosts list /proc/self"), std::string::npos);
}

}  // namespace
}  // namespace lintrova
