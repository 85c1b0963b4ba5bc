// ovalis-sim as the tests and users meet it: the real program on loopback,
// driven over real sockets and a real pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>

#include "connections/connection_timeout.h"
#include "connections/telnet_protocol.h"
#include "sim/fault_injection.h"
#include "tests/sim/sim_process.h"
#include "tests/sim/test_client.h"
#include "tests/support/run_program.h"

namespace lintrova {
namespace {

using namespace std::chrono_literals;
using testing::SimProcess;
using testing::TestClient;

constexpr const char* kAddress = "127.0.0.1";
// A password that no output may ever contain.
constexpr const char* kPassword = "Zq7Secret9";

// Ports are given as 0, and the ports in use are read back by name through SimProcess::Port, so
// several simulators can run in one test.
std::vector<std::string> Args(std::vector<std::string> extra) {
  std::vector<std::string> args{"--address", kAddress, "--telnet-port", "0", "--rarura-base", "0"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// A session up to its login announcement.
std::string LogIn(TestClient& client) {
  // ReadUntil returns everything up to the marker, so the result also holds the banner and
  // anything sent before it.
  return client.ReadUntil("\r\n" + std::string(telnet::kLoginWord) + " Administrator\r\n");
}

// A wrong password repeats the prompt, and the administrator and user passwords lead to different
// logins. After Stop, the output must mention a refused and an accepted password but never hold
// the password itself.
TEST(OvalisSim, PasswordIsAskedAgainAfterAWrongOneAndNeverShown) {
  SimProcess sim(Args({"--password", kPassword, "--user-password", "Guest2"}));
  ASSERT_TRUE(sim.Ready()) << sim.Announced();
  {
    TestClient client(kAddress, sim.Port("telnet"));
    const std::string greeting = client.ReadUntil("Password:");
    EXPECT_NE(greeting.find("Copyright"), std::string::npos);
    EXPECT_NE(greeting.find("Quoril"), std::string::npos);
    EXPECT_TRUE(greeting.ends_with("\r\nPassword:")) << greeting;
    client.Send("wrong\r");
    EXPECT_EQ(client.ReadUntil("Password:"), "\r\nPassword:");
    client.Send(std::string(kPassword) + "\r");
    EXPECT_EQ(client.ReadUntil("Administrator\r\n"), "\r\nLogin Administrator\r\n");
  }
  {
    TestClient client(kAddress, sim.Port("telnet"));
    client.ReadUntil("Password:");
    client.Send("Guest2\r\n");
    EXPECT_EQ(client.ReadUntil("User\r\n"), "\r\nLogin User\r\n");
  }
  EXPECT_EQ(sim.Stop(), 0);
  const std::string output = sim.AllOutput();
  EXPECT_EQ(output.find(kPassword), std::string::npos) << output;
  EXPECT_NE(output.find("password refused"), std::string::npos) << output;
  EXPECT_NE(output.find("password accepted"), std::string::npos) << output;
}

// Without a password the session goes straight to Login. The quit command is answered without a
// line end and within kQuitReplyMax. TimeoutCommand(1800) sets 180, and the bare escape TC query
// reads it back.
TEST(OvalisSim, WithoutPasswordLogsInAtOnceAndAnswersTheLoginCommands) {
  SimProcess sim(Args({"--no-rarura"}));
  ASSERT_TRUE(sim.Ready()) << sim.Announced();
  TestClient client(kAddress, sim.Port("telnet"));
  const std::string greeting = LogIn(client);
  EXPECT_EQ(greeting.find("Password:"), std::string::npos);
  EXPECT_NE(greeting.find("Copyright"), std::string::npos);

  client.Send(telnet::kQuitCommand);  // no line end: answered at once
  const std::string reply = client.ReadUntil("\r\n");
  EXPECT_EQ(reply, "Qry Ovalis-Sim 1.00\r\n");
  EXPECT_LE(reply.size(), telnet::kQuitReplyMax);

  client.Send(TimeoutCommand(1800));
  EXPECT_EQ(client.ReadUntil("\r\n"), "Tmo180\r\n");
  client.Send("\x1bTC\r");
  EXPECT_EQ(client.ReadUntil("\r\n"), "Tmo180\r\n");

  const struct {
    std::string command, answer;
  } commands[] = {
      {"1*2!\r", "Out2 In1\r\n"},        {"powr1\r\n", "Pwr1\r\n"},
      {"?\r", "Ver1.00 Ovalis-Sim\r\n"}, {"w2*9600,N,8,1cp\r", "Cpn2 Ccp9600,N,8,1\r\n"},
      {"nonsense\r", "E10\r\n"},
  };
  for (const auto& c : commands) {
    client.Send(c.command);
    EXPECT_EQ(client.ReadUntil("\r\n"), c.answer) << c.command;
  }
  EXPECT_EQ(sim.Stop(), 0);
}

// ~reset and SIGUSR1 end a logged-in session with a TCP reset, seen as ECONNRESET, while ~close
// ends it normally with 0. With --reset-after, the session is reset without any command.
TEST(OvalisSim, SessionsAreDroppedWithAResetOnCommandSignalOrTimer) {
  SimProcess sim(Args({"--no-rarura"}));
  ASSERT_TRUE(sim.Ready());
  {
    TestClient client(kAddress, sim.Port("telnet"));
    LogIn(client);
    client.Send("~reset\r");
    EXPECT_EQ(client.WaitForEnd(), ECONNRESET);
  }
  {
    TestClient client(kAddress, sim.Port("telnet"));
    LogIn(client);
    ::kill(sim.Pid(), SIGUSR1);
    EXPECT_EQ(client.WaitForEnd(), ECONNRESET);
  }
  {
    TestClient client(kAddress, sim.Port("telnet"));
    LogIn(client);
    client.Send("~close\r");
    EXPECT_EQ(client.WaitForEnd(), 0);  // a normal end, no reset
  }
  SimProcess timed(Args({"--no-rarura", "--reset-after", "50"}));
  ASSERT_TRUE(timed.Ready());
  TestClient client(kAddress, timed.Port("telnet"));
  EXPECT_EQ(client.WaitForEnd(), ECONNRESET);
}

// The log must name the idle time-out, so the end is known to come from it.
TEST(OvalisSim, AnIdleSessionEndsAfterItsConnectionTimeOut) {
  SimProcess sim(Args({"--no-rarura", "--conn-timeout", "1"}));
  ASSERT_TRUE(sim.Ready());
  TestClient client(kAddress, sim.Port("telnet"));
  LogIn(client);
  EXPECT_EQ(client.WaitForEnd(), 0);  // a normal end after one idle second
  EXPECT_EQ(sim.Stop(), 0);
  EXPECT_NE(sim.AllOutput().find("idle time-out"), std::string::npos);
}

// Each control command is followed by "?" and its answer is awaited, so the setting is in force
// before the next connect. With --max-sessions 1, a second connection is refused while the first
// is open.
TEST(OvalisSim, RefusesNewSessionsWhenToldAndAcceptsAgain) {
  SimProcess sim(Args({"--no-rarura"}));
  ASSERT_TRUE(sim.Ready());
  TestClient first(kAddress, sim.Port("telnet"));
  LogIn(first);
  first.Send("~refuse\r?\r");  // the answer shows the refusal is done
  first.ReadUntil("\r\n");
  TestClient refused(kAddress, sim.Port("telnet"));
  EXPECT_FALSE(refused.Connected());
  EXPECT_EQ(refused.ConnectError(), ECONNREFUSED);
  first.Send("~accept\r?\r");
  first.ReadUntil("\r\n");
  TestClient again(kAddress, sim.Port("telnet"));
  EXPECT_TRUE(again.Connected());
  EXPECT_NE(LogIn(again).find("Login"), std::string::npos);

  SimProcess once(Args({"--no-rarura", "--max-sessions", "1"}));
  ASSERT_TRUE(once.Ready());
  TestClient only(kAddress, once.Port("telnet"));
  LogIn(only);
  TestClient second(kAddress, once.Port("telnet"));
  EXPECT_EQ(second.ConnectError(), ECONNREFUSED);
}

// The flood starts after the client's first command (here "**q", as the
// program sends it), so the "**q" reply is never mixed into it.
TEST(OvalisSim, FloodSendsExactlyTheCountedPattern) {
  // 3,000,000 bytes must match FillFloodBytes from 0, with nothing more within 100 ms. A later
  // ~flood sends a new flood of the given size.
  constexpr std::size_t kFlood = 3'000'000;
  SimProcess sim(Args({"--no-rarura", "--flood", std::to_string(kFlood), "--flood-wait", "60000"}));
  ASSERT_TRUE(sim.Ready());
  TestClient client(kAddress, sim.Port("telnet"));
  LogIn(client);
  client.Send(telnet::kQuitCommand);
  EXPECT_EQ(client.ReadUntil("\r\n"), "Qry Ovalis-Sim 1.00\r\n");
  const std::string flood = client.ReadBytes(kFlood);
  ASSERT_EQ(flood.size(), kFlood);
  std::string expected(kFlood, '\0');
  sim::FillFloodBytes(0, expected.data(), expected.size());
  EXPECT_TRUE(flood == expected);
  EXPECT_EQ(client.ReadFor(100ms), "");  // and nothing more

  client.Send("~flood 1000\r");
  EXPECT_EQ(client.ReadBytes(1000).size(), 1000u);
}

// With a flood wait of 0, the flood comes without any command from the client, and
// --close-after-flood then closes the session normally.
TEST(OvalisSim, FloodStartsAfterItsWaitForAClientThatSaysNothing) {
  SimProcess sim(Args({"--no-rarura", "--flood", "5000", "--flood-wait", "0", "--close-after-flood"}));
  ASSERT_TRUE(sim.Ready());
  TestClient client(kAddress, sim.Port("telnet"));
  LogIn(client);
  EXPECT_EQ(client.ReadBytes(5000).size(), 5000u);
  EXPECT_EQ(client.WaitForEnd(), 0);  // then a normal end
}

// --garbage sends 100 bytes before the banner, and LogIn still finds the banner after them.
// --stall accepts the connection but never answers, and ~stall silences a live session the same
// way.
TEST(OvalisSim, GarbageComesBeforeTheBannerAndStallSaysNothing) {
  SimProcess garbage(Args({"--no-rarura", "--garbage", "100"}));
  ASSERT_TRUE(garbage.Ready());
  TestClient client(kAddress, garbage.Port("telnet"));
  const std::string head = client.ReadBytes(100);
  EXPECT_EQ(head.size(), 100u);
  EXPECT_NE(LogIn(client).find("Copyright"), std::string::npos);
  client.Send("~garbage 64\r");
  EXPECT_EQ(client.ReadBytes(64).size(), 64u);

  SimProcess stall(Args({"--no-rarura", "--stall"}));
  ASSERT_TRUE(stall.Ready());
  TestClient silent(kAddress, stall.Port("telnet"));
  ASSERT_TRUE(silent.Connected());
  silent.Send("?\r");
  EXPECT_EQ(silent.ReadFor(200ms), "");

  TestClient stalls(kAddress, garbage.Port("telnet"));
  LogIn(stalls);
  stalls.Send("~stall\r?\r");
  EXPECT_EQ(stalls.ReadFor(200ms), "");
}

// A count that large gets E10 and the session carries on. 6,000,000 bytes are then read within 60
// seconds, the session still answers, and a new client is still greeted.
TEST(OvalisSim, NoClientBringsItDownWithGarbageAndLargeGarbageIsMadeAsItIsSent) {
  SimProcess sim(Args({"--no-rarura"}));
  ASSERT_TRUE(sim.Ready());
  TestClient client(kAddress, sim.Port("telnet"));
  LogIn(client);
  client.Send("~garbage 99999999999999\r");  // beyond the bound: refused, not attempted
  EXPECT_EQ(client.ReadUntil("\r\n"), "E10\r\n");
  // Far more than any queue holds, made chunk by chunk as the client reads.
  client.Send("~garbage 6000000\r");
  EXPECT_EQ(client.ReadBytes(6000000, 60s).size(), 6000000u);
  client.Send("?\r");
  EXPECT_EQ(client.ReadUntil("\r\n"), "Ver1.00 Ovalis-Sim\r\n");
  TestClient another(kAddress, sim.Port("telnet"));
  EXPECT_NE(LogIn(another).find("Copyright"), std::string::npos) << "still serving";
  EXPECT_EQ(sim.Stop(), 0);
}

// With an interval of 20, the simulator sends POWR1 on port 1 by itself and the answer appears on
// port 2. With 0, nothing comes until a client types: its command reaches the other clients on
// port 3 but not itself, the answer reaches port 4, and port 6 of another pair hears nothing.
TEST(OvalisSim, RaruraPairsShowCommandsOnOnePortAndAnswersOnTheOther) {
  SimProcess sim(Args({"--rarura-interval", "20"}));
  ASSERT_TRUE(sim.Ready());
  TestClient commands(kAddress, sim.Port("rarura port 1"));
  TestClient answers(kAddress, sim.Port("rarura port 2"));
  EXPECT_EQ(commands.ReadUntil("\r"), "POWR1\r");
  EXPECT_EQ(answers.ReadUntil("\r\n").substr(0, 4), "Pwr1");

  SimProcess demand(Args({"--rarura-interval", "0"}));
  ASSERT_TRUE(demand.Ready());
  TestClient typist(kAddress, demand.Port("rarura port 3"));
  TestClient watcher(kAddress, demand.Port("rarura port 3"));
  TestClient device(kAddress, demand.Port("rarura port 4"));
  TestClient otherPair(kAddress, demand.Port("rarura port 6"));
  ASSERT_TRUE(otherPair.Connected());
  typist.Send("VOL=12\r");
  EXPECT_EQ(device.ReadUntil("\r\n"), "Vol12\r\n");
  EXPECT_EQ(watcher.ReadUntil("\r"), "VOL=12\r");
  EXPECT_EQ(typist.ReadFor(100ms), "");     // the typist already shows its command
  EXPECT_EQ(otherPair.ReadFor(100ms), "");  // pairs are separate
}

// Both processes bind the same port number on different loopback addresses, and each answers on
// its own.
TEST(OvalisSim, SeveralInterfacesRunAtOnceOnTheirOwnAddresses) {
  SimProcess first(std::vector<std::string>{"--address", "127.0.0.2", "--telnet-port", "0", "--no-rarura"});
  ASSERT_TRUE(first.Ready());
  const int port = first.Port("telnet");
  SimProcess second(
      std::vector<std::string>{"--address", "127.0.0.3", "--telnet-port", std::to_string(port), "--no-rarura"});
  ASSERT_TRUE(second.Ready()) << second.AllOutput();
  TestClient a("127.0.0.2", port), b("127.0.0.3", port);
  EXPECT_NE(LogIn(a).find("Login"), std::string::npos);
  EXPECT_NE(LogIn(b).find("Login"), std::string::npos);
}

// Raw mode stops the terminal from echoing or changing CR and LF, so the exact reply is read. ask
// writes the command, then reads one byte at a time, polling 100 ms at a time, until CR LF arrives
// or five seconds pass.
TEST(OvalisSim, PlaysTheDeviceOnAPseudoTerminal) {
  SimProcess sim({"--pty"});
  ASSERT_TRUE(sim.Ready()) << sim.Announced();
  ASSERT_TRUE(sim.PtyPath().starts_with("/dev/")) << sim.Announced();
  const int fd = ::open(sim.PtyPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  termios raw{};
  ::tcgetattr(fd, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(fd, TCSANOW, &raw);
  const auto ask = [fd](std::string_view command) {
    [[maybe_unused]] const auto written = ::write(fd, command.data(), command.size());
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!answer.ends_with("\r\n") && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char c;
      if (::read(fd, &c, 1) == 1) answer += c;
    }
    return answer;
  };
  EXPECT_EQ(ask("POWR1\r"), "Pwr1\r\n");
  EXPECT_EQ(ask("1*3!\r"), "Out3 In1\r\n");
  EXPECT_EQ(ask("~reset\r"), "E10\r\n");  // no network faults on a serial line
  ::close(fd);
  EXPECT_EQ(sim.Stop(), 0);
}

// Each refused option ends with exit code 2, names the problem on standard error and writes
// nothing to standard output. --help exits 0 and lists --telnet-port and POWR1.
TEST(OvalisSim, RefusesAnythingButLoopbackAndBadOptions) {
  testing::TempDir dir;
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--address", "192.168.254.254"}, "loopback"},
      {{"--address", "0.0.0.0"}, "loopback"},
      {{"--address", "localhost"}, "loopback"},
      {{"--password", "abcdefghijklmno"}, "at most 14"},
      {{"--telnet-port", "70000"}, "--telnet-port"},
      {{"--garbage", "99999999999999"}, "--garbage"},
      {{"--bogus"}, "unknown option"},
  };
  for (const auto& c : cases) {
    const auto run = testing::RunProgram(OVALIS_SIM, c.args, dir / "profile");
    EXPECT_EQ(run.exitCode, 2) << c.args[0];
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  const auto help = testing::RunProgram(OVALIS_SIM, {"--help"}, dir / "profile");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--telnet-port"), std::string::npos);
  EXPECT_NE(help.out.find("POWR1"), std::string::npos);
}

}  // namespace
}  // namespace lintrova
