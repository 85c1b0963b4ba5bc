// The TCP/IP page reads the discovery control's result text.
#include <gtest/gtest.h>

#include "connections/chosen_device.h"

namespace lintrova {
namespace {

TEST(ChosenDevice, ReadsTheFirstDeviceByPlainNames) {
  auto chosen = ParseChosenDevice(
      "<?xml version=\"1.0\"?>\n<devices>\n<device_reference ip_address=\"127.0.0.2\" telnet_port=\"23\" "
      "password=\"pw\"/>\n<device_reference ip_address=\"127.0.0.3\"/>\n</devices>\n");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->address, "127.0.0.2");
  EXPECT_EQ(chosen->telnetPort, "23");
  EXPECT_EQ(chosen->password, "pw");
  // The same names are also read as child elements of a nested element, and a missing password
  // comes back empty rather than failing the parse.
  auto children = ParseChosenDevice("<d><x><ip_address>127.0.0.4</ip_address><telnet_port>24</telnet_port></x></d>");
  ASSERT_TRUE(children);
  EXPECT_EQ(children->address, "127.0.0.4");
  EXPECT_EQ(children->password, "");
  EXPECT_FALSE(ParseChosenDevice("")) << "an empty result means the user cancelled";
  // A well-formed list with no device and a truncated document both give no result, as the empty
  // text does.
  EXPECT_FALSE(ParseChosenDevice("<devices/>"));
  EXPECT_FALSE(ParseChosenDevice("<devices"));
}

}  // namespace
}  // namespace lintrova
