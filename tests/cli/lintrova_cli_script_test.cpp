// lintrova-cli --script end to end against ovalis-sim: the shipped example
// scripts, and the exit codes a checklist or a CI job relies on (0 done,
// 1 an error or a lost connection, 2 a script that does not validate,
// 130 interrupted).
#include <gtest/gtest.h>

#include <signal.h>

#include "tests/sim/sim_process.h"
#include "tests/support/running_cli.h"
#include "tests/support/script_bench.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

using namespace std::chrono_literals;
using testing::Commands;
using testing::ReadArrivals;
using testing::ReadFile;
using testing::RunningCli;
using testing::SimProcess;
using testing::WriteFile;

// The build's path to the shipped example scripts.
const std::filesystem::path kExamples = EXAMPLE_SCRIPTS;

// StartSim runs the simulator on a free telnet port and records each command it gets in arrivals_.
// Ip() builds the connection argument from the port that was actually bound. Run starts the
// program with its input closed, so the run ends with the script, and returns its exit code within
// `limit`.
class LintrovaCliScript : public ::testing::Test {
 protected:
  void StartSim(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--telnet-port",   "0", "--no-rarura", "--quiet", "--record-commands",
                                  arrivals_.string()};
    // Extra options go after the defaults, for example {"--conn-timeout", "2"}.
    args.insert(args.end(), extra.begin(), extra.end());
    sim_ = std::make_unique<SimProcess>(args);
    ASSERT_TRUE(sim_->Ready()) << sim_->AllOutput();
  }
  std::string Ip() const { return "/IP=127.0.0.1," + std::to_string(sim_->Port("telnet")); }
  // Each call writes a new file (script1.txt, script2.txt, ...), so several scripts in one test
  // never overwrite each other.
  std::string Script(const std::string& text) {
    const auto path = dir_ / ("script" + std::to_string(++scripts_) + ".txt");
    WriteFile(path, text);
    return path.string();
  }
  int Run(std::vector<std::string> args, std::chrono::milliseconds limit = 30s) {
    cli_ = std::make_unique<RunningCli>(args, profile_);
    cli_->CloseInput();
    return cli_->WaitAtMost(limit);
  }
  // The arrived commands, space-separated in order, as the expectations below spell them.
  std::string Arrived() const { return Commands(ReadArrivals(arrivals_)); }

  testing::TempDir dir_;
  std::filesystem::path profile_ = dir_ / "Lintrova.conf";
  std::filesystem::path arrivals_ = dir_ / "arrivals";
  std::unique_ptr<SimProcess> sim_;
  std::unique_ptr<RunningCli> cli_;
  int scripts_ = 0;
};

TEST_F(LintrovaCliScript, ExamplePowerCycleOnTheCommandLineConnection) {
  StartSim();
  EXPECT_EQ(Run({"--script", (kExamples / "power-cycle.txt").string(), Ip()}), 0) << cli_->Err();
  EXPECT_EQ(Arrived(), "POWR1 POWR? POWR0 POWR?");
  EXPECT_NE(cli_->Out().find("CMD >> "), std::string::npos) << cli_->Out();
  EXPECT_NE(cli_->Out().find("Pwr0"), std::string::npos) << cli_->Out();
}

TEST_F(LintrovaCliScript, ExampleInputSweepWithItsSecondaryFile) {
  StartSim();
  EXPECT_EQ(Run({"--script", (kExamples / "input-sweep.txt").string(), Ip()}), 0) << cli_->Err();
  EXPECT_EQ(Arrived(), "1*1! 2*1! 3*1! 4*1! 1*1! 2*1! 3*1! 4*1! ROUT? VOL? MUTE?");
}

// The demo connects by itself; here to this test's simulator and log.
TEST_F(LintrovaCliScript, ExampleSimulatorDemoConnectsItself) {
  StartSim();
  std::string demo = ReadFile(kExamples / "simulator-demo.txt");
  const auto log = dir_ / "demo.log";
  demo.replace(demo.find("127.0.0.1,2323"), 14, "127.0.0.1," + std::to_string(sim_->Port("telnet")));
  demo.replace(demo.find("LOGFILE=/tmp/lintrova-simulator-demo.log"), 40, "LOGFILE=" + log.string());
  // No Ip() here: the demo's own CONNECT line must make the connection.
  EXPECT_EQ(Run({"--script", Script(demo)}), 0) << cli_->Err();
  EXPECT_EQ(Arrived(), "POWR1 2! VOL=40 ROUT?");
  EXPECT_NE(ReadFile(log).find("CMD >> VOL=40"), std::string::npos) << ReadFile(log);
}

TEST_F(LintrovaCliScript, ScriptFromStandardInput) {
  StartSim();
  // "-" reads the script from standard input; it is typed, then input is closed.
  RunningCli cli({"--script", "-", Ip()}, profile_);
  cli.Type("BEGIN\nQIRC=MUTE1\\r\nEND\n");
  cli.CloseInput();
  EXPECT_EQ(cli.WaitAtMost(30s), 0) << cli.Err();
  EXPECT_EQ(Arrived(), "MUTE1");
}

TEST_F(LintrovaCliScript, ValidationErrorExitsWithTwo) {
  StartSim();
  // The leading space makes BEGIN invalid, so validation fails before anything is sent.
  EXPECT_EQ(Run({"--script", Script(" BEGIN\nQIRC=POWR1\\r\nEND\n"), Ip()}), 2);
  EXPECT_NE(cli_->Err().find(" BEGIN contains invalid script command.  Please edit the script and try again."),
            std::string::npos)
      << cli_->Err();
  EXPECT_EQ(Arrived(), "");
}

TEST_F(LintrovaCliScript, NoConnectionAndNoConnectLineExitsWithTwo) {
  // No simulator and no connection option: the script has nowhere to send.
  EXPECT_EQ(Run({"--script", Script("BEGIN\nQIRC=POWR1\\r\nEND\n")}), 2);
  EXPECT_NE(cli_->Err().find("No active connection is found."), std::string::npos) << cli_->Err();
}

TEST_F(LintrovaCliScript, ConnectionRefusedExitsWithOne) {
  StartSim();
  const int port = sim_->Port("telnet");
  // Stopping the simulator leaves a known port that now refuses connections.
  sim_.reset();
  EXPECT_EQ(Run({"--script", Script("BEGIN\nCONNECT:IP=127.0.0.1," + std::to_string(port) + "\nQIRC=a\\r\nEND\n")}), 1);
  EXPECT_NE(cli_->Err().find("The TCP/IP connection was unsuccessful."), std::string::npos) << cli_->Err();
}

TEST_F(LintrovaCliScript, ErrorMessageExitsWithOne) {
  StartSim();
  EXPECT_EQ(Run({"--script", Script("BEGIN\nQIRC=a\\r\nLOOP=1\nNEXT\nEND\n"), Ip()}), 1);
  EXPECT_NE(cli_->Err().find("LOOP count must be greater than 2."), std::string::npos) << cli_->Err();
}

// The interface ends the session in the middle of the run (its idle
// time-out of 2 s falls into a long WAIT); the run stops there.
TEST_F(LintrovaCliScript, SessionDroppedMidRunExitsWithOne) {
  // The simulator ends idle sessions after 2 s, which falls inside the script's 20 s WAIT.
  StartSim({"--conn-timeout", "2"});
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(Run({"--script", Script("BEGIN\nQIRC=VOL?\\r\nWAIT=20000\nQIRC=MUTE?\\r\nEND\n"), Ip()}), 1) << cli_->Err();
  // Well under 20 s, so the run stopped at the drop instead of sitting out the WAIT.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 15s);
  EXPECT_EQ(Arrived(), "VOL?");
  EXPECT_NE(cli_->Err().find("the connection has ended"), std::string::npos) << cli_->Err();
}

TEST_F(LintrovaCliScript, InterruptExitsWith130) {
  StartSim();
  cli_ = std::make_unique<RunningCli>(
      std::vector<std::string>{"--script", Script("BEGIN\nQIRC=POWR1\\r\nWAIT=30000\nQIRC=POWR0\\r\nEND\n"), Ip()},
      profile_);
  cli_->CloseInput();
  // Waiting for POWR1 first makes SIGINT land during the WAIT; 130 is 128 plus SIGINT's number 2.
  ASSERT_TRUE(cli_->OutputShows("POWR1"));
  cli_->Signal(SIGINT);
  EXPECT_EQ(cli_->WaitAtMost(10s), 130) << cli_->Err();
  EXPECT_EQ(Arrived(), "POWR1");
}

}  // namespace
}  // namespace lintrova
