// ovalis-sim --interfaces: the addresses the interfaces take, the per-
// interface settings and their errors, and the interfaces themselves, each
// answering on its own address (the run on many interfaces tests them
// further, tests/scripting/fleet_run_test.cpp).
#include <gtest/gtest.h>

#include "sim/many_interfaces.h"
#include "tests/sim/sim_process.h"
#include "tests/sim/test_client.h"

namespace lintrova::sim {
namespace {

TEST(ManyInterfaces, AddressesSkipNetworkAndBroadcastEndingsAndStayInLoopback) {
  const struct {
    const char* first;
    int steps;
    std::optional<std::string> expected;
  } cases[] = {
      {"127.0.0.1", 0, "127.0.0.1"},     {"127.0.0.1", 3, "127.0.0.4"},        {"127.0.0.254", 1, "127.0.1.1"},
      {"127.0.0.1", 999, "127.0.3.238"}, {"127.255.255.254", 1, std::nullopt}, {"127.0.0.0", 0, std::nullopt},
      {"10.0.0.1", 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " + " + std::to_string(c.steps));
    const auto got = NthLoopbackAddress(c.first, c.steps);
    // When both hold an address the texts are compared; otherwise both must be set or both empty.
    if (c.expected && got) EXPECT_EQ(*got, *c.expected);
    else EXPECT_EQ(got.has_value(), c.expected.has_value());
  }
}

TEST(ManyInterfaces, SpecsChangeTheirInterfacesOnlyAndBadOnesAreNamed) {
  SimOptions options;
  options.interfaces = 4;
  options.address = "127.0.0.20";
  options.interfaceSpecs = {"2:stall", "3-4:password=Secret1,reply-delay=200", "4:refuse"};
  const InterfacePlan plan = PlanInterfaces(options);
  ASSERT_EQ(plan.error, "");
  ASSERT_EQ(plan.interfaces.size(), 4u);
  EXPECT_EQ(plan.interfaces[3].options.address, "127.0.0.23");
  EXPECT_FALSE(plan.interfaces[0].options.stall);
  EXPECT_TRUE(plan.interfaces[1].options.stall);
  EXPECT_EQ(plan.interfaces[2].options.passwords.administrator, "Secret1");
  EXPECT_EQ(plan.interfaces[3].options.replyDelayMs, 200);
  EXPECT_EQ(plan.interfaces[1].options.replyDelayMs, 0);
  EXPECT_TRUE(plan.interfaces[2].listen);
  EXPECT_FALSE(plan.interfaces[3].listen);

  const struct {
    const char* spec;
    const char* error;
  } bad[] = {
      {"5:stall", "names no interface from 1 to 4"},
      {"0:stall", "names no interface"},
      {"3-2:stall", "names no interface"},
      {"stall", "needs the form"},
      {"1:", "names no setting"},
      {"1:wobble", "unknown setting wobble"},
      {"1:reply-delay=x", "reply-delay needs a number"},
      {"1:stall=1", "stall takes no value"},
      {"1:password=", "password needs a password"},
      {"1:password=abcdefghijklmno", "1 to 14"},
  };
  // Any bad spec empties the whole plan, and its error names the fault. Passwords are 1 to 14
  // characters, so 15 letters are refused.
  for (const auto& c : bad) {
    SCOPED_TRACE(c.spec);
    options.interfaceSpecs = {c.spec};
    const InterfacePlan refused = PlanInterfaces(options);
    EXPECT_TRUE(refused.interfaces.empty());
    EXPECT_NE(refused.error.find(c.error), std::string::npos) << refused.error;
  }
}

// The hosts file lists every interface, the refusing one too, as address,port, with the password
// added where one is set. Ports are chosen at start because --telnet-port is 0. Interface 1 logs
// in at once, 2 asks for its password, and 3 accepts no connection.
TEST(ManyInterfaces, EachInterfaceAnswersOnItsOwnAddressAndTheRefusingOneRefuses) {
  testing::TempDir dir;
  testing::SimProcess sim({"--interfaces", "3", "--address", "127.0.0.30", "--telnet-port", "0", "--quiet",
                           "--interface", "2:password=Pw2", "--interface", "3:refuse", "--hosts-file",
                           (dir / "hosts.txt").string()});
  ASSERT_TRUE(sim.Ready()) << sim.AllOutput();
  const std::string hosts = testing::ReadFile(dir / "hosts.txt");
  std::vector<std::pair<std::string, int>> listed;
  // Each pass starts at an address beginning "127.", reads it up to the comma and the port after
  // that, then moves on to the line end. A missing line end ends the loop, because find from npos
  // returns npos.
  for (std::size_t at = 0; (at = hosts.find("127.", at)) != std::string::npos; at = hosts.find('\n', at)) {
    const auto comma = hosts.find(',', at);
    listed.emplace_back(hosts.substr(at, comma - at), std::stoi(hosts.substr(comma + 1)));
  }
  ASSERT_EQ(listed.size(), 3u) << hosts;
  EXPECT_EQ(listed[0].first, "127.0.0.30");
  EXPECT_NE(hosts.find("127.0.0.31," + std::to_string(listed[1].second) + ",Pw2\n"), std::string::npos) << hosts;
  testing::TestClient first(listed[0].first, listed[0].second);
  EXPECT_NE(first.ReadUntil("Login Administrator").find("Login Administrator"), std::string::npos);
  testing::TestClient second(listed[1].first, listed[1].second);
  EXPECT_NE(second.ReadUntil("Password:").find("Password:"), std::string::npos);
  testing::TestClient third(listed[2].first, listed[2].second);
  EXPECT_FALSE(third.Connected());
}

}  // namespace
}  // namespace lintrova::sim
