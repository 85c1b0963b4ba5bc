// The follower of the modem lines: the text shown for each line state, a
// new text only when a line changed, and a driver's refusal said once, with
// no reading asked for afterwards until the next port opens.
#include "connections/modem_line_follower.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace lintrova {
namespace {

TEST(ModemLineFollower, ShowsChangesOnlyAndSaysARefusalOnce) {
  ModemLineFollower follower;
  follower.Start("COM5");
  EXPECT_EQ(follower.Take(serial::kSuccess, TIOCM_CTS | TIOCM_RI).lines, "CTS on  DSR off  DCD off  RI on");
  EXPECT_EQ(follower.Take(serial::kSuccess, TIOCM_CTS | TIOCM_RI).lines, "");  // unchanged
  EXPECT_EQ(follower.Take(serial::kSuccess, TIOCM_DSR | TIOCM_CD).lines, "CTS off  DSR on  DCD on  RI off");

  const auto refused = follower.Take(serial::SystemError(ENOTTY), 0);
  EXPECT_EQ(refused.refusal.rfind("The modem lines of COM5 cannot be shown: its driver refuses (", 0), 0u)
      << refused.refusal;
  EXPECT_FALSE(refused.keepReading);
  const auto again = follower.Take(serial::SystemError(ENOTTY), 0);
  EXPECT_TRUE(again.refusal.empty());
  EXPECT_FALSE(again.keepReading);

  // A new connection starts afresh: the first reading is shown again.
  follower.Start("COM6");
  const auto first = follower.Take(serial::kSuccess, 0);
  EXPECT_EQ(first.lines, "CTS off  DSR off  DCD off  RI off");
  EXPECT_TRUE(first.keepReading);
}

}  // namespace
}  // namespace lintrova
