// lintrova-cli's shortcut keys against a pseudo-terminal device: the keys
// Ctrl/Shift+F1..F10 typed on a terminal, and --send-key.
#include <gtest/gtest.h>

#include "settings/settings_table.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/running_cli.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

using testing::PseudoTerminal;
using testing::RunningCli;

// Each test starts with the profile below: COM5 is the device's pseudo-terminal, and four shortcut
// keys are stored with %XX escapes. The expected bytes show "PWR%0D" going out as "PWR\r". Ctrl+F2
// deliberately has no entry.
class LintrovaCliKeys : public ::testing::Test {
 protected:
  LintrovaCliKeys() {
    // Members are built before this body runs, so device_ already has its slave path when the
    // profile is written.
    testing::WriteFile(profilePath_, "[Ports]\nCOM5=" + device_.SlavePath() +
                                         "\n[ShortcutKey]\nSkCtrlF1=PWR%0D\nSkShiftF7=IN%3A2%0D\nSkCtrlF10=Z\n"
                                         "SkShiftF10=z\n");
  }
  testing::TempDir dir_;
  std::filesystem::path profilePath_ = dir_ / "Lintrova.conf";
  PseudoTerminal device_;
};

TEST_F(LintrovaCliKeys, FunctionKeysOnATerminalSendTheStoredCommands) {
  PseudoTerminal keyboard;
  // Passing a pseudo-terminal as the keyboard gives the program a terminal on standard input, so
  // it reads keys raw and decodes escape sequences.
  RunningCli cli({"/COM5,9600,N,8,1,N"}, profilePath_, &keyboard);
  ASSERT_TRUE(cli.ErrorShows("Connected to COM5"));
  cli.Type("\x1b[1;5P");  // Ctrl+F1 as xterm reports it
  EXPECT_EQ(device_.Receive(4), "PWR\r");
  cli.Type("a\x1b[18;2~b");  // Shift+F7 between two typed keys
  EXPECT_EQ(device_.Receive(7), "aIN:2\rb");
  // Modifier 6 means Ctrl+Shift, so both stored strings go out, Ctrl's first: "Z" then "z".
  cli.Type("\x1b[21;6~");  // Ctrl+Shift+F10 gives both keys
  EXPECT_EQ(device_.Receive(2), "Zz");
  // Nothing may reach the device after Ctrl+F2; ReceiveAvailable below checks this once Ctrl+]
  // (0x1d) has ended the run.
  cli.Type("\x1b[1;5Q\x1d");  // Ctrl+F2 holds nothing; Ctrl+] ends
  EXPECT_EQ(cli.Wait(), 0);
  EXPECT_EQ(device_.ReceiveAvailable(), "");
}

// The --send-key placed before the port still waits for the connection. Keys and --send strings go
// in command-line order, so 3+5+4 = 12 bytes. Key names match in any case.
TEST_F(LintrovaCliKeys, SendKeySendsStoredKeysInOrderOnceConnected) {
  RunningCli cli({"--send-key", "Shift+F7", "/COM5,9600,N,8,1,N", "--send", "go\\r", "--send-key=CTRL+F1"},
                 profilePath_);
  cli.CloseInput();
  EXPECT_EQ(cli.Wait(), 0) << cli.Err();
  EXPECT_EQ(device_.Receive(12), "go\rIN:2\rPWR\r");
}

TEST_F(LintrovaCliKeys, SendKeyRefusesUnknownNamesAndFailsOnAnEmptyKey) {
  RunningCli unknown({"/COM5,9600,N,8,1,N", "--send-key", "alt+f1"}, profilePath_);
  EXPECT_EQ(unknown.Wait(), 2);
  EXPECT_NE(
      unknown.Err().find("--send-key needs a key from ctrl+f1 to ctrl+f10 or shift+f1 to shift+f10, not 'alt+f1'"),
      std::string::npos)
      << unknown.Err();

  // An empty key ends with exit code 1, but the keys after it are still sent.
  RunningCli empty({"/COM5,9600,N,8,1,N", "--send-key", "ctrl+f2", "--send-key", "ctrl+f1"}, profilePath_);
  empty.CloseInput();
  EXPECT_EQ(empty.Wait(), 1);
  EXPECT_NE(empty.Err().find("Ctrl+F2 sent nothing"), std::string::npos) << empty.Err();
  EXPECT_EQ(device_.Receive(4), "PWR\r");  // the other keys still go
}

}  // namespace
}  // namespace lintrova
