// Telnet message texts with their address and ports, and the password limit.
#include <gtest/gtest.h>

#include "connections/password.h"
#include "connections/telnet_messages.h"

namespace lintrova {
namespace {

// FormatAddressMessage puts the address into the first placeholder and the ports into the
// following ones in order; the address is inserted as plain text, so a "%d" inside it stays, and a
// placeholder left without a port keeps its "%d".
TEST(TelnetMessages, AddressAndPortsFillThePlaceholdersInOrder) {
  const struct {
    std::string_view format;
    std::string_view address;
    std::initializer_list<int> ports;
    std::string text;
  } cases[] = {
      {messages::kConnectingTo.text, "127.0.0.1", {}, "Connecting to 127.0.0.1 ..."},
      {messages::kConnectedOnPort.text, "dev", {23}, "Connected to dev on Port 23"},
      {messages::kConnectedOnPorts.text, "127.0.0.2", {2001, 2002}, "Connected to 127.0.0.2 on Ports 2001 and 2002"},
      {messages::kConnectionTimeoutFrom.text,
       "127.0.0.1",
       {2323},
       "Connection Timeout from 127.0.0.1 on Port 2323\n\n"},
      {messages::kFailedToConnect.text, "no-such-host", {}, "Failed to connect to no-such-host"},
      // An address is never read as a placeholder.
      {messages::kConnectedOnPort.text, "a%db", {23}, "Connected to a%db on Port 23"},
      // A missing port leaves its placeholder.
      {messages::kConnectedOnPorts.text, "h", {1}, "Connected to h on Ports 1 and %d"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatAddressMessage(c.format, c.address, c.ports), c.text);
}

// CheckDevicePassword returns no value for an accepted password, the empty one included; fourteen
// characters pass and fifteen return the kPasswordTooLong message, while PasswordAnswer appends a
// single carriage return.
TEST(DevicePassword, AtMostFourteenCharactersAndSentWithOneCarriageReturn) {
  EXPECT_FALSE(CheckDevicePassword("").has_value());
  EXPECT_FALSE(CheckDevicePassword("abcdefghijklmn").has_value());
  const auto refused = CheckDevicePassword("abcdefghijklmno");
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->text, messages::kPasswordTooLong.text);
  EXPECT_EQ(PasswordAnswer("Secret1"), "Secret1\r");
}

}  // namespace
}  // namespace lintrova
