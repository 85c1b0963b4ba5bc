// lintrova-cli end to end against a pseudo-terminal device: it connects with
// "/COMn,...", types standard input to the device, sends --send command
// strings, shows the device's answer, and ends cleanly on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "tests/support/port_holder.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

using testing::PseudoTerminal;

// lintrova-cli running beside the test, with pipes for its standard streams.
class RunningCli {
 public:
  // With `keyboard`, standard input is that terminal's slave and Type()
  // writes to its master, as keys would.
  RunningCli(const std::vector<std::string>& args, const std::filesystem::path& profile,
             PseudoTerminal* keyboard = nullptr) {
    int in[2], out[2], err[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe");
    if (keyboard) {
      ::close(in[0]);
      in[0] = ::open(keyboard->SlavePath().c_str(), O_RDWR | O_NOCTTY);
      ::close(in[1]);
      in[1] = ::dup(keyboard->Master());
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
      ::setenv("LINTROVA_PROFILE", profile.c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(LINTROVA_CLI)};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(LINTROVA_CLI, argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    stdin_ = in[1];
    stdout_ = out[0];
    stderr_ = err[0];
    ::fcntl(stdout_, F_SETFL, O_NONBLOCK);
    ::fcntl(stderr_, F_SETFL, O_NONBLOCK);
  }
  ~RunningCli() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {stdin_, stdout_, stderr_})
      if (fd >= 0) ::close(fd);
  }

  void Type(const std::string& text) { (void)!::write(stdin_, text.data(), text.size()); }
  void CloseInput() {
    ::close(stdin_);
    stdin_ = -1;
  }
  // Waits (bounded) until standard output holds `text`.
  bool OutputShows(const std::string& text) {
    return testing::WaitFor([&] {
      char buffer[4096];
      ssize_t n;
      while ((n = ::read(stdout_, buffer, sizeof buffer)) > 0) out_.append(buffer, static_cast<size_t>(n));
      return out_.find(text) != std::string::npos;
    });
  }
  // Waits (bounded) until standard error holds `text`.
  bool ErrorShows(const std::string& text) {
    return testing::WaitFor([&] {
      char buffer[4096];
      ssize_t n;
      while ((n = ::read(stderr_, buffer, sizeof buffer)) > 0) err_.append(buffer, static_cast<size_t>(n));
      return err_.find(text) != std::string::npos;
    });
  }
  void Signal(int sig) { ::kill(pid_, sig); }
  // Reads what standard output holds now.
  void ReadOutput() {
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(stdout_, buffer, sizeof buffer)) > 0) out_.append(buffer, static_cast<size_t>(n));
  }
  // Waits for the end; returns the exit code and keeps the rest of the output
  // (read first, so a full pipe never holds the program up).
  int Wait() {
    ::fcntl(stdout_, F_SETFL, 0);
    ::fcntl(stderr_, F_SETFL, 0);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(stdout_, buffer, sizeof buffer)) > 0) out_.append(buffer, static_cast<size_t>(n));
    while ((n = ::read(stderr_, buffer, sizeof buffer)) > 0) err_.append(buffer, static_cast<size_t>(n));
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  const std::string& Out() const { return out_; }
  const std::string& Err() const { return err_; }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1, stdout_ = -1, stderr_ = -1;
  std::string out_, err_;
};

class LintrovaCliSerial : public ::testing::Test {
 protected:
  LintrovaCliSerial() {
    testing::WriteFile(profilePath_, "[Ports]\nCOM5=" + device_.SlavePath() + "\nCOM7=" + (dir_ / "none").string() + "\n");
  }
  // The device's side: waits for `count` bytes (the slave may not be open yet).
  std::string DeviceReceives(size_t count) {
    std::string got;
    testing::WaitFor([&] {
      got += device_.ReceiveAvailable();
      return got.size() >= count;
    });
    return got;
  }
  testing::TempDir dir_;
  std::filesystem::path profilePath_ = dir_ / "Lintrova.conf";
  PseudoTerminal device_;
};

TEST_F(LintrovaCliSerial, TypedLinesReachTheDeviceAndItsAnswerIsShown) {
  const auto log = dir_ / "session.log";
  RunningCli cli({"/COM5,9600,N,8,1,N", "--for", "60", "--log", log.string()}, profilePath_);
  cli.Type("PWR?\n");
  EXPECT_EQ(DeviceReceives(5), "PWR?\r");
  device_.Send("PWR=1\r\n");
  ASSERT_TRUE(cli.OutputShows("RES >> PWR=1\r\n")) << cli.Out();
  cli.CloseInput();  // a timed run goes on after the end of input
  device_.Send("LAMP=OK\r");
  ASSERT_TRUE(cli.OutputShows("RES >> LAMP=OK\r")) << cli.Out();
  cli.Signal(SIGTERM);
  EXPECT_EQ(cli.Wait(), 0);
  EXPECT_EQ(cli.Out(), "\r\nCMD >> PWR?\r\r\nRES >> PWR=1\r\n\r\nRES >> LAMP=OK\r");
  const std::string logged = testing::ReadFile(log);
  EXPECT_NE(logged.find(cli.Out()), std::string::npos) << "the log holds the same lines:\n" << logged;
  EXPECT_EQ(cli.Err(), "lintrova-cli: Connected to COM5 @9600-N-8-1\n");
}

TEST_F(LintrovaCliSerial, SendExpandsEscapesAndTheEndOfInputEndsAnUntimedRun) {
  RunningCli cli({"/COM5,19200,E,7,1,N", "--send", "%02PON%03\\r"}, profilePath_);
  cli.CloseInput();
  EXPECT_EQ(cli.Wait(), 0) << cli.Err();
  EXPECT_EQ(DeviceReceives(6), "\x02PON\x03\r");
  EXPECT_EQ(cli.Out(), "\r\nCMD >> \x02PON\x03\r");
  EXPECT_EQ(cli.Err(), "lintrova-cli: Connected to COM5 @19200-E-7-1\n");
}

TEST_F(LintrovaCliSerial, APortThatCannotBeOpenedEndsTheRunWithItsMessage) {
  RunningCli cli({"/COM7,9600,N,8,1,N"}, profilePath_);
  cli.CloseInput();
  EXPECT_EQ(cli.Wait(), 1);
  EXPECT_EQ(cli.Err(), "lintrova-cli: Disconnected\nUnable to open COM7.\n");
}

TEST_F(LintrovaCliSerial, APortHeldByAnotherProgramIsRefused) {
  testing::PortHolder otherProgram(device_.SlavePath());
  RunningCli cli({"/COM5,9600,N,8,1,N"}, profilePath_);
  cli.CloseInput();
  EXPECT_EQ(cli.Wait(), 1);
  EXPECT_EQ(cli.Err(), "lintrova-cli: COM5 is in use by another program\n");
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
  testing::WaitFor([&] {
    cli.ReadOutput();
    return sent.load();
  }, std::chrono::seconds(30));
  device.join();
  cli.Signal(SIGTERM);
  EXPECT_EQ(cli.Wait(), 0);
  // Every chunk is one log line "\r\nRES >> <data>"; the flood holds no line breaks.
  std::string shown = cli.Out();
  const std::string marker = "\r\nRES >> ";
  for (auto at = shown.find(marker); at != std::string::npos; at = shown.find(marker, at)) shown.erase(at, marker.size());
  EXPECT_EQ(shown.size(), flood.size());
  EXPECT_TRUE(shown == flood);
}

TEST_F(LintrovaCliSerial, KeysOnATerminalGoOutAsTypedAndCtrlBracketEnds) {
  PseudoTerminal keyboard;
  RunningCli cli({"/COM5,9600,N,8,1,N"}, profilePath_, &keyboard);
  ASSERT_TRUE(cli.ErrorShows("Connected to COM5"));
  cli.Type("ab");  // no Enter: raw mode passes each key at once
  EXPECT_EQ(DeviceReceives(2), "ab");
  cli.Type("\r\x1d");
  EXPECT_EQ(cli.Wait(), 0);
  EXPECT_EQ(DeviceReceives(1), "\r");
  EXPECT_EQ(cli.Out(), "\r\nCMD >> ab\r");
}

TEST_F(LintrovaCliSerial, AnUnpluggedDeviceEndsTheSession) {
  RunningCli cli({"/COM5,9600,N,8,1,N", "--for", "60"}, profilePath_);
  cli.Type("x\n");
  EXPECT_EQ(DeviceReceives(2), "x\r");
  device_.Unplug();
  EXPECT_EQ(cli.Wait(), 1);
  EXPECT_NE(cli.Err().find("lintrova-cli: Disconnected\nThe serial port COM5 is no longer available"),
            std::string::npos)
      << cli.Err();
}

}  // namespace
}  // namespace lintrova
