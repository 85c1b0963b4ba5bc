// --dtr, --rts and --break reach the serial port: the ioctls that
// lintrova-cli makes on a pseudo-terminal device, seen with strace. A
// pseudo-terminal has no modem lines, so its driver refuses DTR and RTS;
// the console says so once for each and goes on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "tests/support/pseudo_terminal.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

constexpr const char* kStrace = "/usr/bin/strace";

// The last request for `line` (TIOCM_DTR or TIOCM_RTS): "TIOCMBIS" or
// "TIOCMBIC", "" when there was none.
std::string LastRequest(const std::string& log, const std::string& line) {
  const std::regex call("ioctl\\(\\d+, (TIOCMBIS|TIOCMBIC), \\[" + line + "\\]\\)");
  std::string last;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), call); it != std::sregex_iterator(); ++it)
    last = (*it)[1];
  return last;
}

TEST(LintrovaCliModemLines, DtrRtsAndBreakReachThePort) {
  if (::access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  testing::PseudoTerminal device;
  testing::TempDir dir;
  testing::WriteFile(dir / "Lintrova.conf", "[Ports]\nCOM5=" + device.SlavePath() + "\n");
  struct Case {
    std::vector<std::string> options;
    const char* dtr;
    const char* rts;
    bool sendsBreak;
  };
  for (const Case& c : {Case{{"--dtr", "off", "--rts", "off", "--break"}, "TIOCMBIC", "TIOCMBIC", true},
                        Case{{"--dtr=on", "--rts=on"}, "TIOCMBIS", "TIOCMBIS", false}}) {
    const auto log = dir / "ioctl.log";
    // The leak checker of a sanitizer build cannot run under ptrace.
    std::vector<std::string> args{"-f",           "-qq",
                                  "-e",           "trace=ioctl",
                                  "-o",           log.string(),
                                  "-E",           "ASAN_OPTIONS=detect_leaks=0",
                                  LINTROVA_CLI,   "/COM5,9600,N,8,1,N",
                                  "--quiet-time", "0.1"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto run = testing::RunProgram(kStrace, args, dir / "Lintrova.conf");
    const std::string calls = testing::ReadFile(log);
    if (calls.empty()) GTEST_SKIP() << "strace cannot trace here: " << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(LastRequest(calls, "TIOCM_DTR"), c.dtr) << calls;
    EXPECT_EQ(LastRequest(calls, "TIOCM_RTS"), c.rts) << calls;
    EXPECT_EQ(calls.find("TCSBRK") != std::string::npos, c.sendsBreak) << calls;
    // The pseudo-terminal refuses the lines: said once each.
    const std::string refusal = "lintrova-cli: DTR cannot be set on COM5: its driver refuses";
    EXPECT_NE(run.err.find(refusal), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(refusal), run.err.rfind(refusal)) << run.err;
  }
}

TEST(LintrovaCliModemLines, LevelsOtherThanOnOrOffAreRefused) {
  testing::TempDir dir;
  const auto run = testing::RunProgram(LINTROVA_CLI, {"--dtr", "high", "/COM5,9600,N,8,1,N"}, dir / "Lintrova.conf");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err, "lintrova-cli: --dtr takes on or off, not 'high' (try 'lintrova-cli --help')\n");
}

}  // namespace
}  // namespace lintrova
