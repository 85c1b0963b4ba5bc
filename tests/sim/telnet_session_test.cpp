// The simulated interface's telnet session as a state machine: greeting,
// password tries, login roles, then commands and control commands.
#include <gtest/gtest.h>

#include "connections/telnet_login.h"
#include "sim/telnet_session.h"

namespace lintrova::sim {
namespace {

class TelnetSessionTest : public ::testing::Test {
 protected:
  // Each test gets a fresh device model, which every session in that test is built on.
  DeviceModel device_;
};

TEST_F(TelnetSessionTest, PasswordTriesAndRoles) {
  const SessionPasswords passwords{"Admin1", "User1"};
  const struct {
    std::vector<std::string> typed;
    std::string lastOutput;
    bool loggedIn, administrator;
  } cases[] = {
      {{"Admin1\r"}, "\r\nLogin Administrator\r\n", true, true},
      {{"User1\r\n"}, "\r\nLogin User\r\n", true, false},
      {{"nope\r"}, "\r\nPassword:", false, false},
      {{"nope\r", "Adm", "in1\r"}, "\r\nLogin Administrator\r\n", true, true},
      {{"\r"}, "\r\nPassword:", false, false},  // an empty try never matches
      {{std::string(500, 'A') + "\r"}, "\r\nPassword:", false, false},
  };
  // Each case gets a new session, so failed or partial tries never carry over from one case into
  // the next.
  for (const auto& c : cases) {
    TelnetSession session(passwords, device_);
    const std::string greeting = session.Greeting().bytes;
    EXPECT_TRUE(greeting.ends_with("\r\nPassword:"));
    std::string last;
    // Only the output of the last chunk is checked. In the fourth case "nope\r" fails, "Adm" stays
    // pending, and "in1\r" completes "Admin1", so the last reply is the administrator login.
    for (const auto& t : c.typed) last = session.OnBytes(t).bytes;
    // The first ten characters of the first chunk name the failing case without printing the whole
    // 500-byte try.
    EXPECT_EQ(last, c.lastOutput) << c.typed[0].substr(0, 10);
    EXPECT_EQ(session.LoggedIn(), c.loggedIn);
    EXPECT_EQ(session.Administrator(), c.administrator);
  }
}

TEST_F(TelnetSessionTest, CommandsInTheSameBufferAsThePasswordAreAnswered) {
  TelnetSession session({"Admin1", ""}, device_);
  session.Greeting();
  // One buffer holds the password, a command, a reset and "?", so the session must go on parsing
  // after the login line.
  const SessionOutput out = session.OnBytes("Admin1\rPOWR1\r~reset\r?\r");
  // The "?" after "~reset" gets no reply.
  EXPECT_EQ(out.bytes, "\r\nLogin Administrator\r\nPwr1\r\n");  // nothing after the reset
  ASSERT_EQ(out.faults.size(), 1u);
  EXPECT_EQ(out.faults[0].kind, FaultKind::Reset);
  EXPECT_TRUE(out.commandsSeen);
}

TEST_F(TelnetSessionTest, TheProgramsLoginStepLogsInAgainstIt) {
  // The two sides of the protocol meet: the program's login step reads the
  // session's output and its actions are what the session expects.
  TelnetSession session({"Admin1", ""}, device_);
  TelnetLogin login;
  const LoginContext context{.passwordConfirmed = true, .timeoutAtStartup = true};
  auto step = login.OnChunk(session.Greeting().bytes, context);
  // The greeting's password prompt asks the login step for the password.
  EXPECT_EQ(step.actions, std::vector{LoginAction::SendPassword});
  step = login.OnChunk(session.OnBytes("Admin1\r").bytes, context);
  EXPECT_EQ(step.actions, (std::vector{LoginAction::SendQuit, LoginAction::SendTimeoutCommand}));
  // The session's reply here is what the login step reads after its quit and timeout actions.
  const auto reply = session.OnBytes("**q");
  EXPECT_EQ(reply.bytes, "Qry Ovalis-Sim 1.00\r\n");
  EXPECT_TRUE(login.OnChunk(reply.bytes, context).actions.empty());
}

TEST_F(TelnetSessionTest, NoPasswordLogsInAsAdministratorAtOnce) {
  TelnetSession session({}, device_);
  const SessionOutput out = session.Greeting();
  EXPECT_TRUE(out.bytes.ends_with("\r\nLogin Administrator\r\n"));
  EXPECT_EQ(out.bytes.find("Password:"), std::string::npos);
  EXPECT_TRUE(session.LoggedIn());
  // After the immediate login, an unknown control command is answered with an error code, not a
  // password prompt.
  EXPECT_EQ(session.OnBytes("~nonsense\r").bytes, "E10\r\n");
}

}  // namespace
}  // namespace lintrova::sim
