// lintrova-cli end to end against a pseudo-terminal device: it connects with
// "/COMn,...", types standard input to the device, sends --send command
// strings, shows the device's answer, and ends cleanly on SIGTERM.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "tests/support/port_holder.h"
#include "tests/support/running_cli.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

using testing::PseudoTerminal;

using testing::RunningCli;

// The marker lines of connection events ("\r\n--- hh:mm:ss:mmm text ---"),
// in order, with their time checked and dropped; `rest` gets the traffic.
std::vector<std::string> MarkerLines(const std::string& out, std::string* rest = nullptr) {
  static const std::regex marker("\r\n--- [0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{3} ([^\r\n]*) ---");
  std::vector<std::string> texts;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), marker); it != std::sregex_iterator(); ++it)
    texts.push_back((*it)[1]);
  if (rest) *rest = std::regex_replace(out, marker, "");
  return texts;
}

class LintrovaCliSerial : public ::testing::Test {
 protected:
  LintrovaCliSerial() {
    testing::WriteFile(profilePath_,
                       "[Ports]\nCOM5=" + device_.SlavePath() + "\nCOM7=" + (dir_ / "none").string() + "\n");
  }
  // The device's side: waits for `count` bytes (the slave may not be open yet).
  testing::TempDir dir_;
  std::filesystem::path profilePath_ = dir_ / "Lintrova.conf";
  PseudoTerminal device_;
};

TEST_F(LintrovaCliSerial, TypedLinesReachTheDeviceAndItsAnswerIsShown) {
  const auto log = dir_ / "session.log";
  RunningCli cli({"/COM5,9600,N,8,1,N", "--for", "60", "--log", log.string()}, profilePath_);
  cli.Type("PWR?\n");
  EXPECT_EQ(device_.Receive(5), "PWR?\r");
  device_.Send("PWR=1\r\n");
  ASSERT_TRUE(cli.OutputShows("RES >> PWR=1\r\n")) << cli.Out();
  cli.CloseInput();  // a timed run goes on after the end of input
  device_.Send("LAMP=OK\r");
  ASSERT_TRUE(cli.OutputShows("RES >> LAMP=OK\r")) << cli.Out();
  cli.Signal(SIGTERM);
  EXPECT_EQ(cli.Wait(), 0);
  std::string traffic;
  EXPECT_EQ(MarkerLines(cli.Out(), &traffic),
            (std::vector<std::string>{"Connected to COM5 @9600-N-8-1", "Disconnected"}));
  EXPECT_EQ(traffic, "\r\nCMD >> PWR?\r\r\nRES >> PWR=1\r\n\r\nRES >> LAMP=OK\r");
  const std::string logged = testing::ReadFile(log);
  EXPECT_NE(logged.find(cli.Out()), std::string::npos) << "the log holds the same lines:\n" << logged;
  EXPECT_EQ(cli.Err(), "lintrova-cli: Connected to COM5 @9600-N-8-1\n");
}

TEST_F(LintrovaCliSerial, SendExpandsEscapesAndTheEndOfInputEndsAnUntimedRun) {
  RunningCli cli({"/COM5,19200,E,7,1,N", "--send", "%02PON%03\\r"}, profilePath_);
  cli.CloseInput();
  EXPECT_EQ(cli.Wait(), 0) << cli.Err();
  EXPECT_EQ(device_.Receive(6), "\x02PON\x03\r");
  std::string traffic;
  MarkerLines(cli.Out(), &traffic);
  EXPECT_EQ(traffic, "\r\nCMD >> \x02PON\x03\r");
  EXPECT_EQ(cli.Err(), "lintrova-cli: Connected to COM5 @19200-E-7-1\n");
}

TEST_F(LintrovaCliSerial, APortThatCannotBeOpenedEndsTheRunWithItsMessage) {
  RunningCli cli({"/COM7,9600,N,8,1,N"}, profilePath_);
  cli.CloseInput();
  EXPECT_EQ(cli.Wait(), 1);
  // One line, the cause only: no "Disconnected" before it.
  EXPECT_EQ(cli.Err(),
            "lintrova-cli: Unable to open COM7. " + (dir_ / "none").string() + ": No such file or directory.\n");
}

TEST_F(LintrovaCliSerial, APortHeldByAnotherProgramIsRefused) {
  testing::PortHolder otherProgram(device_.SlavePath());
  RunningCli cli({"/COM5,9600,N,8,1,N"}, profilePath_);
  cli.CloseInput();
  EXPECT_EQ(cli.Wait(), 1);
  EXPECT_EQ(cli.Err().rfind("lintrova-cli: COM5 cannot be used: " + device_.SlavePath() + " is in use by ", 0), 0u)
      << cli.Err();
}

TEST_F(LintrovaCliSerial, APortAnotherProgramMerelyHasOpenIsRefusedNamingThatProgram) {
  testing::PlainPortHolder otherProgram(device_.SlavePath());
  RunningCli cli({"/COM5,9600,N,8,1,N"}, profilePath_);
  cli.CloseInput();
  EXPECT_EQ(cli.Wait(), 1);
  EXPECT_EQ(cli.Err(), "lintrova-cli: COM5 cannot be used: " + device_.SlavePath() + " is in use by sleep (process " +
                           std::to_string(otherProgram.Pid()) + ").\n");
}

TEST_F(LintrovaCliSerial, ADeviceThatTakesNoDataNeitherHangsTheRunNorGetsBytesEchoedAsSent) {
  // The device never reads: once the line's buffers are full, the command's
  // remaining bytes cannot go out.
  std::string command;
  for (int i = 0; command.size() < 120 * 1024; ++i) command += "SET " + std::to_string(i) + ";";
  RunningCli cli({"/COM5,115200,N,8,1,N", "--send", command, "--for", "600"}, profilePath_);
  // Its output is read meanwhile: the echo alone would fill a pipe.
  ASSERT_TRUE(testing::WaitFor(
      [&] {
        cli.ReadOutput();
        cli.ReadErrors();
        return cli.Err().find("could not be written to COM5: the device takes no data.") != std::string::npos;
      },
      std::chrono::seconds(30)))
      << cli.Err();
  cli.Signal(SIGTERM);  // the program still answers
  EXPECT_EQ(cli.Wait(), 1);
  EXPECT_NE(cli.Err().find("bytes could not be written to the device\n"), std::string::npos) << cli.Err();
  // The command is recorded before its bytes go; what the device never got
  // is then recorded as not sent, named by its start and its length. A
  // prefix of the command went out, with no gap.
  const std::string received = device_.ReceiveAvailable();
  EXPECT_GT(received.size(), 0u);
  EXPECT_LT(received.size(), command.size());
  EXPECT_EQ(command.rfind(received, 0), 0u) << "a prefix of the command went out, with no gap";
  const std::string rest = command.substr(received.size());
  const std::string notSent =
      "not sent (write failed): " + rest.substr(0, 200) + "... (" + std::to_string(rest.size()) + " bytes) ---";
  EXPECT_NE(cli.Out().find(notSent), std::string::npos) << notSent;
}

TEST_F(LintrovaCliSerial, RaruraWatchesAControlLineOnTwoPorts) {
  PseudoTerminal controller;
  testing::WriteFile(profilePath_, "[Ports]\nCOM5=" + device_.SlavePath() + "\nCOM6=" + controller.SlavePath() + "\n");
  RunningCli cli({"/COM6,9600,N,8,1,N", "/RARURA=COM5", "--for", "60"}, profilePath_);
  // The controller (first port) is shown as commands, the device (second)
  // as responses.
  ASSERT_TRUE(cli.ErrorShows("Connected to COM6 and COM5 @9600-N-8-1\n"));
  controller.Send("INPUT 2\r");
  ASSERT_TRUE(cli.OutputShows("CMD >> INPUT 2\r")) << cli.Out();
  device_.Send("OK\r");
  ASSERT_TRUE(cli.OutputShows("RES >> OK\r")) << cli.Out();
  cli.Signal(SIGTERM);
  EXPECT_EQ(cli.Wait(), 0);
  EXPECT_EQ(cli.Err(), "lintrova-cli: Connected to COM6 and COM5 @9600-N-8-1\n");
}

TEST_F(LintrovaCliSerial, EveryByteThatReachedThePortIsShownAfterSigterm) {
  RunningCli cli({"/COM5,115200,N,8,1,N", "--for", "60"}, profilePath_);
  ASSERT_TRUE(cli.ErrorShows("Connected to COM5"));
  std::string flood;
  for (int i = 0; flood.size() < (1u << 20); ++i) flood += "LINE" + std::to_string(i) + ";";
  std::atomic<bool> sent{false};
  std::thread device([&] {
    device_.Send(flood);  // returns once the port has taken the last byte
    sent = true;
  });
  testing::WaitFor(
      [&] {
        cli.ReadOutput();
        return sent.load();
      },
      std::chrono::seconds(30));
  device.join();
  cli.Signal(SIGTERM);
  EXPECT_EQ(cli.Wait(), 0);
  // Every chunk is one log line "\r\nRES >> <data>"; the flood holds no line
  // breaks. The connection's own marker lines come around it.
  std::string shown;
  EXPECT_EQ(MarkerLines(cli.Out(), &shown),
            (std::vector<std::string>{"Connected to COM5 @115200-N-8-1", "Disconnected"}));
  const std::string marker = "\r\nRES >> ";
  for (auto at = shown.find(marker); at != std::string::npos; at = shown.find(marker, at))
    shown.erase(at, marker.size());
  EXPECT_EQ(shown.size(), flood.size());
  EXPECT_TRUE(shown == flood);
}

TEST_F(LintrovaCliSerial, KeysOnATerminalGoOutAsTypedAndCtrlBracketEnds) {
  PseudoTerminal keyboard;
  RunningCli cli({"/COM5,9600,N,8,1,N"}, profilePath_, &keyboard);
  ASSERT_TRUE(cli.ErrorShows("Connected to COM5"));
  cli.Type("ab");  // no Enter: raw mode passes each key at once
  EXPECT_EQ(device_.Receive(2), "ab");
  cli.Type("\r\x1d");
  EXPECT_EQ(cli.Wait(), 0);
  EXPECT_EQ(device_.Receive(1), "\r");
  std::string traffic;
  MarkerLines(cli.Out(), &traffic);
  EXPECT_EQ(traffic, "\r\nCMD >> ab\r");
}

TEST_F(LintrovaCliSerial, WithNoReconnectAnUnpluggedDeviceEndsTheSession) {
  const auto log = dir_ / "session.log";
  RunningCli cli({"/COM5,9600,N,8,1,N", "--for", "60", "--no-reconnect", "--log", log.string()}, profilePath_);
  cli.Type("x\n");
  EXPECT_EQ(device_.Receive(2), "x\r");
  device_.Unplug();
  EXPECT_EQ(cli.Wait(), 1);
  // The cause, then its consequence.
  const size_t cause = cli.Err().find("lintrova-cli: The serial port COM5 is no longer available");
  ASSERT_NE(cause, std::string::npos) << cli.Err();
  EXPECT_NE(cli.Err().find("lintrova-cli: the connection has ended", cause), std::string::npos) << cli.Err();
  // The log shows when the link dropped, in lines of their own shape.
  std::string traffic;
  EXPECT_EQ(MarkerLines(testing::ReadFile(log), &traffic),
            (std::vector<std::string>{"Connected to COM5 @9600-N-8-1", "Disconnected"}));
  EXPECT_NE(traffic.find("\r\nCMD >> x\r"), std::string::npos) << traffic;
}

TEST_F(LintrovaCliSerial, AnUnpluggedDeviceIsWaitedForAndTheSessionGoesOnWhenItIsBack) {
  // COM8 is the adapter's stable name: a link that the test points at
  // whichever pseudo-terminal plays the adapter.
  const auto link = dir_ / "usb-Quoril_USB_Serial_A10K3-if00-port0";
  auto adapter = std::make_unique<PseudoTerminal>();
  std::filesystem::create_symlink(adapter->SlavePath(), link);
  testing::WriteFile(profilePath_, "[Ports]\nCOM8=" + link.string() + "\n");
  RunningCli cli({"/COM8,9600,N,8,1,N", "--for", "60"}, profilePath_);
  ASSERT_TRUE(cli.ErrorShows("Connected to COM8")) << cli.Err();
  adapter->Send("one\r");
  ASSERT_TRUE(cli.OutputShows("one"));
  adapter.reset();  // pulled
  std::filesystem::remove(link);
  ASSERT_TRUE(cli.ErrorShows("lintrova-cli: Waiting for COM8...")) << cli.Err();
  PseudoTerminal back;
  std::filesystem::create_symlink(back.SlavePath(), link);
  ASSERT_TRUE(cli.ErrorShows("lintrova-cli: Waiting for COM8...\nlintrova-cli: Connected to COM8 @9600-N-8-1\n"))
      << cli.Err();
  back.Send("two\r");
  ASSERT_TRUE(cli.OutputShows("two")) << cli.Out();
  cli.Type("late\n");
  EXPECT_EQ(back.Receive(5), "late\r");
  cli.Signal(SIGTERM);
  EXPECT_EQ(cli.Wait(), 0) << cli.Err();
  EXPECT_EQ(cli.Err().find("no longer available"), std::string::npos) << cli.Err();
  // The gap is in the record, in order, and the traffic around it.
  std::string traffic;
  const auto markers = MarkerLines(cli.Out(), &traffic);
  ASSERT_EQ(markers.size(), 4u) << cli.Out();
  EXPECT_EQ(markers[0], "Connected to COM8 @9600-N-8-1");
  EXPECT_EQ(markers[1], "Waiting for COM8...");
  EXPECT_TRUE(std::regex_match(markers[2], std::regex("Connected to COM8 @9600-N-8-1 again after a gap of [0-9.]+ s")))
      << markers[2];
  EXPECT_EQ(markers[3], "Disconnected");
  const size_t one = traffic.find("one"), two = traffic.find("two"), late = traffic.find("\r\nCMD >> late\r");
  EXPECT_TRUE(one < two && two < late && late != std::string::npos) << traffic;
}

// A script run on a device that is pulled: its commands are held (not
// failed one by one) while the device is waited for, and go out in order
// when it is back; the run then succeeds. Ended while the device is still
// away, the run says how many commands did not go.
class LintrovaCliHeldScript : public LintrovaCliSerial {
 protected:
  // The run sends "one", then "two" and "three" 3 s apart (the last WAIT
  // holds for every command); the adapter is pulled as soon as "one"
  // arrives, so "two" finds it away and the run waits on it.
  void StartAndPull() {
    adapter_ = std::make_unique<PseudoTerminal>();
    std::filesystem::create_symlink(adapter_->SlavePath(), link_);
    testing::WriteFile(profilePath_, "[Ports]\nCOM8=" + link_.string() + "\n");
    testing::WriteFile(script_, "BEGIN\nQIRC=one\\r\nWAIT=3000\nQIRC=two\\r\nQIRC=three\\r\nEND\n");
    cli_ = std::make_unique<RunningCli>(std::vector<std::string>{"--script", script_.string(), "/COM8,9600,N,8,1,N"},
                                        profilePath_);
    cli_->CloseInput();
    ASSERT_EQ(adapter_->Receive(4), "one\r");
    adapter_.reset();  // pulled
    std::filesystem::remove(link_);
    ASSERT_TRUE(cli_->ErrorShows("lintrova-cli: Waiting for COM8...")) << cli_->Err();
    // Past the script's WAIT: "two" is due and held.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  }
  const std::filesystem::path link_ = dir_ / "usb-Quoril_USB_Serial_A10K3-if00-port0";
  const std::filesystem::path script_ = dir_ / "script.txt";
  std::unique_ptr<PseudoTerminal> adapter_;
  std::unique_ptr<RunningCli> cli_;
};

TEST_F(LintrovaCliHeldScript, TheRunGoesOnWhenTheDeviceIsBack) {
  StartAndPull();
  ASSERT_TRUE(cli_->ErrorShows("Waiting for COM8..."));
  ASSERT_EQ(cli_->Err().find("not sent"), std::string::npos) << "held, not failed: " << cli_->Err();
  PseudoTerminal back;
  std::filesystem::create_symlink(back.SlavePath(), link_);
  EXPECT_EQ(back.Receive(10, std::chrono::seconds(20)), "two\rthree\r");
  EXPECT_EQ(cli_->WaitAtMost(std::chrono::seconds(20)), 0) << cli_->Err();
  EXPECT_EQ(cli_->Err().find("could not be sent"), std::string::npos) << cli_->Err();
  EXPECT_EQ(cli_->Err().find("not sent"), std::string::npos) << cli_->Err();
}

TEST_F(LintrovaCliHeldScript, EndedWhileTheDeviceIsAwayTheRunReportsWhatWasNotSent) {
  StartAndPull();
  cli_->Signal(SIGINT);
  EXPECT_EQ(cli_->WaitAtMost(std::chrono::seconds(20)), 130) << cli_->Err();
  EXPECT_NE(cli_->Err().find("lintrova-cli: 1 of the run's commands could not be sent"), std::string::npos)
      << cli_->Err();
}

// A line typed while the device is away is not sent, and the record says so.
TEST_F(LintrovaCliSerial, ALineTypedWhileTheDeviceIsAwayIsRecordedAsNotSent) {
  const auto link = dir_ / "usb-Quoril_USB_Serial_A10K3-if00-port0";
  auto adapter = std::make_unique<PseudoTerminal>();
  std::filesystem::create_symlink(adapter->SlavePath(), link);
  testing::WriteFile(profilePath_, "[Ports]\nCOM8=" + link.string() + "\n");
  const auto log = dir_ / "session.log";
  RunningCli cli({"/COM8,9600,N,8,1,N", "--for", "60", "--log", log.string()}, profilePath_);
  ASSERT_TRUE(cli.ErrorShows("Connected to COM8")) << cli.Err();
  adapter.reset();
  std::filesystem::remove(link);
  ASSERT_TRUE(cli.ErrorShows("lintrova-cli: Waiting for COM8...")) << cli.Err();
  cli.Type("VOL?\n");
  ASSERT_TRUE(cli.ErrorShows("lintrova-cli: not sent (no connection): VOL?\n")) << cli.Err();
  cli.Signal(SIGTERM);
  EXPECT_EQ(cli.Wait(), 0) << cli.Err();
  std::string traffic;
  const auto markers = MarkerLines(testing::ReadFile(log), &traffic);
  EXPECT_NE(std::find(markers.begin(), markers.end(), "not sent (no connection): VOL?"), markers.end());
  EXPECT_EQ(traffic.find("CMD >>"), std::string::npos) << traffic;
}

}  // namespace
}  // namespace lintrova
