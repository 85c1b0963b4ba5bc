// EXPECT and ONFAIL (script checks of ours) against ovalis-sim: a device that
// answers right, wrong, late and never; the markers in the traffic display,
// the summary line, and the checks kept for the report. Times are asserted
// only as lower bounds.
#include <gtest/gtest.h>

#include "scripting/script_checks.h"
#include "traffic/chunk_renderer.h"
#include "tests/sim/sim_process.h"
#include "tests/support/script_bench.h"

namespace lintrova {
namespace {

using testing::Commands;
using testing::ReadArrivals;
using testing::ScriptBench;
using testing::SimProcess;

class ScriptChecksTest : public ::testing::Test {
 protected:
  void StartSim(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--telnet-port",   "0", "--no-rarura", "--quiet", "--record-commands",
                                  arrivals_.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    sim_ = std::make_unique<SimProcess>(args);
    ASSERT_TRUE(sim_->Ready()) << sim_->AllOutput();
  }
  std::string Connect() const { return "CONNECT:IP=127.0.0.1," + std::to_string(sim_->Port("telnet")); }
  std::string Arrived() const { return Commands(ReadArrivals(arrivals_)); }
  const std::vector<ScriptCheck>& Checks() const { return bench_.script_.Checks(); }

  ScriptBench bench_;
  std::filesystem::path arrivals_ = bench_.dir_ / "arrivals";
  std::unique_ptr<SimProcess> sim_;
};

// Right, wrong and right again with ONFAIL=CONTINUE (the default): every
// check is made, each with its marker, and the run completes.
TEST_F(ScriptChecksTest, RightAndWrongAnswersWithContinue) {
  StartSim();
  ASSERT_TRUE(bench_.Start("BEGIN\n" + Connect() +
                           "\nQIRC=POWR1\\r\nEXPECT=Pwr1,5000\nQIRC=BOGUS\\r\nEXPECT=Mut,800\n"
                           "QIRC=MUTE1\\r\nEXPECT=Mut1\nEND\n"));
  ASSERT_EQ(bench_.RunToEnd(), ScriptOutcome::Completed) << ::testing::PrintToString(bench_.Messages());
  EXPECT_EQ(Arrived(), "POWR1 BOGUS MUTE1");
  ASSERT_EQ(Checks().size(), 3u);
  EXPECT_TRUE(Checks()[0].passed);
  EXPECT_EQ(Checks()[0].line, 4);
  EXPECT_EQ(Checks()[0].command, "POWR1\\r");
  EXPECT_EQ(Checks()[0].expected, "Pwr1");
  EXPECT_FALSE(Checks()[1].passed);
  EXPECT_EQ(Checks()[1].line, 6);
  EXPECT_EQ(Checks()[1].timeoutMs, 800);
  EXPECT_GE(Checks()[1].elapsedMs, 800);
  EXPECT_NE(Checks()[1].got.find("E10"), std::string::npos) << Checks()[1].got;
  EXPECT_TRUE(Checks()[2].passed);
  EXPECT_EQ(Checks()[2].timeoutMs, kExpectDefaultMs);
  const std::string echoes = bench_.Echoes();
  EXPECT_NE(echoes.find("--- PASS Pwr1 after "), std::string::npos) << echoes;
  EXPECT_NE(echoes.find("--- FAIL expected \"Mut\" within 800 ms, got \"E10\" ---"), std::string::npos) << echoes;
  EXPECT_NE(echoes.find("2 of 3 checks passed"), std::string::npos) << echoes;
  EXPECT_TRUE(bench_.Messages().empty());
}

// ONFAIL=STOP: the first failed check ends the run; nothing after it is sent.
TEST_F(ScriptChecksTest, WrongAnswerWithStopEndsTheRun) {
  StartSim();
  ASSERT_TRUE(
      bench_.Start("ONFAIL=STOP\nBEGIN\n" + Connect() + "\nQIRC=BOGUS\\r\nEXPECT=Pwr,500\nQIRC=POWR1\\r\nEND\n"));
  ASSERT_EQ(bench_.RunToEnd(), ScriptOutcome::Failed);
  EXPECT_EQ(Arrived(), "BOGUS");
  ASSERT_EQ(Checks().size(), 1u);
  EXPECT_FALSE(Checks()[0].passed);
  EXPECT_NE(bench_.Echoes().find("0 of 1 check passed"), std::string::npos) << bench_.Echoes();
}

// A late answer passes when it comes within the time and fails when it
// does not; the time runs from the command, so it is at least the delay.
// A text that never arrives fails at its time.
TEST_F(ScriptChecksTest, LateAndNeverAnswered) {
  StartSim({"--reply-delay", "400"});
  ASSERT_TRUE(bench_.Start("BEGIN\n" + Connect() +
                           "\nQIRC=POWR1\\r\nEXPECT=Pwr1,5000\nQIRC=POWR0\\r\nEXPECT=Pwr0,100\n"
                           "EXPECT=Never,200\nEND\n"));
  ASSERT_EQ(bench_.RunToEnd(), ScriptOutcome::Completed) << ::testing::PrintToString(bench_.Messages());
  ASSERT_EQ(Checks().size(), 3u);
  EXPECT_TRUE(Checks()[0].passed);
  EXPECT_GE(Checks()[0].elapsedMs, 399);
  EXPECT_FALSE(Checks()[1].passed);
  EXPECT_GE(Checks()[1].elapsedMs, 100);
  EXPECT_NE(bench_.Echoes().find("--- FAIL expected \"Pwr0\" within 100 ms, got \""), std::string::npos);
  EXPECT_FALSE(Checks()[2].passed);  // the same command's answer: Pwr0 arrives, Never does not
  EXPECT_GE(Checks()[2].elapsedMs, 200);
}

TEST(ScriptChecks, ParseExpectLine) {
  struct Case {
    const char* line;
    bool valid;
    const char* bytes;
    int ms;
  } cases[] = {
      {"EXPECT=Pwr1", true, "Pwr1", kExpectDefaultMs},
      {"EXPECT=Pwr1,800", true, "Pwr1", 800},
      {"expect=Vol 1,2\\r,30", true, "Vol 1,2\r", 30},  // a comma in the text; escapes expanded
      {"EXPECT=a,b", true, "a,b", kExpectDefaultMs},
      {"EXPECT=%41%0D", true, "A\r", kExpectDefaultMs},
      {"EXPECT=", false, "", 0},
      {"EXPECT=,5", false, "", 0},
      {"EXPECT=x,0", false, "", 0},
      {"EXPECT=x,600001", false, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto parsed = ParseExpectLine(c.line);
    ASSERT_EQ(parsed.has_value(), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(parsed->bytes, c.bytes);
    EXPECT_EQ(parsed->timeoutMs, c.ms);
  }
}

// The failure marker shows control bytes and keeps to one line.
TEST(ScriptChecks, MarkerShowsControlBytes) {
  ScriptCheck check;
  check.expected = "Mut";
  check.timeoutMs = 800;
  check.got = "\r\nE\x1b[2J10\r\n";
  EXPECT_EQ(CheckMarker(check), "\r\n--- FAIL expected \"Mut\" within 800 ms, got \"E\\x1b[2J10\" ---\r\n");
  check.passed = true;
  check.elapsedMs = 312;
  EXPECT_EQ(CheckMarker(check), "\r\n--- PASS Mut after 312 ms ---\r\n");
}

// What the checks echo is recognised as a script line (shown and logged as
// the run's own words, never as a command that went out); what a device or
// a user may send is not.
TEST(ScriptChecks, TheirEchoesAreScriptLinesNotCommands) {
  ScriptCheck check;
  check.expected = "Mut";
  check.got = "E10\r\n";
  EXPECT_TRUE(IsCheckLine(CheckMarker(check)));
  check.passed = true;
  EXPECT_TRUE(IsCheckLine(CheckMarker(check)));
  EXPECT_TRUE(IsCheckLine("\r\n" + CheckSummary({check}) + "\r\n"));
  EXPECT_TRUE(IsCheckLine("\r\n" + CheckSummary({check, check}) + "\r\n"));
  for (const char* command : {"--- PASS\r", "POWR1\r", "x --- PASS a ---\r\n", "2 of 3 checks passed today\r\n",
                              "of 3 checks passed\r\n", ""})
    EXPECT_FALSE(IsCheckLine(command)) << command;
}

}  // namespace
}  // namespace lintrova
