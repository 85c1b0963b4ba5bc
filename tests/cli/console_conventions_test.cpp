// The console programs behave as console programs do: help and version on
// standard output with exit 0, a one-line hint and exit 2 for a wrong option,
// "-h" is help and never a connection, messages on standard error, JSON on
// request.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "platform/console_colour.h"
#include "settings/command_line.h"
#include "tests/sim/sim_process.h"
#include "tests/support/fake_serial_sysfs.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/running_cli.h"
#include "tests/support/run_program.h"

namespace lintrova {
namespace {

using testing::RunProgram;
using testing::TempDir;

struct ConventionCase {
  const char* program;
  std::vector<std::string> args;
  int exitCode;
  std::string outStarts;  // what standard output begins with
  std::string errHas;     // a part of standard error; "" means it stays empty
};

// Each case runs the program in a fresh temporary folder, with a profile path that no case
// creates. That lets the last check in the loop hold for help, version, refused options and
// --dry-run alike.
TEST(ConsoleConventions, OptionsExitCodesAndStreams) {
  const ConventionCase cases[] = {
      {LINTROVA_CLI, {"--help"}, 0, "usage: lintrova-cli", ""},
      {LINTROVA_CLI, {"-h"}, 0, "usage: lintrova-cli", ""},
      {LINTROVA_CLI, {"-h", "/IP=127.0.0.1,2001"}, 0, "usage: lintrova-cli", ""},
      {LINTROVA_CLI, {"--usage"}, 0, "usage: lintrova-cli", ""},
      {LINTROVA_CLI, {"--version"}, 0, "lintrova-cli 1.", ""},
      {LINTROVA_CLI, {"/?"}, 0, "Lintrova Command Line Help Guide:", ""},
      {LINTROVA_CLI, {"/HELP"}, 0, "Lintrova Command Line Help Guide:", ""},
      {LINTROVA_CLI,
       {"--frobnicate"},
       2,
       "",
       "lintrova-cli: unknown option --frobnicate (try 'lintrova-cli --help')\n"},
      {LINTROVA_CLI, {"-x"}, 2, "", "unknown option -x"},
      {LINTROVA_CLI, {"--for"}, 2, "", "lintrova-cli: --for needs a value (try 'lintrova-cli --help')\n"},
      {LINTROVA_CLI, {"--for", "soon"}, 2, "", "--for needs a number of seconds, not 'soon'"},
      {LINTROVA_CLI, {"--session="}, 2, "", "--session needs a file name"},
      // After "--" a switch, not an option; one that is no switch is refused
      // instead of falling back to the stored connection.
      {LINTROVA_CLI, {"--dry-run", "--", "-x"}, 2, "", "'-x' is neither an option nor a switch (try"},
      {LINTROVA_CLI, {"--dry-run", "--", "/nopopup"}, 0, "connection: ", ""},
      {LINTROVA_CLI, {"--json"}, 2, "", "--json goes with --dry-run or --list-ports"},
      {LINTROVA_CLI, {"/IP=300.1.1.1"}, 2, "", "is not a valid IP Address"},
      {LINTROVA_CLI,
       {"--dry-run", "--json", "/IP=127.0.0.1,2001,pw /RARURA=2002"},
       0,
       "{\"connection\": \"Rarura TCP/IP\", \"type\": 3, \"source\": \"command line\", \"address\": \"127.0.0.1\", "
       "\"telnetPorts\": [2001, 2002], \"password\": true}\n",
       ""},
      {LINTROVA_CLI, {"--list-ports", "--json"}, 0, "[", ""},
      {LINTROVA_CLI, {"--dry-run", "--json", "--", "/IP=127.0.0.1,2001"}, 0, "{\"connection\": \"TCP/IP\"", ""},
      {OVALIS_SIM, {"--help"}, 0, "Usage: ovalis-sim", ""},
      {OVALIS_SIM, {"-h"}, 0, "Usage: ovalis-sim", ""},
      {OVALIS_SIM, {"--version"}, 0, "ovalis-sim 1.", ""},
      {OVALIS_SIM, {"--frobnicate"}, 2, "", "unknown option --frobnicate (try --help)"},
  };
  // The command line is rebuilt as one string only for SCOPED_TRACE, so a failure names the case
  // that caused it.
  for (const ConventionCase& c : cases) {
    std::string line = c.program;
    for (const auto& a : c.args) line += " " + a;
    SCOPED_TRACE(line);
    TempDir dir;
    const auto run = RunProgram(c.program, c.args, dir / "Lintrova.conf");
    EXPECT_EQ(run.exitCode, c.exitCode);
    // rfind with a start of 0 returns 0 only when standard output begins with outStarts. An empty
    // outStarts always matches, so the empty-output rule needs the separate check below.
    EXPECT_EQ(run.out.rfind(c.outStarts, 0), 0u) << run.out;
    if (c.outStarts.empty()) {
      EXPECT_EQ(run.out, "");
    }
    if (c.errHas.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(c.errHas), std::string::npos) << run.err;
    }
    // Any case whose expected error text holds "try" is a usage error, and its standard error must
    // hold exactly one newline. For example, "--frobnicate" must give its one hint line and
    // nothing after it.
    if (c.errHas.find("try") != std::string::npos) {
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "a usage error is one line: " << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "Lintrova.conf")) << "the profile is left alone";
  }
}

// The table checks ColourWanted directly. A terminal gets colour when NO_COLOR is absent or empty,
// and not when NO_COLOR is "1". Anything that is not a terminal never gets colour, whatever
// NO_COLOR holds.
TEST(ConsoleConventions, ColourOnlyForATerminalAndNeverWithNoColor) {
  const struct {
    bool terminal;
    const char* noColor;
    bool colour;
  } rules[] = {{true, nullptr, true}, {true, "", true}, {true, "1", false}, {false, nullptr, false}};
  for (const auto& r : rules) EXPECT_EQ(ColourWanted(r.terminal, r.noColor), r.colour);

  // The real program with its standard error on a terminal.
  for (const bool noColor : {false, true}) {
    SCOPED_TRACE(noColor);
    // A pseudo-terminal is made once per pass, so the child's standard error really is a terminal
    // and the colour decision depends on NO_COLOR alone.
    testing::PseudoTerminal terminal;
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    // The child points its standard error at the terminal's slave side, sets or clears NO_COLOR,
    // and execs the real program with an unknown option. It reaches _exit(127) only if execl
    // returns.
    if (child == 0) {
      // O_NOCTTY keeps the slave from becoming the child's controlling terminal; here it only
      // needs to serve as standard error.
      const int fd = ::open(terminal.SlavePath().c_str(), O_RDWR | O_NOCTTY);
      ::dup2(fd, STDERR_FILENO);
      if (noColor) ::setenv("NO_COLOR", "1", 1);
      else ::unsetenv("NO_COLOR");
      ::execl(LINTROVA_CLI, LINTROVA_CLI, "--frobnicate", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::string err = terminal.ReceiveAvailable();
    EXPECT_NE(err.find("unknown option --frobnicate"), std::string::npos) << err;
    // An escape byte in the text read back means colour was used. It must appear only in the pass
    // without NO_COLOR.
    EXPECT_EQ(err.find('\033') != std::string::npos, !noColor) << err;
  }
}

TEST(ConsoleConventions, JsonNamesEachPortAndTheSerialConnection) {
  TempDir dir;
  testing::PseudoTerminal device;
  // The profile maps COM7 to the pseudo-terminal, so the listing holds a port whose device exists
  // on any machine.
  testing::WriteFile(dir / "Lintrova.conf", "[Ports]\nCOM7=" + device.SlavePath() + "\n");
  const auto run = RunProgram(LINTROVA_CLI, {"--list-ports", "--json"}, dir / "Lintrova.conf");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("{\"port\": \"COM7\", \"device\": \"" + device.SlavePath() + "\"}"), std::string::npos)
      << run.out;
  ASSERT_FALSE(run.out.empty());
  // The JSON output must end in a newline, like the plain listing.
  EXPECT_EQ(run.out.back(), '\n');
  const auto plain = RunProgram(LINTROVA_CLI, {"--list-ports"}, dir / "Lintrova.conf");
  EXPECT_NE(plain.out.find("COM7 " + device.SlavePath() + "\n"), std::string::npos) << plain.out;

  // The switch "/COM7,9600,N,8,1,N" becomes lineSettings "9600-N-8-1". Only the first four fields
  // after the port appear there, joined by hyphens.
  const auto dry = RunProgram(LINTROVA_CLI, {"--dry-run", "--json", "/COM7,9600,N,8,1,N"}, dir / "Lintrova.conf");
  EXPECT_EQ(dry.exitCode, 0) << dry.err;
  EXPECT_EQ(dry.out,
            "{\"connection\": \"RS-232\", \"type\": 0, \"source\": \"command line\", \"serialPorts\": [\"COM7\"], "
            "\"lineSettings\": \"9600-N-8-1\"}\n");
}

TEST(ConsoleConventions, ListPortsNamesTheAdapterAndItsStableName) {
  TempDir dir;
  testing::PseudoTerminal device;
  testing::FakeSerialSysfs sysfs(dir.path());
  // The fake tree describes the pseudo-terminal as a USB serial adapter, with a product name, a
  // serial number and a by-id link name, so --list-ports has something to report.
  sysfs.AddUsbSerial(device.SlavePath(), "1-1", "FT232R USB UART", "A10K3",
                     "usb-FTDI_FT232R_USB_UART_A10K3-if00-port0");
  const std::string byId = sysfs.ById("usb-FTDI_FT232R_USB_UART_A10K3-if00-port0");
  testing::WriteFile(dir / "Lintrova.conf", "[Ports]\nCOM7=" + device.SlavePath() + "\n");
  ::setenv("LINTROVA_SYSFS_ROOT", sysfs.Tree().sysRoot.c_str(), 1);
  ::setenv("LINTROVA_SERIAL_BY_ID", sysfs.Tree().byIdFolder.c_str(), 1);
  // Both runs happen while the two environment variables point at the fake tree. They are unset
  // straight afterwards so later tests in this process do not see them.
  const auto plain = RunProgram(LINTROVA_CLI, {"--list-ports"}, dir / "Lintrova.conf");
  const auto json = RunProgram(LINTROVA_CLI, {"--list-ports", "--json"}, dir / "Lintrova.conf");
  ::unsetenv("LINTROVA_SYSFS_ROOT");
  ::unsetenv("LINTROVA_SERIAL_BY_ID");
  // In the plain form, the product and serial follow " - " on the port's line, and the by-id path
  // goes on the next line, indented four spaces.
  EXPECT_NE(plain.out.find("COM7 " + device.SlavePath() + " - FT232R USB UART A10K3\n    " + byId + "\n"),
            std::string::npos)
      << plain.out;
  EXPECT_NE(json.out.find("{\"port\": \"COM7\", \"device\": \"" + device.SlavePath() +
                          "\", \"product\": \"FT232R USB UART\", \"serial\": \"A10K3\", \"byId\": \"" + byId + "\"}"),
            std::string::npos)
      << json.out;
}

TEST(ConsoleConventions, CtrlCEndsASessionWith130AndTermWith0) {
  const struct {
    int signal;
    int exitCode;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    // Telnet port 0 lets the simulator take a free port; Port("telnet") reports which one it took.
    testing::SimProcess sim({"--address", "127.0.0.1", "--telnet-port", "0", "--no-rarura", "--quiet"});
    ASSERT_TRUE(sim.Ready());
    TempDir dir;
    // "--for 60" keeps the session open long enough that the signal, not the time limit, is what
    // ends it.
    testing::RunningCli cli({"/IP=127.0.0.1," + std::to_string(sim.Port("telnet")), "--for", "60"},
                            dir / "Lintrova.conf");
    // The signal is sent only after the login text appears, so it always reaches a session that is
    // running.
    ASSERT_TRUE(cli.OutputShows("Login Administrator")) << cli.Err();
    cli.Signal(c.signal);
    // SIGINT must end the program with 130 and SIGTERM with 0.
    EXPECT_EQ(cli.Wait(), c.exitCode);
  }
}

}  // namespace
}  // namespace lintrova
