// lintrova-cli as a user runs it: help, command-line errors, the dry run.
#include <gtest/gtest.h>

#include <cstdlib>

#include "settings/command_line.h"
#include "tests/support/run_program.h"

namespace lintrova {
namespace {

using testing::RunProgram;
using testing::TempDir;

// Each test gets its own temporary directory, and Run points the program at a profile there. Some
// tests never write that file, so it may not exist.
class LintrovaCli : public ::testing::Test {
 protected:
  testing::ProgramRun Run(const std::vector<std::string>& args) {
    return RunProgram(LINTROVA_CLI, args, dir_ / "Lintrova.conf");
  }
  TempDir dir_;
};

// Standard output must equal HelpText() byte for byte, with exit code 0.
TEST_F(LintrovaCli, HelpPrintsTheHelpTextExactly) {
  const auto run = Run({"/help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, HelpText());
}

// Each refusal is exactly one line on standard error, with exit code 2 and nothing on standard
// output.
TEST_F(LintrovaCli, CommandLineErrorsPrintTheirMessageAndExitWithTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The password case has 15 characters, one over the limit of 14. The last case passes the
  // address as its own argument, and the message rejoins the two arguments with a space.
  const Case cases[] = {
      // One line each, "lintrova-cli:" first, the program's wording kept.
      {{"/IP=300.1.1.1"},
       "lintrova-cli: '/IP=300.1.1.1' is not a valid IP Address. Please ensure that you have entered a valid IP "
       "Address and try again.\n"},
      {{"/COM1,9600,N,8,1"},
       "lintrova-cli: '/COM1,9600,N,8,1' is not a valid format for RS-232. Please ensure that you have entered a "
       "valid format and try again.\n"},
      {{"/IP=127.0.0.1,23,abcdefghijklmno"},
       "lintrova-cli: The password is too long. A device password has at most 14 characters.  Please try again.\n"},
      {{"/IP", "127.0.0.1"},
       "lintrova-cli: '/IP 127.0.0.1' is incomplete command.  Please try 'lintrova /help' for more information.\n"},
  };
  for (const Case& c : cases) {
    const auto run = Run(c.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");
  }
}

// Inside one argument, /RARURA=2002 after /ip selects type 3 and adds 2002 as a second telnet
// port. The password is reported only as given, never printed.
TEST_F(LintrovaCli, DryRunReportsTheSelectedConnection) {
  auto run = Run({"--dry-run", "/ip=127.0.0.1,2001,Secret /RARURA=2002"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "connection: Rarura TCP/IP (3)\nsource: command line\naddress: 127.0.0.1\n"
            "telnet port: 2001, 2002\npassword: given\n");

  // The serial counterpart: /RARURA=COM4 as its own argument adds a second port and selects type
  // 2. HW prints as RTS/CTS.
  run = Run({"--dry-run", "/COM3,19200,E,7,2,HW", "/RARURA=COM4"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "connection: Rarura RS-232 (2)\nsource: command line\nserial port: COM3, COM4\n"
            "line settings: 19200-E-7-2 RTS/CTS\n");
}

// With no switch, the stored CommType=1 and the first address and port are shown, with settings as
// the source.
TEST_F(LintrovaCli, DryRunWithoutSwitchesShowsTheStoredConnection) {
  testing::WriteFile(dir_ / "Lintrova.conf", "[Settings]\nCommType=1\nIPaddress1=127.0.0.5\nIPportnum1=2001\n");
  const auto run = Run({"--dry-run"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out,
            "connection: TCP/IP (1)\nsource: settings\naddress: 127.0.0.5\ntelnet port: 2001\npassword: none\n");
}

// A switch that would reorder the recent addresses, as InitInstance does in the application test,
// must leave the file byte for byte unchanged under a dry run.
TEST_F(LintrovaCli, ADryRunChangesNothing) {
  const std::string before =
      "[Settings]\nIPaddress1=127.0.0.2\nIPaddress2=127.0.0.3\nIPaddress3=127.0.0.4\n"
      "IPaddress4=127.0.0.5\nIPaddress5=127.0.0.6\n";
  testing::WriteFile(dir_ / "Lintrova.conf", before);
  auto run = Run({"--dry-run", "/IP=127.0.0.4,2005"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("telnet port: 2005"), std::string::npos) << run.out;
  EXPECT_EQ(testing::ReadFile(dir_ / "Lintrova.conf"), before);

  // With the profile removed, a dry run must not create one.
  std::filesystem::remove(dir_ / "Lintrova.conf");
  run = Run({"--dry-run", "/IP=127.0.0.9,2001"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Lintrova.conf")) << "no profile is created";
}

// All three spellings, /help in either case and /?, print the help text exactly once, with nothing
// on standard error.
TEST_F(LintrovaCli, HelpIsPrintedOnceInEachSpelling) {
  for (const char* help : {"/help", "/?", "/HELP"}) {
    const auto run = Run({help});
    EXPECT_EQ(run.exitCode, 0) << help;
    EXPECT_EQ(run.out, HelpText()) << help;
    EXPECT_EQ(run.err, "") << help;
  }
}

// 0, 65536 and 9999999 fall outside 1 to 65535. A bad second port in a /RARURA switch refuses the
// whole line, which is quoted as given.
TEST_F(LintrovaCli, PortsOutsideTheRangeAreRefusedWithTheLine) {
  for (const char* line :
       {"/IP=127.0.0.1,0", "/IP=127.0.0.1,65536", "/IP=127.0.0.1,9999999", "/IP=127.0.0.1,2001 /RARURA=99999"}) {
    const auto run = Run({line});
    EXPECT_EQ(run.exitCode, 2) << line;
    EXPECT_EQ(run.err, "lintrova-cli: '" + std::string(line) +
                           "' holds a port number outside 1 to 65535.  Please give a port from 1 to 65535 "
                           "and try again.\n");
  }
}

// With ConnectStartup=1 and CommType=0, the dry run reports the port stored under ComPortNum.
TEST_F(LintrovaCli, AStartUpConnectionOpensThePortTheSetUpPageStored) {
  testing::WriteFile(dir_ / "Lintrova.conf", "[Settings]\nCommType=0\nConnectStartup=1\nComPortNum=COM5\n");
  const auto run = Run({"--dry-run"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("serial port: COM5\n"), std::string::npos) << run.out;
}

TEST_F(LintrovaCli, SwitchesAfterAPasswordAreSwitchesAndTcpIpWinsOverRs232) {
  // /nocolor and /nopopup arrive as separate arguments and are taken as switches, not appended to
  // the password.
  auto run = Run({"--dry-run", "/IP=127.0.0.1,2001,pw", "/nocolor", "/nopopup"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "connection: TCP/IP (1)\nsource: command line\naddress: 127.0.0.1\ntelnet port: 2001\npassword: given\n");
  // The password itself is checked against the device's limit: 14
  // characters would refuse "pw/nocolor/nopopup" had it been taken in.
  run = Run({"--dry-run", "/IP=127.0.0.1,2001,abcdefghijklm", "/nocolor", "/nopopup"});
  EXPECT_EQ(run.exitCode, 0) << run.err;

  // With both a TCP/IP and a serial switch, TCP/IP is chosen, and the missing telnet port becomes
  // 23.
  run = Run({"--dry-run", "/IP=127.0.0.5", "/COM1,9600,N,8,1,N"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "connection: TCP/IP (1)\nsource: command line\naddress: 127.0.0.5\ntelnet port: 23\npassword: none\n");
}

// An option the program does not know exits with 2 and names the option in its error.
TEST_F(LintrovaCli, UnknownOptionsAreRefused) {
  const auto run = Run({"--frobnicate"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("unknown option --frobnicate"), std::string::npos);
}

}  // namespace
}  // namespace lintrova

namespace lintrova {
namespace {

// What each command line selects under --dry-run, or the one line that
// refuses it. Nothing that no switch takes may fall back to the stored
// connection (COM7 here), which on a control system is a command sent to the
// wrong device.
TEST(LintrovaCliCommandLines, EachLineSelectsItsConnectionOrIsRefused) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string text;  // the dry run's output, or the refusal on standard error
  };
  // serial is the prefix shared by every accepted serial line, and refused builds the exact
  // refusal message for one argument.
  const std::string serial = "connection: RS-232 (0)\nsource: command line\n";
  const auto refused = [](const std::string& what) {
    return "lintrova-cli: '" + what + "' is neither an option nor a switch (try 'lintrova-cli --help')\n";
  };
  // Refused: a misspelled COM, a /RARURA with no base switch, any stray argument, and a --weird
  // even after --. Accepted: paths as serial ports with the /COM prefix stripped, missing line
  // settings taken from the stored 19200-E-7-1, and /NOPOPUP alone falling back to the stored
  // COM7.
  const Case cases[] = {
      {{"foo"}, 2, refused("foo")},
      {{"/CMO5,9600,N,8,1,N"}, 2, refused("/CMO5,9600,N,8,1,N")},
      {{"/RARURA=2002"}, 2, refused("/RARURA=2002")},
      {{"--", "--weird"}, 2, refused("--weird")},
      {{"/NOPOPUP", "foo"}, 2, refused("foo")},
      {{"/COM1,9600,N,8,1,N", "extra"}, 2, refused("extra")},
      {{"/IP=127.0.0.1,2001", "junk"}, 2, refused("junk")},
      {{"/dev/ttyUSB0,115200,N,8,1,N"}, 0, serial + "serial port: /dev/ttyUSB0\nline settings: 115200-N-8-1\n"},
      {{"/dev/ttyUSB0"}, 0, serial + "serial port: /dev/ttyUSB0\nline settings: 19200-E-7-1\n"},
      {{"/dev/serial/by-id/usb-FTDI_FT232R_A1B2-if00-port0,9600,n,8,1,n"},
       0,
       serial + "serial port: /dev/serial/by-id/usb-FTDI_FT232R_A1B2-if00-port0\nline settings: 9600-N-8-1\n"},
      {{"/COM/srv/av/Projector1,9600,N,8,1,N"},
       0,
       serial + "serial port: /srv/av/Projector1\nline settings: 9600-N-8-1\n"},
      {{"--", "/IP=127.0.0.1,2001"},
       0,
       "connection: TCP/IP (1)\nsource: command line\naddress: 127.0.0.1\ntelnet port: 2001\npassword: none\n"},
      {{"/NOPOPUP"}, 0, "connection: RS-232 (0)\nsource: settings\nserial port: COM7\nline settings: 19200-E-7-1\n"},
  };
  for (const Case& c : cases) {
    // A fresh directory per case, so every case starts from the same stored serial connection.
    testing::TempDir dir;
    // A stored serial connection at 19200-E-7-1 (baud index 10, parity 2, data bits 2).
    testing::WriteFile(
        dir / "Lintrova.conf",
        "[Settings]\nCommType=0\nComPortNumber=COM7\nComPortNum=COM7\nBaudrate=10\nParity=2\nDatabits=2\nStopbits=0\n");
    // --dry-run is placed ahead of each case's own arguments.
    std::vector<std::string> args{"--dry-run"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = testing::RunProgram(LINTROVA_CLI, args, dir / "Lintrova.conf");
    // Failure messages name the case by its first one or two arguments.
    const std::string line = c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : "");
    EXPECT_EQ(run.exitCode, c.exitCode) << line << "\n" << run.err;
    // An accepted line is checked on standard output, a refusal on standard error.
    EXPECT_EQ(c.exitCode == 0 ? run.out : run.err, c.text) << line;
  }
}

}  // namespace
}  // namespace lintrova

namespace lintrova {
namespace {

// A port name from the settings file with a terminal escape and bytes that
// are not UTF-8: the JSON stays valid for a strict parser, the lines show
// the control bytes instead of obeying them.
TEST(LintrovaCliOutput, JsonIsStrictUtf8AndTextShowsControlBytes) {
  testing::TempDir dir;
  const std::string port = "/tmp/av\xe9\xff/\x1b]0;PWNED\x07\x1b[2J";
  testing::WriteFile(dir / "Lintrova.conf", "[Settings]\nCommType=0\nComPortNumber=" + port + "\n");
  // The --json output is saved to a file and checked by python3's json module, so this test needs
  // python3 on the path.
  const auto json = testing::RunProgram(LINTROVA_CLI, {"--dry-run", "--json"}, dir / "Lintrova.conf");
  ASSERT_EQ(json.exitCode, 0) << json.err;
  testing::WriteFile(dir / "out.json", json.out);
  // Strict: the bytes must decode as UTF-8, and no raw control character
  // may stand in a string.
  const std::string check =
      "python3 -c \"import json,sys; v=json.loads(open(sys.argv[1],'rb').read().decode('utf-8'),"
      " strict=True); print(v['serialPorts'][0])\" " +
      (dir / "out.json").string() + " > " + (dir / "parsed.txt").string();
  // The command succeeds only if the file decodes as UTF-8, parses strictly, and its first serial
  // port prints.
  ASSERT_EQ(std::system(check.c_str()), 0) << json.out;
  // Each byte that is not UTF-8 comes back as a two-byte UTF-8 sequence. The escape and bell bytes
  // survive as characters, so the JSON must carry them escaped rather than raw.
  EXPECT_EQ(testing::ReadFile(dir / "parsed.txt"), "/tmp/av\xc3\xa9\xc3\xbf/\x1b]0;PWNED\x07\x1b[2J\n");

  // The text output instead spells each such byte as a backslash, x and two hex digits, and no raw
  // escape byte reaches the output.
  const auto text = testing::RunProgram(LINTROVA_CLI, {"--dry-run"}, dir / "Lintrova.conf");
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("serial port: /tmp/av\\xe9\\xff/\\x1b]0;PWNED\\x07\\x1b[2J\n"), std::string::npos)
      << text.out;
  EXPECT_EQ(text.out.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace lintrova
