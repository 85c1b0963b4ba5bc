// How a console session ends: the quit key on a terminal (also after a
// Ctrl+C, which goes to the device), a stop signal while a write waits on a
// device that takes no data, and --wait for a device that is not there yet.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>

#include "tests/support/pseudo_terminal.h"
#include "tests/support/run_program.h"
#include "tests/support/running_cli.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

using testing::PseudoTerminal;
using testing::RunningCli;
using Clock = std::chrono::steady_clock;

class LintrovaCliSessionEnd : public ::testing::Test {
 protected:
  LintrovaCliSessionEnd() { testing::WriteFile(profilePath_, "[Ports]\nCOM5=" + device_.SlavePath() + "\n"); }
  testing::TempDir dir_;
  std::filesystem::path profilePath_ = dir_ / "Lintrova.conf";
  PseudoTerminal device_;
};

TEST_F(LintrovaCliSessionEnd, CtrlCGoesToTheDeviceAndTheQuitKeyStillEndsTheSession) {
  PseudoTerminal keyboard;
  RunningCli cli({"/COM5,9600,N,8,1,N"}, profilePath_, &keyboard);
  ASSERT_TRUE(cli.ErrorShows("Connected to COM5"));
  ASSERT_TRUE(cli.ErrorShows("lintrova-cli: Ctrl+] ends the session\n")) << cli.Err();
  cli.Type("a\x03");
  EXPECT_EQ(device_.Receive(2), "a\x03");
  cli.Type("\x03\x03\x1d");
  EXPECT_EQ(cli.Wait(), 0) << cli.Err();
  EXPECT_EQ(device_.ReceiveAvailable(), "\x03\x03");
  // Said once.
  const std::string& err = cli.Err();
  EXPECT_EQ(err.find("Ctrl+] ends the session"), err.rfind("Ctrl+] ends the session")) << err;
}

// The device never reads: the pseudo-terminal's buffer fills and the write
// waits for it. The quit key and SIGTERM end the run all the same, and the
// bytes that did not go out are reported.
TEST_F(LintrovaCliSessionEnd, QuitKeyAndSigtermEndARunBlockedOnADeviceThatTakesNoData) {
  const std::string flood(100000, 'A');
  for (const bool bySignal : {false, true}) {
    PseudoTerminal keyboard;
    RunningCli cli({"/COM5,1200,N,8,1,N", "--send", flood}, profilePath_, &keyboard);
    ASSERT_TRUE(cli.ErrorShows("Connected to COM5"));
    // Once the device has been given its fill, the write waits on it.
    ASSERT_TRUE(testing::WaitFor([&] {
      pollfd p{device_.Master(), POLLIN, 0};
      return ::poll(&p, 1, 0) == 1;
    }));
    ::usleep(300'000);
    const auto asked = Clock::now();
    if (bySignal) cli.Signal(SIGTERM);
    else cli.Type("\x1d");
    const int code = cli.WaitAtMost(std::chrono::seconds(30));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
    RecordProperty(bySignal ? "sigterm_exit_ms" : "quit_key_exit_ms", static_cast<int>(took));
    EXPECT_EQ(code, 1) << (bySignal ? "SIGTERM" : "Ctrl+]") << "\n" << cli.Err();
    EXPECT_NE(cli.Err().find("bytes could not be written to the device"), std::string::npos) << cli.Err();
  }
}

TEST_F(LintrovaCliSessionEnd, WaitHoldsTheRunUntilTheDeviceIsThereAndSignalsEndTheWait) {
  const std::filesystem::path link = dir_ / "by-id" / "usb-Projector-if00";
  RunningCli cli({"--wait", link.string() + ",9600,N,8,1,N", "--send", "PWR\\r", "--quiet-time", "0.2"}, profilePath_);
  ASSERT_TRUE(cli.ErrorShows("lintrova-cli: Waiting for " + link.string() + "...\n")) << cli.Err();
  std::filesystem::create_directories(link.parent_path());
  std::filesystem::create_symlink(device_.SlavePath(), link);
  EXPECT_EQ(device_.Receive(4), "PWR\r");
  cli.CloseInput();
  EXPECT_EQ(cli.Wait(), 0) << cli.Err();

  RunningCli never({"--wait", (dir_ / "never").string()}, profilePath_);
  ASSERT_TRUE(never.ErrorShows("Waiting for " + (dir_ / "never").string() + "..."));
  never.Signal(SIGTERM);
  EXPECT_EQ(never.WaitAtMost(std::chrono::seconds(30)), 1);
  RunningCli interrupted({"--wait", (dir_ / "never").string()}, profilePath_);
  ASSERT_TRUE(interrupted.ErrorShows("Waiting for"));
  interrupted.Signal(SIGINT);
  EXPECT_EQ(interrupted.WaitAtMost(std::chrono::seconds(30)), 130);
}

}  // namespace
}  // namespace lintrova

namespace lintrova {
namespace {

// --script - reads standard input with the limit of script files, and a
// stop signal ends the reading at once.
TEST(LintrovaCliScriptInput, StandardInputHasTheScriptLimitAndSignalsEndTheReading) {
  testing::TempDir dir;
  std::string big;
  while (big.size() <= 16u * 1024 * 1024) big += "COMMENT=x\r\n";
  const auto run = testing::RunProgram(LINTROVA_CLI, {"--script", "-"}, dir / "Lintrova.conf", big);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("lintrova-cli: the script on standard input is larger than 16 MB"), std::string::npos)
      << run.err;

  for (const int sig : {SIGTERM, SIGINT}) {
    testing::RunningCli cli({"--script", "-"}, dir / "Lintrova.conf");
    cli.Type("COMMENT=x\r\n");  // more is still to come
    ASSERT_TRUE(testing::WaitFor([&] { return cli.Catches(sig); }));
    cli.Signal(sig);
    EXPECT_EQ(cli.WaitAtMost(std::chrono::seconds(30)), sig == SIGINT ? 130 : 1);
    EXPECT_NE(cli.Err().find("reading the script from standard input was interrupted"), std::string::npos) << cli.Err();
  }
}

}  // namespace
}  // namespace lintrova
