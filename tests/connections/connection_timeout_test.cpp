// The connection time-out command: built by the program, read by the
// interface, and the automatic sending after a login.
#include <gtest/gtest.h>

#include "connections/connection_timeout.h"

namespace lintrova {
namespace {

// Seconds are divided by ten and truncated: 19 gives 1, 25 gives 2, 1800 gives 180. Each "\x1b" is
// a literal of its own because a hex escape would otherwise swallow the digit 0 that follows.
TEST(ConnectionTimeout, CommandCountsInTensOfSecondsRoundedDown) {
  const struct {
    int seconds;
    std::string bytes;
  } cases[] = {
      {1800,
       "\x1b"
       "0*180TC\r"},
      {10,
       "\x1b"
       "0*1TC\r"},
      {19,
       "\x1b"
       "0*1TC\r"},
      {25,
       "\x1b"
       "0*2TC\r"},
      {650000,
       "\x1b"
       "0*65000TC\r"},
  };
  for (const auto& c : cases) EXPECT_EQ(TimeoutCommand(c.seconds), c.bytes) << c.seconds;
}

// With the startup setting 1 and at least 20 seconds, the plan sends the command. Under 20
// seconds, the tens count is below two, so nothing is sent and the setting is cleared. With the
// setting 0, nothing happens at all.
TEST(ConnectionTimeout, StartupPlanFollowsTheTwoSettings) {
  const struct {
    int connTimeout, connTOStartup;
    std::optional<std::string> command;
    bool clearStartup;
  } cases[] = {
      {1800, 1,
       "\x1b"
       "0*180TC\r",
       false},
      {15, 1, std::nullopt, true},  // fewer than two tens: nothing, and the setting goes off
      {19, 1, std::nullopt, true},
      {20, 1,
       "\x1b"
       "0*2TC\r",
       false},
      {1800, 0, std::nullopt, false},  // not at startup: nothing
      {15, 0, std::nullopt, false},
  };
  for (const auto& c : cases) {
    const auto plan = PlanStartupTimeout(c.connTimeout, c.connTOStartup);
    EXPECT_EQ(plan.command, c.command) << c.connTimeout << "/" << c.connTOStartup;
    EXPECT_EQ(plan.clearStartupSetting, c.clearStartup) << c.connTimeout << "/" << c.connTOStartup;
  }
}

TEST(ConnectionTimeout, AutomaticSendingHappensOncePerConnection) {
  // The arguments read, as the notes show, startup on, already sent and connected. Only on, not
  // sent and connected gives true.
  EXPECT_TRUE(AutomaticTimeoutDue(true, false, true));
  EXPECT_FALSE(AutomaticTimeoutDue(true, true, true));    // already sent
  EXPECT_FALSE(AutomaticTimeoutDue(false, false, true));  // not at startup
  EXPECT_FALSE(AutomaticTimeoutDue(true, false, false));  // not connected yet
}

TEST(ConnectionTimeout, InterfaceReadsOnlyWellFormedCommands) {
  const struct {
    std::string line;
    std::optional<int> tens;
  } cases[] = {
      {TimeoutCommand(1800), 180},
      {"\x1b"
       "0*180TC",
       180},
      {"\x1b"
       "0*0TC\r",
       0},
      {"\x1b"
       "0*TC\r",
       std::nullopt},
      {"\x1b"
       "0*-5TC\r",
       std::nullopt},
      {"\x1b"
       "0*12aTC\r",
       std::nullopt},
      {"0*180TC\r", std::nullopt},
      {"\x1b"
       "0*180T\r",
       std::nullopt},
      {"\x1b"
       "0*9999999999TC\r",
       std::nullopt},
  };
  // A trailing carriage return is optional and zero tens parse. Missing digits, a sign, a stray
  // letter, a missing escape, a wrong suffix or a number as large as 9999999999 give nothing.
  for (const auto& c : cases) EXPECT_EQ(ParseTimeoutCommand(c.line), c.tens);
}

}  // namespace
}  // namespace lintrova
