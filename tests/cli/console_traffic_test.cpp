// The console's traffic output: the document's log lines of the single form
// on standard output, the same lines in the --log file, and the options as
// lintrova-cli takes them.
#include "cli/console_traffic.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "tests/support/pseudo_terminal.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

using testing::PseudoTerminal;
using testing::ReadFile;
using testing::TempDir;

// The maker field becomes the first member of DocumentFlags; expected is the exact text written to
// standard output.
struct ConsoleCase {
  const char* name;
  ConsoleTrafficOptions options;
  bool maker;
  std::string expected;
};

TEST(ConsoleTraffic, PrintsBothSidesAsSingleFormLogLines) {
  // As the other tests here use them, the option fields are the log file, timestamps, hex and
  // data-only. Both "data only" and "maker flag" write the raw bytes, with no "CMD >>" or "RES >>"
  // prefixes.
  const ConsoleCase cases[] = {
      {"plain", {}, false, "\r\nCMD >> ver\r\r\nRES >> 1.0\r\n"},
      {"hex", {"", false, true, false}, false, "\r\nCMD >> [76][65][72][0D]\r\nRES >> [31][2E][30][0D][0A]"},
      {"data only", {"", false, false, true}, false, "ver\r1.0\r\n"},
      {"maker flag", {}, true, "ver\r1.0\r\n"},
  };
  for (const ConsoleCase& c : cases) {
    std::ostringstream out;
    RecordingPrompt prompt;
    // Each case gets its own output stream and prompt, so nothing carries over from one case to
    // the next.
    ConsoleTraffic traffic(Settings{}, DocumentFlags{c.maker, false}, prompt, c.options, out);
    ASSERT_TRUE(traffic.Start());
    traffic.doc().SetDisconnected(false);
    traffic.doc().EchoCommand("ver\r", 4);
    traffic.doc().ShowResponse("1.0\r\n", 5);
    EXPECT_EQ(out.str(), c.expected) << c.name;
  }
}

// A console cannot show NUL: it prints "%00"; the hexadecimal form stays exact.
TEST(ConsoleTraffic, NulIsPrintedVisibly) {
  for (const bool hex : {false, true}) {
    std::ostringstream out;
    RecordingPrompt prompt;
    ConsoleTraffic traffic(Settings{}, DocumentFlags{}, prompt, {"", false, hex, false}, out);
    ASSERT_TRUE(traffic.Start());
    // The length is given as 3 so the NUL in the middle is passed on, not taken as the end of the
    // string.
    traffic.doc().ShowResponse("A\0B", 3);
    EXPECT_EQ(out.str(), hex ? "\r\nRES >> [41][00][42]" : "\r\nRES >> A%00B");
  }
}

TEST(ConsoleTraffic, TimeStampsAndTheLogFileCarryTheSameLines) {
  TempDir dir;
  const std::string file = (dir / "cli.log").string();
  std::ostringstream out;
  RecordingPrompt prompt;
  {
    // The inner scope ends the traffic object before the file is read, so whatever it had not yet
    // written is in the log by then.
    ConsoleTraffic traffic(Settings{}, DocumentFlags{}, prompt, {file, true, false, false}, out);
    ASSERT_TRUE(traffic.Start());
    traffic.doc().SetDisconnected(false);
    traffic.doc().EchoCommand("a", 1);
    traffic.doc().ShowResponse("b", 1);
  }
  // The time is HH:MM:SS:mmm, followed by two spaces; regex_match requires the whole output to
  // match, not just part of it.
  const std::regex line(R"(\r\nCMD >> \d\d:\d\d:\d\d:\d{3}  a\r\nRES >> \d\d:\d\d:\d\d:\d{3}  b)");
  EXPECT_TRUE(std::regex_match(out.str(), line)) << out.str();
  const std::string log = ReadFile(file);
  // The log may hold more than standard output, but its tail must equal it byte for byte. Its
  // first line is a header beginning "Lintrova ".
  EXPECT_EQ(log.substr(log.size() - out.str().size()), out.str());
  EXPECT_EQ(log.rfind("Lintrova ", 0), 0u);
}

TEST(ConsoleTraffic, TimingPutsTheGapAndTheLatencyBeforeEachChunk) {
  std::ostringstream out;
  RecordingPrompt prompt;
  ConsoleTrafficOptions options;
  options.timing = true;
  ConsoleTraffic traffic(Settings{}, DocumentFlags{}, prompt, options, out);
  ASSERT_TRUE(traffic.Start());
  traffic.doc().SetDisconnected(false);
  traffic.doc().EchoCommand("ver\r", 4);
  traffic.doc().ShowResponse("1.0", 3);
  traffic.doc().ShowResponse("\r\n", 2);
  // The command is shown at +0.000 s. The first chunk of the response carries both the gap and the
  // latency; the second chunk of that response carries only its gap.
  const std::regex lines(R"(\r\nCMD >> \+0\.000 s  ver\r\r\nRES >> \+\d+\.\d{3} s  \(latency \d+\.\d{3} s\)  1\.0)"
                         R"(\r\nRES >> \+\d+\.\d{3} s  \r\n)");
  EXPECT_TRUE(std::regex_match(out.str(), lines)) << out.str();
}

TEST(ConsoleTraffic, AnUnopenableLogFileIsReported) {
  std::ostringstream out;
  RecordingPrompt prompt;
  // The folder does not exist, so Start fails and the prompt receives exactly one message.
  ConsoleTraffic traffic(Settings{}, DocumentFlags{}, prompt, {"/nonexistent-folder/x.log", false, false, false}, out);
  EXPECT_FALSE(traffic.Start());
  ASSERT_EQ(prompt.Messages().size(), 1u);
  EXPECT_EQ(prompt.Messages()[0].text.rfind("Access denied.", 0), 0u);
}

// The fixture runs the real binary with a profile in its own temporary folder.
class LintrovaCliTraffic : public ::testing::Test {
 protected:
  testing::ProgramRun Run(const std::vector<std::string>& args) {
    return testing::RunProgram(LINTROVA_CLI, args, dir_ / "Lintrova.conf");
  }
  TempDir dir_;
};

TEST_F(LintrovaCliTraffic, AcceptsTheTrafficOptions) {
  const std::string log = (dir_ / "x.log").string();
  // --dry-run accepts every traffic option together and still prints the connection it would use,
  // "TCP/IP (1)".
  const auto dry = Run({"--dry-run", "--log", log, "--timestamps", "--hex", "--data-only", "/IP=127.0.0.1,2001"});
  EXPECT_EQ(dry.exitCode, 0) << dry.err;
  EXPECT_EQ(dry.out.rfind("connection: TCP/IP (1)\n", 0), 0u) << dry.out;

  // The stored connection (RS-232 on COM1) on a port of the test's own, so
  // that no serial device of the machine, nor another test using it, decides
  // how the run ends.
  PseudoTerminal port;
  {
    std::ofstream profile(dir_ / "Lintrova.conf");
    profile << "[Ports]\nCOM1=" << port.SlavePath() << "\n";
  }
  // With no connection switch, the stored connection is used; the profile written above points its
  // COM1 at the pseudo-terminal.
  const auto run = Run({"--log", log, "--hex"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFile(log).rfind("Lintrova ", 0), 0u) << "the log is opened with its header";

  const auto timing = Run({"--dry-run", "--timing", "--silence-break", "250", "/IP=127.0.0.1,2001"});
  EXPECT_EQ(timing.exitCode, 0) << timing.err;
  // 3600001 is one past the largest value allowed, 3600000 ms.
  const auto badSilence = Run({"--dry-run", "--silence-break", "3600001", "/IP=127.0.0.1,2001"});
  EXPECT_EQ(badSilence.exitCode, 2);
  EXPECT_NE(badSilence.err.find("--silence-break takes milliseconds from 0 to 3600000, not '3600001'"),
            std::string::npos)
      << badSilence.err;

  const auto missing = Run({"--log"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("--log needs a file name"), std::string::npos);

  // The log's parent folder is missing, so the file cannot be opened and the run ends with 2.
  const auto denied = Run({"--log", (dir_ / "no/such/x.log").string()});
  EXPECT_EQ(denied.exitCode, 2);
  EXPECT_NE(denied.err.find("Access denied."), std::string::npos);
}

}  // namespace
}  // namespace lintrova
