// lintrova-cli over telnet, end to end against ovalis-sim on loopback: the
// "/IP=" and "/RARURA=" switches, the password given on the command line or
// typed on the terminal (never shown), a dropped session that reconnects,
// and a connect that fails.
#include <gtest/gtest.h>

#include <regex>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

#include "tests/sim/sim_process.h"
#include "tests/support/loopback_peers.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/run_program.h"
#include "tests/support/running_cli.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

using testing::RunningCli;
using testing::SimProcess;

constexpr const char* kPassword = "Pw7Secret";

class LintrovaCliTelnet : public ::testing::Test {
 protected:
  std::vector<std::string> Sim(std::vector<std::string> extra) {
    std::vector<std::string> args{"--address", "127.0.0.1", "--telnet-port", "0", "--rarura-base", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
  static std::string Ip(int port, const std::string& password = {}) {
    return "/IP=127.0.0.1," + std::to_string(port) + (password.empty() ? "" : "," + password);
  }
  void ExpectPasswordNowhere(const RunningCli& cli) {
    EXPECT_EQ(cli.Out().find(kPassword), std::string::npos) << cli.Out();
    EXPECT_EQ(cli.Err().find(kPassword), std::string::npos) << cli.Err();
    EXPECT_EQ(testing::ReadFile(profile_).find(kPassword), std::string::npos);
  }
  testing::TempDir dir_;
  std::filesystem::path profile_ = dir_ / "Lintrova.conf";
};

TEST_F(LintrovaCliTelnet, ThePasswordOfTheSwitchLogsIn) {
  SimProcess sim(Sim({"--no-rarura", "--password", kPassword}));
  ASSERT_TRUE(sim.Ready());
  RunningCli cli({Ip(sim.Port("telnet"), kPassword), "--for", "30"}, profile_);
  ASSERT_TRUE(cli.OutputShows("Login Administrator")) << cli.Err();
  cli.Type("?\n");
  EXPECT_TRUE(cli.OutputShows("Ver1.00 Ovalis-Sim"));
  cli.Signal(SIGTERM);
  EXPECT_EQ(cli.Wait(), 0);
  EXPECT_NE(cli.Err().find("Connected to 127.0.0.1 on Port " + std::to_string(sim.Port("telnet"))), std::string::npos);
  ExpectPasswordNowhere(cli);
}

TEST_F(LintrovaCliTelnet, AsksForThePasswordOnTheTerminalWithoutEcho) {
  SimProcess sim(Sim({"--no-rarura", "--password", kPassword}));
  ASSERT_TRUE(sim.Ready());
  testing::PseudoTerminal keyboard;
  RunningCli cli({Ip(sim.Port("telnet")), "--for", "30"}, profile_, &keyboard);
  ASSERT_TRUE(cli.ErrorShows("Password:")) << cli.Err();
  cli.Type(std::string(kPassword) + "\r");
  ASSERT_TRUE(cli.OutputShows("Login Administrator")) << cli.Err();
  EXPECT_EQ(keyboard.ReceiveAvailable().find(kPassword), std::string::npos) << "the terminal does not echo it";
  cli.Type("?\r");
  EXPECT_TRUE(cli.OutputShows("Ver1.00 Ovalis-Sim"));
  cli.Type("\x1d");  // Ctrl+] ends the session
  EXPECT_EQ(cli.Wait(), 0);
  ExpectPasswordNowhere(cli);
}

TEST_F(LintrovaCliTelnet, WithoutATerminalAMissingPasswordEndsTheSession) {
  SimProcess sim(Sim({"--no-rarura", "--password", kPassword}));
  ASSERT_TRUE(sim.Ready());
  RunningCli cli({Ip(sim.Port("telnet")), "--for", "30"}, profile_);
  EXPECT_EQ(cli.Wait(), 1);
  EXPECT_NE(cli.Err().find("/IP=address,port,password"), std::string::npos) << cli.Err();
}

TEST_F(LintrovaCliTelnet, ADroppedSessionReconnects) {
  SimProcess sim(Sim({"--no-rarura"}));
  ASSERT_TRUE(sim.Ready());
  RunningCli cli({Ip(sim.Port("telnet")), "--for", "30"}, profile_);
  ASSERT_TRUE(cli.OutputShows("Login Administrator"));
  cli.Type("?\n");
  ASSERT_TRUE(cli.OutputShows("Ver1.00"));
  cli.Type("~reset\n");
  // The user learns of the reset on standard error.
  EXPECT_TRUE(cli.ErrorShows("The interface at 127.0.0.1 reset the session on Port " +
                             std::to_string(sim.Port("telnet")) + "; reconnecting ..."))
      << cli.Err();
  EXPECT_TRUE(testing::WaitFor([&] {
    cli.ReadOutput();
    const std::string& out = cli.Out();
    const auto first = out.find("Login Administrator");
    return first != std::string::npos && out.find("Login Administrator", first + 1) != std::string::npos;
  }));
  cli.Type("POWR?\n");
  EXPECT_TRUE(cli.OutputShows("Pwr"));
  cli.Signal(SIGTERM);
  EXPECT_EQ(cli.Wait(), 0);
}

// The log shows the session's history in marker lines of their own shape:
// the connect, the interface's reset and the new session, and the session the
// interface then closed in order, which ends the run with exit code 0.
TEST_F(LintrovaCliTelnet, ConnectionEventsAreLoggedAndAClosedSessionEndsWithZero) {
  SimProcess sim(Sim({"--no-rarura"}));
  ASSERT_TRUE(sim.Ready());
  const auto log = dir_ / "session.log";
  const std::string port = std::to_string(sim.Port("telnet"));
  RunningCli cli({Ip(sim.Port("telnet")), "--for", "30", "--log", log.string()}, profile_);
  ASSERT_TRUE(cli.OutputShows("Login Administrator"));
  cli.Type("~reset\n");
  ASSERT_TRUE(testing::WaitFor([&] {
    cli.ReadOutput();
    const auto first = cli.Out().find("Login Administrator");
    return first != std::string::npos && cli.Out().find("Login Administrator", first + 1) != std::string::npos;
  }));
  cli.Type("~close\n");
  EXPECT_EQ(cli.Wait(), 0) << cli.Err();
  const std::string closed = "127.0.0.1 closed the session on Port " + port;
  EXPECT_NE(cli.Err().find(closed), std::string::npos) << cli.Err();
  EXPECT_EQ(cli.Err().find("Connection Timeout"), std::string::npos) << cli.Err();
  const std::string logged = testing::ReadFile(log);
  const std::regex marker("\r\n--- [0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{3} ([^\r\n]*) ---");
  std::vector<std::string> markers;
  for (auto it = std::sregex_iterator(logged.begin(), logged.end(), marker); it != std::sregex_iterator(); ++it)
    markers.push_back((*it)[1]);
  const std::string connected = "Connected to 127.0.0.1 on Port " + port;
  EXPECT_EQ(markers,
            (std::vector<std::string>{
                connected, "The interface at 127.0.0.1 reset the session on Port " + port + "; reconnecting ...",
                connected, closed, "Disconnected"}))
      << logged;
  EXPECT_EQ(logged.find("CMD >> ---"), std::string::npos);
  EXPECT_EQ(logged.find("RES >> ---"), std::string::npos);
}

// A device that answers at once: on the console every command comes before
// its answer.
TEST_F(LintrovaCliTelnet, EveryCommandIsPrintedBeforeItsAnswer) {
  SimProcess sim(Sim({"--no-rarura"}));
  ASSERT_TRUE(sim.Ready());
  RunningCli cli({Ip(sim.Port("telnet")), "--quiet-time", "0.5"}, profile_);
  std::string input;
  for (int i = 0; i < 25; ++i) input += "POWR?\n";
  cli.Type(input);
  cli.CloseInput();
  EXPECT_EQ(cli.Wait(), 0) << cli.Err();
  const std::string& out = cli.Out();
  const auto positions = [&](const std::string& what) {
    std::vector<size_t> at;
    for (size_t p = out.find(what); p != std::string::npos; p = out.find(what, p + 1)) at.push_back(p);
    return at;
  };
  const auto commands = positions("CMD >> POWR?"), answers = positions("Pwr");
  ASSERT_EQ(commands.size(), 25u) << out;
  ASSERT_EQ(answers.size(), 25u) << out;
  for (size_t k = 0; k < 25; ++k)
    EXPECT_LT(commands[k], answers[k]) << "answer " << k << " before its command:\n" << out;
}

TEST_F(LintrovaCliTelnet, ThePasswordOfTheSwitchLogsInAgainAfterAReset) {
  SimProcess sim(Sim({"--no-rarura", "--password", kPassword}));
  ASSERT_TRUE(sim.Ready());
  RunningCli cli({Ip(sim.Port("telnet"), kPassword), "--for", "30"}, profile_);
  ASSERT_TRUE(cli.OutputShows("Login Administrator")) << cli.Err();
  cli.Type("~reset\n");
  EXPECT_TRUE(testing::WaitFor([&] {
    cli.ReadOutput();
    const std::string& out = cli.Out();
    const auto first = out.find("Login Administrator");
    return first != std::string::npos && out.find("Login Administrator", first + 1) != std::string::npos;
  })) << cli.Out()
      << cli.Err();
  cli.Type("?\n");
  EXPECT_TRUE(cli.OutputShows("Ver1.00 Ovalis-Sim"));
  cli.Signal(SIGTERM);
  EXPECT_EQ(cli.Wait(), 0) << cli.Err();
  EXPECT_EQ(sim.AllOutput().find("password refused"), std::string::npos);
  ExpectPasswordNowhere(cli);
}

TEST_F(LintrovaCliTelnet, RaruraShowsBothPorts) {
  SimProcess sim(Sim({"--rarura-interval", "50"}));
  ASSERT_TRUE(sim.Ready());
  RunningCli cli({Ip(sim.Port("rarura port 1")), "/RARURA=" + std::to_string(sim.Port("rarura port 2")), "--for", "30"},
                 profile_);
  EXPECT_TRUE(cli.OutputShows("CMD >> POWR1"));
  EXPECT_TRUE(cli.OutputShows("RES >> Pwr1"));
  cli.Signal(SIGTERM);
  EXPECT_EQ(cli.Wait(), 0);
}

// The response lines of a --hex run back into bytes: every chunk is a log
// line "\r\nRES >> " followed by [XX] groups only.
std::string DecodeResponses(const std::string& out) {
  std::string bytes;
  const std::string marker = "\r\nRES >> ";
  for (auto at = out.find(marker); at != std::string::npos; at = out.find(marker, at)) {
    at += marker.size();
    while (at + 3 < out.size() && out[at] == '[' && out[at + 3] == ']') {
      bytes += static_cast<char>(std::stoi(out.substr(at + 1, 2), nullptr, 16));
      at += 4;
    }
  }
  return bytes;
}

TEST_F(LintrovaCliTelnet, SigtermDuringAFloodKeepsEveryByteInOrder) {
  SimProcess sim(Sim({"--no-rarura", "--flood", "20000000"}));
  ASSERT_TRUE(sim.Ready());
  RunningCli cli({Ip(sim.Port("telnet")), "--for", "60", "--hex"}, profile_);
  ASSERT_TRUE(cli.OutputShows("[00][01][02][03]"));  // the flood is coming in
  cli.Signal(SIGTERM);
  EXPECT_EQ(cli.Wait(), 0);
  const std::string bytes = DecodeResponses(cli.Out());
  const std::string login = "Login Administrator\r\n";
  const auto at = bytes.find(login);
  ASSERT_NE(at, std::string::npos);
  const std::string flood = bytes.substr(at + login.size());
  EXPECT_GT(flood.size(), 0u);
  size_t wrong = 0;
  for (size_t i = 0; i < flood.size(); ++i)
    if (static_cast<unsigned char>(flood[i]) != (i & 0xFF)) ++wrong;
  EXPECT_EQ(wrong, 0u) << "of " << flood.size() << " bytes";
}

TEST_F(LintrovaCliTelnet, ARefusedConnectEndsWithItsMessage) {
  const int port = testing::RefusingPort();
  RunningCli cli({Ip(port), "--for", "30"}, profile_);
  EXPECT_EQ(cli.Wait(), 1);
  EXPECT_NE(cli.Err().find("Failed to connect to 127.0.0.1"), std::string::npos) << cli.Err();
  EXPECT_NE(cli.Err().find("Failed to connect to 127.0.0.1 on Port " + std::to_string(port) + ": Connection refused"),
            std::string::npos)
      << "the port and the system's reason: " << cli.Err();
}

// Whether the loopback interface has ::1 (read from the kernel's table).
bool LoopbackHasIpv6() {
  const std::string table = testing::ReadFile("/proc/net/if_inet6");
  return table.find("00000000000000000000000000000001") != std::string::npos;
}

// IPv6 (an extension of ours): "/IP=[::1],port" against ovalis-sim on ::1,
// the address shown in brackets; and a host name that resolves to ::1 only
// (given by a hosts file of the test's own, bound over /etc/hosts in a
// mount namespace of the run's own).
TEST_F(LintrovaCliTelnet, Ipv6AddressesAndNamesConnect) {
  if (!LoopbackHasIpv6()) GTEST_SKIP() << "the loopback interface has no ::1 (ip -6 addr show lo)";
  SimProcess sim({"--address", "::1", "--telnet-port", "0", "--no-rarura"});
  ASSERT_TRUE(sim.Ready()) << sim.AllOutput();
  const std::string port = std::to_string(sim.Port("telnet"));
  {
    RunningCli cli({"/IP=[::1]," + port, "--quiet-time", "0.5"}, profile_);
    cli.Type("?\n");
    cli.CloseInput();
    EXPECT_EQ(cli.Wait(), 0) << cli.Err();
    EXPECT_NE(cli.Out().find("Ver1.00 Ovalis-Sim"), std::string::npos) << cli.Out() << cli.Err();
    EXPECT_NE(cli.Err().find("Connected to [::1] on Port " + port), std::string::npos) << cli.Err();
  }
  const auto hosts = dir_ / "hosts";
  testing::WriteFile(hosts, "::1 av-projector-six\n");
  const auto run =
      testing::RunProgram("/usr/bin/unshare",
                          {"-m", "sh", "-c", "mount --bind \"$0\" /etc/hosts || exit 77; exec \"$@\"", hosts.string(),
                           LINTROVA_CLI, "/IP=av-projector-six," + port, "--quiet-time", "0.5"},
                          profile_, "?\n");
  if (run.exitCode == 77 || run.exitCode == 127) GTEST_SKIP() << "no mount namespace here: " << run.err;
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Ver1.00 Ovalis-Sim"), std::string::npos) << run.out << run.err;
  // Without a password the switch is read in upper case (names are not).
  EXPECT_NE(run.err.find("Connected to AV-PROJECTOR-SIX on Port " + port), std::string::npos) << run.err;
}

// Input that is not typed by hand waits until the login is over: it is
// neither taken as a password nor eaten as the login's answer.
TEST_F(LintrovaCliTelnet, PipedInputWaitsUntilTheLoginIsOver) {
  for (const bool withPassword : {true, false}) {
    SCOPED_TRACE(withPassword ? "password" : "no password");
    SimProcess sim(Sim(withPassword ? std::vector<std::string>{"--no-rarura", "--password", kPassword}
                                    : std::vector<std::string>{"--no-rarura"}));
    ASSERT_TRUE(sim.Ready());
    RunningCli cli({Ip(sim.Port("telnet"), withPassword ? kPassword : ""), "--quiet-time", "0.5"}, profile_);
    cli.Type("?\nPOWR?\n");
    cli.CloseInput();
    EXPECT_EQ(cli.Wait(), 0) << cli.Err();
    EXPECT_NE(cli.Out().find("Ver1.00 Ovalis-Sim"), std::string::npos) << cli.Out() << cli.Err();
    EXPECT_NE(cli.Out().find("Pwr"), std::string::npos) << cli.Out();
    EXPECT_EQ(sim.AllOutput().find("password refused"), std::string::npos) << sim.AllOutput();
  }
}

// When piped input ends, an answer that comes a while later is still shown.
TEST_F(LintrovaCliTelnet, TheEndOfInputWaitsForTheDeviceToBeQuiet) {
  testing::ScriptedPeer device;
  RunningCli cli({Ip(device.Port())}, profile_);
  cli.Type("?\n");
  cli.CloseInput();
  ASSERT_TRUE(device.Accept());
  ASSERT_EQ(device.Read(2), "?\r");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  device.Send("late answer\r\n");
  EXPECT_EQ(cli.Wait(), 0) << cli.Err();
  EXPECT_NE(cli.Out().find("late answer"), std::string::npos) << cli.Out();
}

// A device that reads slowly still gets every byte of a long paste before
// the connection closes in order.
TEST_F(LintrovaCliTelnet, AnOrderlyEndDeliversEverythingToASlowDevice) {
  testing::ScriptedPeer device(4096);
  RunningCli cli({Ip(device.Port()), "--quiet-time", "0.2"}, profile_);
  std::string lines;
  for (int i = 0; lines.size() < 50000; ++i) lines += "LINE " + std::to_string(i) + "\n";
  std::thread paste([&] {
    cli.Type(lines);
    cli.CloseInput();
  });
  ASSERT_TRUE(device.Accept());
  // The device reads on its own thread while this one takes lintrova-cli's
  // output, as a terminal would (a full pipe would hold the program up).
  std::atomic<bool> closed{false};
  std::string got;
  std::thread deviceReads([&] {
    got = device.ReadSlowlyUntilClosed(2048, std::chrono::milliseconds(5));
    closed = true;
  });
  while (!closed) {
    cli.ReadOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  deviceReads.join();
  paste.join();
  EXPECT_EQ(cli.Wait(), 0) << cli.Err();
  std::string expected = lines;
  for (auto& c : expected)
    if (c == '\n') c = '\r';
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "every line arrived, in order";
}

// --for is the user's limit: a device that never reads does not hold the
// end up, and what did not reach it is reported.
TEST_F(LintrovaCliTelnet, ForEndsOnTimeAndSaysWhatWasNotDelivered) {
  testing::ScriptedPeer device(4096);
  RunningCli cli({Ip(device.Port()), "--for", "2", "--quiet-time", "0.2"}, profile_);
  ASSERT_TRUE(device.Accept());
  const auto start = std::chrono::steady_clock::now();
  cli.Type(std::string(100000, 'x'));
  const int code = cli.Wait();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(code, 1);
  EXPECT_LT(took, std::chrono::seconds(30)) << "bounded only to catch a hang";
  EXPECT_NE(cli.Err().find("could not be delivered to the device"), std::string::npos) << cli.Err();
}

TEST_F(LintrovaCliTelnet, SighupEndsTheSessionLikeSigterm) {
  SimProcess sim(Sim({"--no-rarura"}));
  ASSERT_TRUE(sim.Ready());
  const auto log = dir_ / "session.log";
  RunningCli cli({Ip(sim.Port("telnet")), "--for", "30", "--log", log.string()}, profile_);
  ASSERT_TRUE(cli.OutputShows("Login Administrator"));
  cli.Type("?\n");
  ASSERT_TRUE(cli.OutputShows("Ver1.00 Ovalis-Sim"));
  cli.Signal(SIGHUP);
  EXPECT_EQ(cli.Wait(), 0);
  EXPECT_NE(testing::ReadFile(log).find("Ver1.00 Ovalis-Sim"), std::string::npos);
}

TEST_F(LintrovaCliTelnet, AClosedStandardOutputEndsTheSessionWithTheLogComplete) {
  SimProcess sim(Sim({"--no-rarura"}));
  ASSERT_TRUE(sim.Ready());
  const auto log = dir_ / "session.log";
  RunningCli cli({Ip(sim.Port("telnet")), "--for", "30", "--log", log.string()}, profile_);
  ASSERT_TRUE(cli.OutputShows("Login Administrator"));
  cli.CloseOutput();
  cli.Type("?\n");
  EXPECT_EQ(cli.Wait(), 0) << "ends by itself, not by SIGPIPE: " << cli.Err();
  EXPECT_NE(cli.Err().find("standard output was closed"), std::string::npos) << cli.Err();
  EXPECT_NE(testing::ReadFile(log).find("Ver1.00 Ovalis-Sim"), std::string::npos) << testing::ReadFile(log);
}

}  // namespace
}  // namespace lintrova
