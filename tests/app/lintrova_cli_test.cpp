// lintrova-cli as a user runs it: help, command-line errors, the dry run.
#include <gtest/gtest.h>

#include "settings/command_line.h"
#include "tests/support/run_program.h"

namespace lintrova {
namespace {

using testing::RunProgram;
using testing::TempDir;

class LintrovaCli : public ::testing::Test {
 protected:
  testing::ProgramRun Run(const std::vector<std::string>& args) {
    return RunProgram(LINTROVA_CLI, args, dir_ / "Lintrova.conf");
  }
  TempDir dir_;
};

TEST_F(LintrovaCli, HelpPrintsTheHelpTextExactly) {
  const auto run = Run({"/help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, HelpText());
}

TEST_F(LintrovaCli, CommandLineErrorsPrintTheirMessageAndExitWithTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"/IP=300.1.1.1"},
       "'/IP=300.1.1.1' is not a valid IP Address.\n\nPlease ensure that you have entered a valid IP "
       "Address and try again.\n"},
      {{"/COM1,9600,N,8,1"},
       "'/COM1,9600,N,8,1'\nis not a valid format for RS-232.\n\nPlease ensure that you have entered a "
       "valid format and try again.\n"},
      {{"/IP=127.0.0.1,23,abcdefghijklmno"},
       "The password is too long.\n\nA device password has at most 14 characters.  Please try again.\n"},
      {{"/IP", "127.0.0.1"},
       "'/IP 127.0.0.1'\n\nis incomplete command.  Please try 'lintrova /help' for more information.\n"},
  };
  for (const Case& c : cases) {
    const auto run = Run(c.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(LintrovaCli, DryRunReportsTheSelectedConnection) {
  auto run = Run({"--dry-run", "/ip=127.0.0.1,2001,Secret /RARURA=2002"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "connection: Rarura TCP/IP (3)\nsource: command line\naddress: 127.0.0.1\n"
            "telnet port: 2001, 2002\npassword: given\n");

  run = Run({"--dry-run", "/COM3,19200,E,7,2,HW", "/RARURA=COM4"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "connection: Rarura RS-232 (2)\nsource: command line\nserial port: COM3, COM4\n"
            "line settings: 19200-E-7-2 RTS/CTS\n");
}

TEST_F(LintrovaCli, DryRunWithoutSwitchesShowsTheStoredConnection) {
  testing::WriteFile(dir_ / "Lintrova.conf", "[Settings]\nCommType=1\nIPaddress1=127.0.0.5\nIPportnum1=2001\n");
  const auto run = Run({"--dry-run"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out,
            "connection: TCP/IP (1)\nsource: settings\naddress: 127.0.0.5\ntelnet port: 2001\npassword: none\n");
}

TEST_F(LintrovaCli, ADryRunChangesNothing) {
  const std::string before =
      "[Settings]\nIPaddress1=127.0.0.2\nIPaddress2=127.0.0.3\nIPaddress3=127.0.0.4\n"
      "IPaddress4=127.0.0.5\nIPaddress5=127.0.0.6\n";
  testing::WriteFile(dir_ / "Lintrova.conf", before);
  auto run = Run({"--dry-run", "/IP=127.0.0.4,2005"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("telnet port: 2005"), std::string::npos) << run.out;
  EXPECT_EQ(testing::ReadFile(dir_ / "Lintrova.conf"), before);

  std::filesystem::remove(dir_ / "Lintrova.conf");
  run = Run({"--dry-run", "/IP=127.0.0.9,2001"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Lintrova.conf")) << "no profile is created";
}

TEST_F(LintrovaCli, HelpIsPrintedOnceInEachSpelling) {
  for (const char* help : {"/help", "/?", "/HELP"}) {
    const auto run = Run({help});
    EXPECT_EQ(run.exitCode, 0) << help;
    EXPECT_EQ(run.out, HelpText()) << help;
    EXPECT_EQ(run.err, "") << help;
  }
}

TEST_F(LintrovaCli, PortsOutsideTheRangeAreRefusedWithTheLine) {
  for (const char* line : {"/IP=127.0.0.1,0", "/IP=127.0.0.1,65536", "/IP=127.0.0.1,9999999",
                           "/IP=127.0.0.1,2001 /RARURA=99999"}) {
    const auto run = Run({line});
    EXPECT_EQ(run.exitCode, 2) << line;
    EXPECT_EQ(run.err, "'" + std::string(line) +
                           "'\n\nholds a port number outside 1 to 65535.  Please give a port from 1 to 65535 "
                           "and try again.\n");
  }
}

TEST_F(LintrovaCli, AStartUpConnectionOpensThePortTheSetUpPageStored) {
  testing::WriteFile(dir_ / "Lintrova.conf", "[Settings]\nCommType=0\nConnectStartup=1\nComPortNum=COM5\n");
  const auto run = Run({"--dry-run"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("serial port: COM5\n"), std::string::npos) << run.out;
}

TEST_F(LintrovaCli, SwitchesAfterAPasswordAreSwitchesAndTcpIpWinsOverRs232) {
  auto run = Run({"--dry-run", "/IP=127.0.0.1,2001,pw", "/nocolor", "/nopopup"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "connection: TCP/IP (1)\nsource: command line\naddress: 127.0.0.1\ntelnet port: 2001\npassword: given\n");
  // The password itself is checked against the device's limit: 14
  // characters would refuse "pw/nocolor/nopopup" had it been taken in.
  run = Run({"--dry-run", "/IP=127.0.0.1,2001,abcdefghijklm", "/nocolor", "/nopopup"});
  EXPECT_EQ(run.exitCode, 0) << run.err;

  run = Run({"--dry-run", "/IP=127.0.0.5", "/COM1,9600,N,8,1,N"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "connection: TCP/IP (1)\nsource: command line\naddress: 127.0.0.5\ntelnet port: 23\npassword: none\n");
}

TEST_F(LintrovaCli, UnknownOptionsAreRefused) {
  const auto run = Run({"--frobnicate"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("unknown option --frobnicate"), std::string::npos);
}

}  // namespace
}  // namespace lintrova
