// A session of a run on many interfaces keeps the script's own rules, against
// the real simulator: LOOP and NEXT repeat, WAIT delays every later command
// (so the run lasts at least the delays), a CONNECT line is passed over, and
// ONFAIL=STOP ends the session at the failed check without sending more.
#include <gtest/gtest.h>

#include <sstream>

#include "scripting/fleet_runner.h"
#include "tests/sim/sim_process.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

class Collect final : public FleetObserver {
 public:
  void SessionEnded(std::size_t, const FleetResult& r) override { logs.push_back(r.log); }
  std::vector<std::string> logs;
};

// The command lines the simulator received, in order, without their times.
std::vector<std::string> Received(const std::filesystem::path& file) {
  std::vector<std::string> commands;
  std::istringstream lines(testing::ReadFile(file));
  for (std::string line; std::getline(lines, line);) commands.push_back(line.substr(line.find("telnet ") + 7));
  return commands;
}

TEST(FleetSession, LoopWaitConnectAndStopOnFailureFollowTheScript) {
  testing::TempDir dir;
  testing::SimProcess sim({"--interfaces", "1", "--address", "127.0.0.99", "--telnet-port", "0", "--quiet",
                           "--record-commands", (dir / "commands.txt").string()});
  ASSERT_TRUE(sim.Ready()) << sim.AllOutput();
  const FleetHost host{"127.0.0.99", sim.Port("telnet"), "", "lobby"};
  FleetScript script{"s.txt",
                     {"BEGIN", "CONNECT:IP=192.0.2.1,23", "LOOP=3", "WAIT=150", "QIRC=POWR?\\r", "EXPECT=Pwr0", "NEXT",
                      "ONFAIL=STOP", "QIRC=VOL?\\r", "EXPECT=Mut,300", "QIRC=MUTE?\\r", "END"},
                     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
  FleetRunOptions options;
  options.session.keepLog = true;
  Collect collect;
  const FleetRun run = RunFleet({host}, script, options, collect);
  ASSERT_EQ(run.results.size(), 1u);
  const FleetResult& r = run.results[0];
  EXPECT_EQ(r.outcome, FleetOutcome::Failed) << r.failure;
  EXPECT_EQ(r.failure, "line 10: expected \"Mut\" within 300 ms, got \"Vol40\\r\\n\"");
  ASSERT_EQ(r.checks.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(r.checks[i].passed) << i;
  // Four commands after WAIT=150, each delayed by it.
  EXPECT_GE(r.seconds, 0.6);
  sim.Stop();
  EXPECT_EQ(Received(dir / "commands.txt"), (std::vector<std::string>{"**q", "POWR?", "POWR?", "POWR?", "VOL?"}));
  ASSERT_EQ(collect.logs.size(), 1u);
  EXPECT_NE(collect.logs[0].find("passed over (the hosts list names the interface): CONNECT:IP=192.0.2.1,23"),
            std::string::npos)
      << collect.logs[0];
}

}  // namespace
}  // namespace lintrova
