// The script runner against ovalis-sim on loopback and on a pseudo-terminal:
// timing, loops, pause and single step, Stop during a wait, connects with
// and without a password, and the log file. A delay runs from the previous
// command's last byte and is never cut short; the simulator notes a
// command when it reads it, which may lag, so lower bounds allow 10 ms.
// Upper bounds only bound a hang.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "scripting/script_messages.h"
#include "tests/sim/sim_process.h"
#include "tests/support/script_bench.h"

namespace lintrova {
namespace {

using namespace std::chrono_literals;
using testing::ArrivedCommand;
using testing::Commands;
using testing::ReadArrivals;
using testing::ScriptBench;
using testing::SimProcess;

class ScriptRunnerTest : public ::testing::Test {
 protected:
  void StartSim(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--telnet-port",   "0", "--no-rarura", "--quiet", "--record-commands",
                                  arrivals_.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    sim_ = std::make_unique<SimProcess>(args);
    ASSERT_TRUE(sim_->Ready()) << sim_->AllOutput();
  }
  std::string Connect(const std::string& password = {}) const {
    return "CONNECT:IP=127.0.0.1," + std::to_string(sim_->Port("telnet")) + (password.empty() ? "" : "," + password);
  }
  std::vector<ArrivedCommand> Arrived() const { return ReadArrivals(arrivals_); }
  // Waits (bounded) until `count` commands have arrived.
  bool Arrive(size_t count) {
    return bench_.Pump([&] { return Arrived().size() >= count; }, 10s);
  }

  ScriptBench bench_;
  std::filesystem::path arrivals_ = bench_.dir_ / "arrivals";
  std::unique_ptr<SimProcess> sim_;
};

long long GapMs(const ArrivedCommand& a, const ArrivedCommand& b) { return (b.micros - a.micros) / 1000; }

// GLOBALWAIT before every command, a WAIT once for the next one.
TEST_F(ScriptRunnerTest, GlobalWaitAndWait) {
  StartSim();
  ASSERT_TRUE(bench_.Start("GLOBALWAIT=1000\nBEGIN\n" + Connect() +
                           "\nQIRC=one\\r\nWAIT=50\nQIRC=two\\r\nQIRC=three\\r\nEND\n"));
  ASSERT_EQ(bench_.RunToEnd(), ScriptOutcome::Completed) << ::testing::PrintToString(bench_.Messages());
  const auto arrived = Arrived();
  ASSERT_EQ(Commands(arrived), "one two three");
  // Lower bounds only: a loaded machine may make any gap longer. (The
  // device's own read times may lag by a few ms; ScriptTimingTest measures
  // the gaps with kernel stamps.)
  EXPECT_GE(GapMs(arrived[0], arrived[1]), 40);
  EXPECT_GE(GapMs(arrived[1], arrived[2]), 990);
  // Markers echoed while no connection was up are not shown (the document
  // ignores the command side then); those after the connect are.
  EXPECT_NE(bench_.Echoes().find("\r\nEnd of Scripting"), std::string::npos) << bench_.Echoes();
  EXPECT_TRUE(bench_.Messages().empty());
}

// Without GLOBALWAIT a WAIT comes before every following command.
TEST_F(ScriptRunnerTest, WaitRepeatsWithoutGlobalWait) {
  StartSim();
  ASSERT_TRUE(bench_.Start("BEGIN\n" + Connect() + "\nQIRC=zero\\r\nWAIT=200\nQIRC=one\\r\nQIRC=two\\r\nEND\n"));
  ASSERT_EQ(bench_.RunToEnd(), ScriptOutcome::Completed);
  const auto arrived = Arrived();
  ASSERT_EQ(Commands(arrived), "zero one two");
  EXPECT_GE(GapMs(arrived[0], arrived[1]), 190);
  EXPECT_GE(GapMs(arrived[1], arrived[2]), 190);
}

TEST_F(ScriptRunnerTest, LoopRunsItsBodyCountTimes) {
  StartSim();
  ASSERT_TRUE(bench_.Start("BEGIN\n" + Connect() + "\nLOOP=3\nQIRC=POWR1\\r\nQIRC=POWR0\\r\nNEXT\nQIRC=?\\r\nEND\n"));
  ASSERT_EQ(bench_.RunToEnd(), ScriptOutcome::Completed);
  EXPECT_EQ(Commands(Arrived()), "POWR1 POWR0 POWR1 POWR0 POWR1 POWR0 ?");
}

TEST_F(ScriptRunnerTest, LoopOfOneEndsTheRunWithItsMessage) {
  StartSim();
  ASSERT_TRUE(bench_.Start("BEGIN\n" + Connect() + "\nLOOP=1\nQIRC=a\\r\nNEXT\nEND\n"));
  ASSERT_EQ(bench_.RunToEnd(), ScriptOutcome::Failed);
  EXPECT_EQ(bench_.Messages(), std::vector<std::string>{
                                   "LOOP count must be greater than 2.\n\nPlease edit the script file and try again"});
  // The controller reports it as a value naming the script; the front end shows it.
  const auto reported = bench_.scriptErrors_.Errors();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].path, (bench_.dir_ / "script.txt").string());
  EXPECT_EQ(reported[0].severity, ErrorSeverity::Error);
  EXPECT_EQ(reported[0].textId, script_messages::kLoopCount.id);
  EXPECT_EQ(Commands(Arrived()), "");
}

// PAUSE holds the run; Single step lets it through to the next QIRC
// command and holds again; Play lets it finish.
TEST_F(ScriptRunnerTest, PauseThenSingleStep) {
  StartSim();
  ASSERT_TRUE(bench_.Start("BEGIN\n" + Connect() + "\nQIRC=a\\r\nPAUSE\nCOMMENT=step\nQIRC=b\\r\nQIRC=c\\r\nEND\n"));
  ASSERT_TRUE(Arrive(1));
  bench_.Pump([] { return false; }, 300ms);
  EXPECT_EQ(Commands(Arrived()), "a");
  EXPECT_TRUE(bench_.script_.Paused());
  bench_.script_.SingleStep();
  ASSERT_TRUE(Arrive(2));
  bench_.Pump([] { return false; }, 300ms);
  EXPECT_EQ(Commands(Arrived()), "a b");
  EXPECT_TRUE(bench_.script_.Paused());
  EXPECT_FALSE(bench_.script_.Stepping());
  EXPECT_NE(bench_.Echoes().find("COMMENT=step"), std::string::npos);
  bench_.script_.Play();
  ASSERT_EQ(bench_.RunToEnd(), ScriptOutcome::Completed);
  EXPECT_EQ(Commands(Arrived()), "a b c");
}

// Stop during a 30-second WAIT ends the run at once; the command whose delay
// was cut short is not sent.
TEST_F(ScriptRunnerTest, StopDuringAWait) {
  StartSim();
  ASSERT_TRUE(bench_.Start("BEGIN\n" + Connect() + "\nQIRC=a\\r\nWAIT=30000\nQIRC=b\\r\nEND\n"));
  ASSERT_TRUE(Arrive(1));
  const auto stopped = std::chrono::steady_clock::now();
  bench_.script_.Stop();
  ASSERT_EQ(bench_.RunToEnd(5s), ScriptOutcome::Stopped);
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, 5s);
  EXPECT_FALSE(bench_.script_.Running());
  bench_.Pump([] { return false; }, 200ms);
  EXPECT_EQ(Commands(Arrived()), "a");
  EXPECT_NE(bench_.Echoes().find("\r\nTerminate Scripting\r\n"), std::string::npos);
}

// The password of the CONNECT line answers the interface's prompt; the
// commands go out only after the login, so none is taken as a password.
TEST_F(ScriptRunnerTest, ConnectWithPassword) {
  StartSim({"--password", "Secret1"});
  ASSERT_TRUE(bench_.Start("BEGIN\n" + Connect("Secret1") + "\nQIRC=POWR1\\r\nQIRC=POWR?\\r\nEND\n"));
  ASSERT_EQ(bench_.RunToEnd(), ScriptOutcome::Completed) << ::testing::PrintToString(bench_.Messages());
  EXPECT_EQ(Commands(Arrived()), "POWR1 POWR?");
  EXPECT_EQ(bench_.password_.Asked(), 0);
  sim_->Stop();
  EXPECT_EQ(sim_->AllOutput().find("password refused"), std::string::npos);
}

// The interface's login keeps its order: the password, "Login", "**q",
// and only then the first command.
TEST_F(ScriptRunnerTest, InterfaceLoginOrder) {
  StartSim({"--password", "Secret1"});
  ASSERT_TRUE(bench_.Start("BEGIN\n" + Connect("Secret1") + "\nQIRC=POWR1\\r\nEND\n"));
  ASSERT_EQ(bench_.RunToEnd(), ScriptOutcome::Completed) << ::testing::PrintToString(bench_.Messages());
  const std::string raw = testing::ReadFile(arrivals_);
  const auto quit = raw.find(" **q");
  ASSERT_NE(quit, std::string::npos) << raw;
  EXPECT_LT(quit, raw.find(" POWR1")) << raw;
}

// A wrong password is given up after the third refusal instead of being
// sent for ever; the run ends and says why.
TEST_F(ScriptRunnerTest, WrongPasswordGivenUpAfterThreeRefusals) {
  // Not quiet: the simulator's log counts the refusals.
  sim_ = std::make_unique<SimProcess>(
      std::vector<std::string>{"--telnet-port", "0", "--no-rarura", "--password", "Secret"});
  ASSERT_TRUE(sim_->Ready()) << sim_->AllOutput();
  ASSERT_TRUE(bench_.Start("BEGIN\n" + Connect("Wrong") + "\nQIRC=POWR1\\r\nEND\n"));
  const auto outcome = bench_.RunToEnd(30s);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_NE(*outcome, ScriptOutcome::Completed);
  // The run may end (the script is stopped) before the connection's own
  // end report, which carries the message, has been taken.
  const auto said = [&] {
    const auto messages = bench_.Messages();
    return std::find(messages.begin(), messages.end(), "The interface at 127.0.0.1 refused the password 3 times") !=
           messages.end();
  };
  EXPECT_TRUE(bench_.Pump(said, 10s)) << ::testing::PrintToString(bench_.Messages());
  sim_->Stop();
  const std::string log = sim_->AllOutput();
  size_t refusals = 0;
  for (size_t at = 0; (at = log.find("password refused", at)) != std::string::npos; ++at) ++refusals;
  EXPECT_LE(refusals, 3u) << log;
  EXPECT_GE(refusals, 2u) << log;
}

TEST_F(ScriptRunnerTest, ConnectRefused) {
  StartSim();
  const int port = sim_->Port("telnet");
  sim_.reset();  // nothing listens there now
  ASSERT_TRUE(bench_.Start("BEGIN\nCONNECT:IP=127.0.0.1," + std::to_string(port) + "\nQIRC=a\\r\nEND\n"));
  ASSERT_EQ(bench_.RunToEnd(), ScriptOutcome::Failed);
  const auto messages = bench_.Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(),
            "The TCP/IP connection was unsuccessful. Please check if the target is password protected and powered on "
            "then try again.");
}

// CONNECT:COM opens the serial port that the profile maps to COM7: here
// ovalis-sim's pseudo-terminal.
TEST_F(ScriptRunnerTest, ConnectComOnAPseudoTerminal) {
  StartSim({"--pty"});
  bench_.profile_.Write("Ports", "COM7", sim_->PtyPath());
  ASSERT_TRUE(bench_.Start("BEGIN\nCONNECT:COM7,9600,N,8,1,N\nQIRC=VOL=40\\r\nQIRC=VOL?\\r\nEND\n"));
  ASSERT_EQ(bench_.RunToEnd(), ScriptOutcome::Completed) << ::testing::PrintToString(bench_.Messages());
  const auto arrived = Arrived();
  ASSERT_EQ(Commands(arrived), "VOL=40 VOL?");
  EXPECT_EQ(arrived[0].source, "pty");
  // A second connect is echoed on the connection still up.
  ASSERT_TRUE(bench_.Start("BEGIN\nCONNECT:COM7,19200,E,7,2,N\nQIRC=?\\r\nEND\n", "again.txt"));
  ASSERT_EQ(bench_.RunToEnd(), ScriptOutcome::Completed) << ::testing::PrintToString(bench_.Messages());
  EXPECT_NE(bench_.Echoes().find("\r\nConnecting COM7 @19200-E-7-2...\r\n"), std::string::npos) << bench_.Echoes();
  EXPECT_EQ(Commands(Arrived()), "VOL=40 VOL? ?");
}

// BREAK (an extension of ours) on a serial connection: the commands before
// it are out first, the break is echoed, the run goes on. A pseudo-terminal
// takes a break as a no-op.
TEST_F(ScriptRunnerTest, BreakOnASerialConnection) {
  StartSim({"--pty"});
  bench_.profile_.Write("Ports", "COM7", sim_->PtyPath());
  ASSERT_TRUE(bench_.Start("BEGIN\nCONNECT:COM7,9600,N,8,1,N\nQIRC=a\\r\nBREAK\nQIRC=b\\r\nEND\n"));
  ASSERT_EQ(bench_.RunToEnd(), ScriptOutcome::Completed) << ::testing::PrintToString(bench_.Messages());
  EXPECT_EQ(Commands(Arrived()), "a b");
  const std::string echoes = bench_.Echoes();
  const auto brk = echoes.find("\r\nBreak sent\r\n");
  ASSERT_NE(brk, std::string::npos) << echoes;
}

// On telnet there is no break: the run ends at the BREAK line with the
// reason, and nothing after it is sent.
TEST_F(ScriptRunnerTest, BreakOnTelnetEndsTheRunWithTheReason) {
  StartSim();
  ASSERT_TRUE(bench_.Start("BEGIN\n" + Connect() + "\nQIRC=a\\r\nBREAK\nQIRC=b\\r\nEND\n"));
  ASSERT_EQ(bench_.RunToEnd(), ScriptOutcome::Failed);
  EXPECT_EQ(bench_.Messages(),
            std::vector<std::string>{"'BREAK'\n\ncould not be carried out: no serial port is open.\n\nBREAK sends a "
                                     "break on a serial connection only; TCP/IP and USB connections have none.\n\n"
                                     "Please edit the script file and try again."});
  ASSERT_TRUE(Arrive(1));
  EXPECT_EQ(Commands(Arrived()), "a");
}

// The log file holds the header, the commands and the answers; it is made
// read-only when the run ends.
TEST_F(ScriptRunnerTest, LogFile) {
  StartSim();
  const auto log = bench_.dir_ / "run.log";
  ASSERT_TRUE(bench_.Start("LOGFILE=" + log.string() + "\nBEGIN\n" + Connect() + "\nQIRC=POWR1\\r\nEND\n"));
  ASSERT_EQ(bench_.RunToEnd(), ScriptOutcome::Completed) << ::testing::PrintToString(bench_.Messages());
  const std::string text = testing::ReadFile(log);
  EXPECT_EQ(text.rfind("Lintrova ", 0), 0u) << text;
  EXPECT_NE(text.find("\r\nCMD >> POWR1\r"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nRES >> "), std::string::npos) << text;
  EXPECT_NE(text.find("Pwr1"), std::string::npos) << text;
  EXPECT_FALSE(bench_.logFile_.IsOpen());
  struct stat st {};
  ASSERT_EQ(::stat(log.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH), 0u);
  // A second run may log to the same file again.
  ASSERT_TRUE(bench_.Start("LOGFILE=" + log.string() + "\nBEGIN\nQIRC=POWR0\\r\nEND\n", "again.txt"));
  ASSERT_EQ(bench_.RunToEnd(), ScriptOutcome::Completed) << ::testing::PrintToString(bench_.Messages());
  EXPECT_NE(testing::ReadFile(log).find("\r\nCMD >> POWR0\r"), std::string::npos);
}

// A QIRC line without a connection gives its message and the run goes on.
TEST_F(ScriptRunnerTest, CommandThatCannotBeSent) {
  StartSim();
  ASSERT_TRUE(bench_.Start("BEGIN\n" + Connect() + "\nQIRC=\nQIRC=a\\r\nEND\n"));
  ASSERT_EQ(bench_.RunToEnd(), ScriptOutcome::Completed);
  EXPECT_EQ(bench_.Messages(),
            std::vector<std::string>{"QIRC= is incomplete command. Please edit the script file and try again."});
  EXPECT_EQ(bench_.script_.FailedCommands(), 1);
  EXPECT_EQ(Commands(Arrived()), "a");
}

// A command whose text is fine but which cannot reach the device (here the
// connection went down during a PAUSE) is not called incomplete: one message
// says why, and the run counts what was not sent.
TEST_F(ScriptRunnerTest, CommandWithoutConnectionIsCountedNotCalledIncomplete) {
  StartSim();
  ASSERT_TRUE(bench_.Start("BEGIN\n" + Connect() + "\nQIRC=a\\r\nPAUSE\nQIRC=b\\r\nQIRC=c\\r\nEND\n"));
  ASSERT_TRUE(Arrive(1));
  ASSERT_TRUE(bench_.Pump([&] { return bench_.script_.Paused(); }, 10s));
  bench_.manager_.TearDown();
  bench_.script_.Play();
  ASSERT_TRUE(bench_.RunToEnd().has_value());
  EXPECT_EQ(Commands(Arrived()), "a");
  EXPECT_EQ(bench_.script_.FailedCommands(), 2);
  EXPECT_EQ(bench_.script_.NotSentCommands(), 2);
  EXPECT_EQ(bench_.Messages(),
            std::vector<std::string>{"QIRC=b\\r was not sent: the connection to the device is not up.\n\nCommands "
                                     "that cannot be sent are counted, and the run says how many when it ends."});
}

}  // namespace
}  // namespace lintrova
