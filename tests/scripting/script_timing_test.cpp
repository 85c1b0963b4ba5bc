// Waits that hold at the wire: WAIT gaps measured at the device (kernel
// receive stamps on a loopback peer) while two busy processes started by the
// test load the processors, and the login wait's times on devices that are
// not Ovalis interfaces. Only lower bounds and order are asserted; the
// figures go to the test's properties (and the benchmark measures spread).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "tests/support/busy_processes.h"
#include "tests/support/script_bench.h"
#include "tests/support/stamped_peer.h"

namespace lintrova {
namespace {

using namespace std::chrono_literals;
using testing::BusyProcesses;
using testing::ScriptBench;
using testing::StampedPeer;

long long Micros(StampedPeer::Clock::duration d) {
  return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
}

std::string Connect(const StampedPeer& peer) { return "CONNECT:IP=127.0.0.1," + std::to_string(peer.Port()); }

// WAIT=40 before each of 20 commands: no gap at the device is shorter, and
// no two commands arrive together, with the machine loaded.
TEST(ScriptTimingTest, WaitIsAMinimumAtTheDeviceUnderLoad) {
  StampedPeer peer;
  ASSERT_GT(peer.Port(), 0);
  BusyProcesses busy(2);
  ScriptBench bench;
  ASSERT_TRUE(bench.Start("BEGIN\n" + Connect(peer) + "\nWAIT=40\nLOOP=20\nQIRC=C\\r\nNEXT\nEND\n"));
  ASSERT_EQ(bench.RunToEnd(60s), ScriptOutcome::Completed) << ::testing::PrintToString(bench.Messages());
  const auto commands = peer.Commands();
  ASSERT_EQ(commands.size(), 20u);
  long long least = LLONG_MAX;
  for (size_t i = 1; i < commands.size(); ++i) {
    const long long gap = Micros(commands[i].at - commands[i - 1].at);
    least = std::min(least, gap);
    // 0.1 ms for the wall clock's slewing against the runner's steady clock.
    EXPECT_GE(gap, 39'900) << "command " << i << " came " << gap << " us after the one before";
  }
  RecordProperty("least_gap_us", static_cast<int>(least));
  RecordProperty("real_time_reader", peer.RealTime() ? 1 : 0);
}

// A device that says nothing gets its first command after the silent-device
// time (counted from the program's connect, which follows CONNECT's own
// half second); one that greets without asking for a login gets it after
// the quiet time counted from the greeting.
TEST(ScriptTimingTest, LoginWaitOnOtherDevices) {
  constexpr auto kConnectPause = 500ms;
  struct Case {
    const char* name;
    std::string greeting;
    std::chrono::milliseconds least;
  } cases[] = {
      {"silent", "", ScriptLoginWait::kSilentDevice + kConnectPause},
      {"greeting without login", "Quoril DSP-8 ready\r\n", ScriptLoginWait::kQuietAfterGreeting},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StampedPeer peer(c.greeting);
    ScriptBench bench;
    const auto started = StampedPeer::Clock::now();
    ASSERT_TRUE(bench.Start("BEGIN\n" + Connect(peer) + "\nQIRC=first\\r\nEND\n"));
    ASSERT_EQ(bench.RunToEnd(30s), ScriptOutcome::Completed) << ::testing::PrintToString(bench.Messages());
    const auto commands = peer.Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].bytes, "first");
    const auto from = c.greeting.empty() ? started : peer.AcceptedAt();
    const long long after = Micros(commands[0].at - from);
    EXPECT_GE(after, Micros(c.least) - 100) << after << " us";
    RecordProperty(std::string(c.name[0] == 's' ? "silent" : "greeting") + "_first_command_us",
                   static_cast<int>(after));
  }
}

}  // namespace
}  // namespace lintrova
