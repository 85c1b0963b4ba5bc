// The telnet connection kinds over loopback: the connection manager with the
// real TelnetLink against the real ovalis-sim (and, where the exact bytes on
// the wire matter, a scripted peer), with recorders for the document, the
// status line, the message boxes and the password window.
#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <memory>
#include <thread>

#include "settings/settings_table.h"
#include "connections/connection_stack.h"
#include "connections/telnet_messages.h"
#include "tests/sim/sim_process.h"
#include "tests/support/loopback_peers.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/recording_password_prompt.h"
#include "tests/support/recording_traffic.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

using namespace std::chrono_literals;
using testing::SimProcess;
using testing::TrafficCall;
using testing::WaitFor;

// Drives the connection manager and its telnet link over loopback, against a real ovalis-sim
// process or a scripted peer, and checks what reaches the recorders for traffic, status line,
// error messages and password questions. The fixture builds one ConnectionStack from those
// recorders and the shared parameters_, so fields set on parameters_ before Connect are what a
// connect uses, and what the connection changes there is visible afterwards. Work the window
// thread would do is done by PumpUntil and Posted, which take queued requests and hand them to
// HandleRequest. Most checks poll with WaitFor, because the reader threads deliver asynchronously.
constexpr const char* kAddress = "127.0.0.1";
constexpr const char* kPassword = "Zq7Secret9";

// The defaults come first and `extra` is appended after them. Port 0 for telnet and for the rarura
// base lets the sim choose its ports, which the tests read back by name with sim.Port(...).
std::vector<std::string> SimArgs(std::vector<std::string> extra) {
  std::vector<std::string> args{"--address", kAddress, "--telnet-port", "0", "--rarura-base", "0"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// Counts overlapping matches, because each search restarts one character after the last hit:
// Count("aaa", "aa") finds offsets 0 and 1, so it returns 2. An empty `what` matches at every
// offset from 0 to text.size(), so it returns text.size() + 1.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class TelnetLinkTest : public ::testing::Test {
 protected:
  // dir_ is declared before profile_, so the temporary directory exists before the profile path
  // inside it is used. Each test therefore starts from a fresh settings file. manager_ and link_
  // point into stack_ and are valid only while stack_ lives.
  TelnetLinkTest() : profile_(dir_ / "Lintrova.conf") {
    parameters_.address = kAddress;
    stack_ = std::make_unique<ConnectionStack>(ConnectionStack::Collaborators{
        profile_, parameters_, traffic_, traffic_, status_, errors_, passwords_, requests_, lastCommands_});
    manager_ = &stack_->manager();
    link_ = &stack_->telnet();
  }

  // A raruraPort of 0 suits the single-port kinds. Tests check connectionMade right after this
  // call, so the connect attempt has finished by the time it returns; later traffic arrives on
  // reader threads.
  void Connect(CommType kind, int port, int raruraPort = 0) {
    parameters_.telnetPort = port;
    parameters_.raruraTelnetPort = raruraPort;
    manager_->Connect(static_cast<int>(kind));
  }

  std::string Responses() const { return traffic_.Joined(TrafficCall::Response); }
  // Counts across everything recorded since the last traffic_.Clear(), so `times` = 2 means a
  // second occurrence, such as the login line of a new session after a reset.
  bool ResponseShows(const std::string& text, size_t times = 1) {
    return WaitFor([&] { return Count(Responses(), text) >= times; });
  }
  // Takes the view's requests as the window thread does, until `done`.
  template <typename Done>
  bool PumpUntil(Done done, std::chrono::seconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (auto r = requests_.WaitTake(20ms)) {
        handled_.push_back(r->message);
        manager_->HandleRequest(*r);
      }
    }
    return true;
  }
  // Drains the queue without waiting. A UM_CONNECTION_SETUP request is recorded but not handled,
  // so the set-up dialog never runs in a test. handled_ keeps what earlier PumpUntil calls took as
  // well, which is why looping tests clear it for each case.
  bool Posted(unsigned message) {
    while (auto r = requests_.TryTake()) {
      handled_.push_back(r->message);
      if (r->message != UM_CONNECTION_SETUP) manager_->HandleRequest(*r);
    }
    return std::find(handled_.begin(), handled_.end(), message) != handled_.end();
  }
  // Polls until a reported error has exactly this text; a message that only contains it does not
  // count.
  bool PromptShows(const std::string& text) {
    return WaitFor([&] {
      for (const auto& m : errors_.Errors())
        if (m.text == text) return true;
      return false;
    });
  }
  // The single-port "connected" text for kAddress; tests compare it with the status line, the
  // title and the traffic markers.
  std::string Connected(int port) { return FormatAddressMessage(messages::kConnectedOnPort.text, kAddress, {port}); }

  testing::TempDir dir_;
  ProfileStore profile_;
  ConnectionParameters parameters_;
  testing::RecordingTrafficSink traffic_;
  testing::RecordingWindowStatus status_;
  ErrorList errors_;
  RequestQueue requests_;
  testing::RecordingPasswordPrompt passwords_;
  std::vector<unsigned> handled_;
  LastCommands lastCommands_;
  std::unique_ptr<ConnectionStack> stack_;
  // Owned by stack_, as is the link below; neither pointer may outlive it.
  ConnectionManager* manager_ = nullptr;  // the stack's
  TelnetLink* link_ = nullptr;            // the stack's
};

TEST_F(TelnetLinkTest, PasswordPromptIsAnsweredFromTheWindowAndNeverShown) {
  SimProcess sim(SimArgs({"--no-rarura", "--password", kPassword}));
  ASSERT_TRUE(sim.Ready()) << sim.Announced();
  // Queued before Connect, because the sim's prompt can arrive as soon as the connection is made.
  passwords_.Queue(kPassword);
  Connect(CommType::TcpIp, sim.Port("telnet"));
  EXPECT_TRUE(manager_->state().connectionMade);
  EXPECT_EQ(status_.Status(), Connected(sim.Port("telnet")));
  EXPECT_EQ(status_.Title(), "Lintrova - " + Connected(sim.Port("telnet")));
  ASSERT_TRUE(ResponseShows("Login Administrator")) << Responses();
  EXPECT_EQ(passwords_.Asked(), 1);
  EXPECT_TRUE(manager_->state().bannerSeen);
  // The prompt is consumed by the login step rather than passed on to the response side, and the
  // answer is never echoed there either.
  EXPECT_EQ(Responses().find("Password:"), std::string::npos) << "the prompt itself is not shown";
  EXPECT_EQ(Responses().find(kPassword), std::string::npos);
  manager_->TearDown();
  EXPECT_EQ(parameters_.password, kPassword) << "the typed password is kept in memory for a reconnect";
  // The profile file is read from disk, so a password written there by TearDown would be found.
  EXPECT_EQ(testing::ReadFile(dir_ / "Lintrova.conf").find(kPassword), std::string::npos) << "never in the profile";
}

TEST_F(TelnetLinkTest, ASecondPromptAfterAWrongPasswordClearsItAndAsksAgain) {
  SimProcess sim(SimArgs({"--no-rarura", "--password", kPassword}));
  ASSERT_TRUE(sim.Ready());
  // A stored, confirmed password is sent at the first prompt without asking. The sim refuses it,
  // and the second prompt is the one that reaches the window, which is the single question counted
  // below.
  parameters_.password = "Wrong1";
  parameters_.passwordConfirmed = true;  // as the set-up page or the command line gave it
  passwords_.Queue(kPassword);
  Connect(CommType::TcpIp, sim.Port("telnet"));
  ASSERT_TRUE(ResponseShows("Login Administrator")) << Responses();
  EXPECT_EQ(passwords_.Asked(), 1) << "the first prompt took the stored password without asking";
  EXPECT_TRUE(WaitFor([&] { return sim.AllOutput().find("password refused") != std::string::npos; }));
  EXPECT_EQ(passwords_.Notes(), std::vector<std::string>{std::string(messages::kPasswordRefused.text)})
      << "the question says that the device refused the password";
}

TEST_F(TelnetLinkTest, TheFirstQuestionCarriesNoNote) {
  SimProcess sim(SimArgs({"--no-rarura", "--password", kPassword}));
  ASSERT_TRUE(sim.Ready());
  passwords_.Queue(kPassword);
  Connect(CommType::TcpIp, sim.Port("telnet"));
  ASSERT_TRUE(ResponseShows("Login Administrator")) << Responses();
  EXPECT_EQ(passwords_.Notes(), std::vector<std::string>{""});
}

TEST_F(TelnetLinkTest, AConfirmedPasswordLogsInAgainAfterAResetWithoutAsking) {
  SimProcess sim(SimArgs({"--no-rarura", "--password", kPassword}));
  ASSERT_TRUE(sim.Ready());
  parameters_.password = kPassword;
  parameters_.passwordConfirmed = true;  // as the command line or the set-up page gave it
  Connect(CommType::TcpIp, sim.Port("telnet"));
  ASSERT_TRUE(ResponseShows("Login Administrator")) << Responses();
  // The length 7 counts the six characters of "~reset" and the carriage return.
  ASSERT_TRUE(manager_->WriteBytes("~reset\r", 7));
  ASSERT_TRUE(ResponseShows("Login Administrator", 2)) << "logged in again: " << Responses();
  EXPECT_EQ(passwords_.Asked(), 0) << "the password was used again";
  EXPECT_EQ(sim.AllOutput().find("password refused"), std::string::npos);
  manager_->TearDown();
  EXPECT_TRUE(parameters_.passwordConfirmed) << "Reconnect uses it as well";
  // If the window were asked during the reconnect, this empty answer would cancel the login and
  // the third login line would never appear.
  passwords_.Queue(std::nullopt);  // would cancel the login if it were asked
  manager_->Reconnect();
  // The reconnect goes through the request queue, so requests must be handled here. The three
  // logins are the first connect, the one after the reset, and this one.
  ASSERT_TRUE(PumpUntil([&] { return Count(Responses(), "Login Administrator") >= 3; })) << Responses();
  EXPECT_EQ(passwords_.Asked(), 0);
}

TEST_F(TelnetLinkTest, APasswordTheSetupPageStoresWhileConnectedIsKeptByTheTeardown) {
  SimProcess sim(SimArgs({"--no-rarura", "--password", kPassword}));
  ASSERT_TRUE(sim.Ready());
  passwords_.Queue(kPassword);
  Connect(CommType::TcpIp, sim.Port("telnet"));
  ASSERT_TRUE(ResponseShows("Login Administrator")) << Responses();
  // Set while the session is still open, so the check below shows that TearDown does not overwrite
  // it with the password typed earlier.
  parameters_.password = "NewOne7";  // the set-up page, before it asks for the new connection
  parameters_.passwordConfirmed = true;
  manager_->TearDown();
  EXPECT_EQ(parameters_.password, "NewOne7");
  EXPECT_TRUE(parameters_.passwordConfirmed);
}

TEST_F(TelnetLinkTest, ATypedPasswordThatTheDeviceAcceptedIsUsedAgainAfterAReset) {
  SimProcess sim(SimArgs({"--no-rarura", "--password", kPassword}));
  ASSERT_TRUE(sim.Ready());
  passwords_.Queue(kPassword);
  Connect(CommType::TcpIp, sim.Port("telnet"));
  ASSERT_TRUE(ResponseShows("Login Administrator")) << Responses();
  ASSERT_TRUE(manager_->WriteBytes("~reset\r", 7));
  ASSERT_TRUE(ResponseShows("Login Administrator", 2)) << Responses();
  EXPECT_EQ(passwords_.Asked(), 1);
}

TEST_F(TelnetLinkTest, AnOverlongTypedPasswordIsRefusedAndAskedAgain) {
  SimProcess sim(SimArgs({"--no-rarura", "--password", kPassword}));
  ASSERT_TRUE(sim.Ready());
  // This answer is fifteen characters long. It is rejected with the too-long message and the
  // window asks again, which makes two questions in all.
  passwords_.Queue("123456789012345");
  passwords_.Queue(kPassword);
  Connect(CommType::TcpIp, sim.Port("telnet"));
  ASSERT_TRUE(ResponseShows("Login Administrator")) << Responses();
  EXPECT_TRUE(PromptShows(std::string(messages::kPasswordTooLong.text)));
  EXPECT_EQ(passwords_.Asked(), 2);
}

TEST_F(TelnetLinkTest, ACancelledPasswordWindowEndsTheConnectionAndARunningScript) {
  // Both cases share one fixture, so the errors, the handled requests and the scriptRunning flag
  // are reset for each case to keep one case from affecting the next.
  for (const bool scriptRunning : {false, true}) {
    SCOPED_TRACE(scriptRunning ? "script running" : "no script");
    SimProcess sim(SimArgs({"--no-rarura", "--password", kPassword}));
    ASSERT_TRUE(sim.Ready());
    errors_.Clear();
    handled_.clear();
    passwords_.Queue(std::nullopt);
    manager_->state().scriptRunning = scriptRunning;
    Connect(CommType::TcpIp, sim.Port("telnet"));
    // Cancelling goes through the window thread's requests, so the disconnect is only seen once
    // they are pumped.
    ASSERT_TRUE(PumpUntil([&] { return manager_->state().disconnected.load(); }));
    EXPECT_EQ(status_.Status(), "Disconnected");
    EXPECT_FALSE(manager_->state().reader1Running);
    EXPECT_FALSE(link_->FirstSocketValid());
    const std::string terminated = FormatAddressMessage(messages::kScriptTerminatedConnection.text, kAddress);
    // The script-terminated notice must appear, through a UM_VIEW_NOTIFY request and as the only
    // error, exactly when a script was running; with no script, either condition failing is
    // enough.
    EXPECT_EQ(Posted(UM_VIEW_NOTIFY) && errors_.Errors().size() == 1 && errors_.Errors()[0].text == terminated,
              scriptRunning);
    manager_->state().scriptRunning = false;
  }
}

TEST_F(TelnetLinkTest, QuitIsSentAfterTheLoginLineOnlyOnceTheBannerWasSeen) {
  // Each greeting is sent before the login line. Only the first is meant to count as the banner,
  // and only then does "**q" follow the login line.
  const struct {
    const char* name;
    std::string greeting;
    bool quitExpected;
  } cases[] = {
      {"banner seen", "Ovalis Copyright 2026 Quoril\r\n", true},
      {"no banner", "Ovalis interface\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScriptedPeer peer;
    traffic_.Clear();
    Connect(CommType::TcpIp, peer.Port());
    ASSERT_TRUE(peer.Accept());
    peer.Send(c.greeting);
    ASSERT_TRUE(ResponseShows(c.greeting));
    peer.Send("\r\nLogin Administrator\r\n");
    if (c.quitExpected) {
      // The three bytes the link sends after the login line; reading exactly three leaves later
      // bytes for the checks below.
      EXPECT_EQ(peer.Read(3), "**q");
      // The reply is read by the login step and not shown; what follows it
      // in the same segment is ordinary traffic.
      peer.Send("Qry Ovalis 1.00\r\nafter the reply\r\n");
      ASSERT_TRUE(ResponseShows("after the reply"));
    }
    ASSERT_TRUE(ResponseShows("Login Administrator"));
    ASSERT_TRUE(manager_->WriteBytes("?\r", 2));
    // Exactly "?\r" arrives next, so in the no-banner case no "**q" went out ahead of it.
    EXPECT_EQ(peer.Read(2), "?\r") << "nothing else went out before";
    peer.Send("Ver1.00\r\n");
    ASSERT_TRUE(ResponseShows("Ver1.00"));
    // The "Qry" reply to "**q" is consumed by the login step in every case, so it never reaches
    // the response side.
    EXPECT_EQ(Responses().find("Qry"), std::string::npos) << Responses();
    manager_->TearDown();
  }
}

TEST_F(TelnetLinkTest, AnUnansweredQuitShowsTheTimeoutMessageUnlessPopupsAreOff) {
  for (const bool popupsOff : {false, true}) {
    SCOPED_TRACE(popupsOff ? "/NOPOPUP" : "popups on");
    testing::ScriptedPeer peer;
    errors_.Clear();
    traffic_.Clear();
    // The setting stays on link_ between cases, so each case sets it explicitly.
    link_->SetPopupsOff(popupsOff);
    Connect(CommType::TcpIp, peer.Port());
    ASSERT_TRUE(peer.Accept());
    peer.Send("Ovalis Copyright 2026 Quoril\r\n\r\nLogin Administrator\r\n");
    EXPECT_EQ(peer.Read(3), "**q");
    // No reply: the login gives up after its wait and ends the connection.
    ASSERT_TRUE(PumpUntil([&] { return manager_->state().disconnected.load(); }, 30s));
    const std::string timeout = FormatAddressMessage(messages::kConnectionTimeoutFrom.text, kAddress, {peer.Port()});
    if (!popupsOff) {
      EXPECT_TRUE(PromptShows(timeout));
    } else {
      // The predicate is never true, so this pumps requests for a full second and its result is
      // ignored; any message the teardown would show has been recorded by then.
      PumpUntil([] { return false; }, 1s);  // the window thread's teardown has shown what it shows
      for (const auto& m : errors_.Errors()) EXPECT_NE(m.text, timeout);
    }
    manager_->TearDown();
  }
}

TEST_F(TelnetLinkTest, AfterTheLoginDeviceTextWithThePromptOrTheLoginWordIsData) {
  testing::ScriptedPeer peer;
  Connect(CommType::TcpIp, peer.Port());
  ASSERT_TRUE(peer.Accept());
  // Banner and login line arrive in one segment with no blank line between them, unlike the
  // earlier scripted tests.
  peer.Send("Ovalis Copyright 2026 Quoril\r\nLogin Administrator\r\n");
  ASSERT_EQ(peer.Read(3), "**q");
  peer.Send("Qry Ovalis 1.00\r\n");
  ASSERT_TRUE(ResponseShows("Login Administrator"));
  ASSERT_TRUE(manager_->WriteBytes("MENU\r", 5));
  ASSERT_EQ(peer.Read(5), "MENU\r");
  const std::string menu = "1 Login\r\n2 Password:\r\nCopyright Quoril\r\nLogin Administrator\r\n";
  peer.Send(menu);
  ASSERT_TRUE(ResponseShows(menu)) << Responses();
  ASSERT_TRUE(manager_->WriteBytes("?\r", 2));
  EXPECT_EQ(peer.Read(2), "?\r") << "neither \"**q\" nor a password went out";
  EXPECT_EQ(passwords_.Asked(), 0);
  EXPECT_TRUE(link_->LoginOver());
  EXPECT_FALSE(manager_->state().disconnected);
}

TEST_F(TelnetLinkTest, RaruraLosesNoneOfTheFirstPortsFirstBytes) {
  SimProcess sim(SimArgs({"--rarura-interval", "20"}));
  ASSERT_TRUE(sim.Ready());
  // The document ignores command-side traffic while the connection counts
  // as disconnected: every chunk must find it connected.
  std::atomic<int> whileDisconnected{0};
  // Runs before each chunk is echoed and counts the chunks that arrive while the manager still
  // counts as disconnected.
  traffic_.beforeEcho = [&](const std::string&) {
    if (manager_->state().disconnected) ++whileDisconnected;
  };
  // Holds the window thread in the connect (where the connected status is
  // set) until the first port has had time to deliver, so a reader that
  // starts too early is caught.
  class SlowStatus : public testing::RecordingWindowStatus {
   public:
    void SetStatusText(int part, std::string_view text) override {
      // A 300 ms pause when the connected status is set keeps the connect from finishing while the
      // first port may already be delivering.
      if (text.find("Connected to") != std::string_view::npos) std::this_thread::sleep_for(300ms);
      RecordingWindowStatus::SetStatusText(part, text);
    }
  } slowStatus;
  // A separate link built with the slow status recorder; it shares the manager's state so the
  // manager can use it in place of the stack's own link.
  TelnetLink link(parameters_, TelnetLink::Collaborators{profile_, traffic_, slowStatus, errors_, passwords_, requests_,
                                                         manager_->state()});
  manager_->SetSocketLink(&link);
  Connect(CommType::RaruraTcpIp, sim.Port("rarura port 1"), sim.Port("rarura port 2"));
  ASSERT_TRUE(manager_->state().connectionMade);
  EXPECT_TRUE(WaitFor([&] { return traffic_.Joined(TrafficCall::Command).find("POWR1") != std::string::npos; }));
  // TearDown and the switch back to link_ must come before `link` is destroyed at the end of the
  // test, or the manager would be left holding a pointer to it.
  manager_->TearDown();
  manager_->SetSocketLink(link_);
  traffic_.beforeEcho = nullptr;
  EXPECT_EQ(whileDisconnected, 0);
}

TEST_F(TelnetLinkTest, TheConnectionTimeoutCommandIsSentAutomaticallyOnce) {
  const struct {
    int connTimeout;
    std::string simLog;  // what the interface logs when it gets the command
    int startupAfter;
  } cases[] = {
      {1800, "connection time-out 1800 s", 1},
      {15, "", 0},  // below two tens: nothing is sent and the setting is turned off
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.connTimeout);
    SimProcess sim(SimArgs({"--no-rarura"}));
    ASSERT_TRUE(sim.Ready());
    traffic_.Clear();
    // Written before Connect, so the connection reads both values when it starts.
    PutSetting(profile_, settings::ConnTimeout, c.connTimeout);
    PutSetting(profile_, settings::ConnTOStartup, 1);
    Connect(CommType::TcpIp, sim.Port("telnet"));
    ASSERT_TRUE(ResponseShows("Login Administrator"));
    ASSERT_TRUE(manager_->WriteBytes("?\r", 2));
    ASSERT_TRUE(ResponseShows("Ver1.00 Ovalis-Sim")) << Responses();
    if (!c.simLog.empty()) {
      EXPECT_TRUE(WaitFor([&] { return sim.AllOutput().find(c.simLog) != std::string::npos; })) << sim.AllOutput();
      EXPECT_TRUE(manager_->state().timeoutCommandSent);
      // The reply to the time-out command appears exactly once, even after the later "?" command.
      EXPECT_EQ(Count(Responses(), "Tmo180"), 1u) << Responses();
    } else {
      EXPECT_EQ(sim.AllOutput().find("connection time-out"), std::string::npos) << sim.AllOutput();
      EXPECT_EQ(Responses().find("Tmo"), std::string::npos) << Responses();
      EXPECT_FALSE(manager_->state().timeoutCommandSent);
    }
    // After the connection the start-up setting stays at 1 when the command went out, and is 0
    // when the value was too small to send.
    EXPECT_EQ(GetSetting(profile_, settings::ConnTOStartup), c.startupAfter);
    manager_->TearDown();
  }
}

TEST_F(TelnetLinkTest, RaruraPassesOverAFirstPortThatDoesNotAnswer) {
  SimProcess sim(SimArgs({"--rarura-interval", "50"}));
  ASSERT_TRUE(sim.Ready());
  testing::SilentListener silent;
  // The silent listener takes the first port, so only the sim's second port answers.
  Connect(CommType::RaruraTcpIp, silent.Port(), sim.Port("rarura port 2"));
  EXPECT_TRUE(manager_->state().connectionMade);
  EXPECT_EQ(status_.Status(), FormatAddressMessage(messages::kConnectedOnPorts.text, kAddress,
                                                   {silent.Port(), sim.Port("rarura port 2")}));
  // gtest evaluates the streamed message only when the expectation fails, so front() is reached
  // only when the list is not empty.
  EXPECT_TRUE(errors_.Errors().empty()) << errors_.Errors().front().text;
  EXPECT_FALSE(link_->FirstSocketValid());
  EXPECT_TRUE(ResponseShows("Pwr1")) << "the second port's traffic reaches the response side";
}

TEST_F(TelnetLinkTest, RaruraShowsTheFirstPortOnTheCommandSide) {
  SimProcess sim(SimArgs({"--rarura-interval", "50"}));
  ASSERT_TRUE(sim.Ready());
  Connect(CommType::RaruraTcpIp, sim.Port("rarura port 1"), sim.Port("rarura port 2"));
  ASSERT_TRUE(manager_->state().connectionMade);
  EXPECT_TRUE(WaitFor([&] { return traffic_.Joined(TrafficCall::Command).find("POWR1") != std::string::npos; }));
  EXPECT_TRUE(ResponseShows("Pwr1"));
}

TEST_F(TelnetLinkTest, AResetLeadsToAReconnect) {
  SimProcess sim(SimArgs({"--no-rarura"}));
  ASSERT_TRUE(sim.Ready());
  Connect(CommType::TcpIp, sim.Port("telnet"));
  ASSERT_TRUE(ResponseShows("Login Administrator"));
  ASSERT_TRUE(manager_->WriteBytes("?\r", 2));
  ASSERT_TRUE(ResponseShows("Ver1.00 Ovalis-Sim"));
  ASSERT_TRUE(manager_->WriteBytes("~reset\r", 7));
  ASSERT_TRUE(ResponseShows("Login Administrator", 2)) << "a new session logged in: " << Responses();
  EXPECT_EQ(status_.Status(), Connected(sim.Port("telnet")));
  // The user learns of it: a marker in the panes and the status line (which
  // lintrova-cli prints on standard error) say so before the reconnect.
  const std::string reset = FormatAddressMessage(messages::kSessionReset.text, kAddress, {sim.Port("telnet")});
  // Three markers in order: the first connection, the reset notice, and the connection made again
  // afterwards.
  EXPECT_EQ(traffic_.Markers(),
            (std::vector<std::string>{Connected(sim.Port("telnet")), reset, Connected(sim.Port("telnet"))}));
  const auto history = status_.History();
  EXPECT_NE(std::find(history.begin(), history.end(), reset), history.end());
  EXPECT_TRUE(manager_->state().connectionMade);
  EXPECT_FALSE(manager_->state().disconnected);
  EXPECT_TRUE(link_->FirstSocketValid());
  ASSERT_TRUE(manager_->WriteBytes("POWR?\r", 6));
  EXPECT_TRUE(ResponseShows("Pwr"));
  manager_->TearDown();
  // TearDown adds one more marker after those three.
  EXPECT_EQ(traffic_.Markers().back(), "Disconnected") << "the end of the session is marked too";
}

TEST_F(TelnetLinkTest, ARaruraPortThatReconnectsKeepsBothPortsInTheTitle) {
  testing::ScriptedPeer first, second;
  Connect(CommType::RaruraTcpIp, first.Port(), second.Port());
  ASSERT_TRUE(first.Accept());
  ASSERT_TRUE(second.Accept());
  const std::string both =
      FormatAddressMessage(messages::kConnectedOnPorts.text, kAddress, {first.Port(), second.Port()});
  ASSERT_EQ(status_.Status(), both);
  // Drops only the second port; the first stays connected while the link reconnects the dropped
  // one.
  second.Reset();
  ASSERT_TRUE(second.Accept()) << "the link reconnects the port";
  second.Send("Pwr1\r\n");
  ASSERT_TRUE(ResponseShows("Pwr1"));
  // The status and the title still name both ports, while the marker below names only the port
  // that came back.
  EXPECT_EQ(status_.Status(), both);
  EXPECT_EQ(status_.Title(), "Lintrova - " + both);
  // The panes say which port came back.
  EXPECT_EQ(traffic_.Markers().back(),
            FormatAddressMessage(messages::kConnectedOnPort.text, kAddress, {second.Port()}));
}

TEST_F(TelnetLinkTest, AResetWhoseReconnectFailsEndsTheConnection) {
  testing::ScriptedPeer peer;
  Connect(CommType::TcpIp, peer.Port());
  ASSERT_TRUE(peer.Accept());
  peer.Send("Ovalis\r\n");
  ASSERT_TRUE(ResponseShows("Ovalis"));
  peer.Send("last words\r\n");
  // The peer resets after sending its last line, and the reconnect that follows fails.
  peer.ResetAndGo();
  const std::string failed = FormatAddressMessage(messages::kFailedToConnect.text, kAddress);
  ASSERT_TRUE(PumpUntil([&] { return manager_->state().disconnected.load(); }));
  EXPECT_TRUE(PromptShows(failed));
  EXPECT_FALSE(manager_->state().connectionMade);
  // The failed reconnect leaves no made connection, so Reconnect is not offered.
  EXPECT_FALSE(manager_->CanReconnect());
  EXPECT_TRUE(ResponseShows("last words")) << "what arrived before the reset is shown";
}

// An interface that closes the session in order (on command, or at its own
// idle time-out) is named as having done so: no "Connection Timeout", no
// set-up dialog, a marker in the record, and Reconnect offered.
TEST_F(TelnetLinkTest, ASessionTheInterfaceClosesIsNamedAsClosedNotTimedOut) {
  // An empty command means nothing is sent; the sim's one-second idle time-out closes the session
  // instead.
  const struct {
    const char* name;
    std::vector<std::string> simArgs;
    std::string command;  // what makes the interface end the session
  } cases[] = {
      {"closed on command", {"--no-rarura"}, "~close\r"},
      {"its idle time-out", {"--no-rarura", "--conn-timeout", "1"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimProcess sim(SimArgs(c.simArgs));
    ASSERT_TRUE(sim.Ready());
    errors_.Clear();
    handled_.clear();
    Connect(CommType::TcpIp, sim.Port("telnet"));
    ASSERT_TRUE(ResponseShows("Login Administrator"));
    if (!c.command.empty()) {
      ASSERT_TRUE(manager_->WriteBytes(c.command.data(), c.command.size()));
    }
    // The message is shown by the window thread after the teardown.
    ASSERT_TRUE(PumpUntil([&] { return manager_->state().disconnected.load(); }));
    const std::string closed = FormatAddressMessage(messages::kSessionClosedBy.text, kAddress, {sim.Port("telnet")});
    // Fixes the exact wording, so a change to the message text is caught here as well.
    EXPECT_EQ(closed, "127.0.0.1 closed the session on Port " + std::to_string(sim.Port("telnet")));
    EXPECT_TRUE(PromptShows(closed));
    for (const auto& m : errors_.Errors()) EXPECT_EQ(m.text.find("Timeout"), std::string::npos) << m.text;
    // Posted also drains any requests left in the queue, so a set-up request from the teardown
    // would be found.
    EXPECT_FALSE(Posted(UM_CONNECTION_SETUP)) << "nothing to correct in the set-up";
    EXPECT_EQ(status_.Status(), closed);
    EXPECT_TRUE(link_->ClosedByPeer());
    const auto markers = traffic_.Markers();
    ASSERT_GE(markers.size(), 2u);
    // The closed-session marker comes just before the final "Disconnected" marker.
    EXPECT_EQ(markers[markers.size() - 2], closed);
    EXPECT_EQ(markers.back(), "Disconnected");
    EXPECT_TRUE(manager_->CanReconnect()) << "a made connection that dropped offers Reconnect";
  }
}

// A connected interface that says nothing: the status line says so, and
// gives the connection back when the interface speaks.
TEST_F(TelnetLinkTest, ASilentInterfaceGetsAStatusHintUntilItSpeaks) {
  testing::ScriptedPeer peer;
  // Shortened so the hint appears quickly when the peer stays silent after accepting.
  link_->SetNoAnswerHintDelay(200ms);
  Connect(CommType::TcpIp, peer.Port());
  ASSERT_TRUE(peer.Accept());
  // The status line shows the hint while the title keeps the connected text.
  ASSERT_TRUE(WaitFor([&] { return status_.Status() == messages::kNoAnswerYet.text; })) << status_.Status();
  EXPECT_EQ(status_.Title(), "Lintrova - " + Connected(peer.Port()));
  peer.Send("Ovalis\r\n");
  ASSERT_TRUE(ResponseShows("Ovalis"));
  EXPECT_EQ(status_.Status(), Connected(peer.Port()));
}

// Records each message with the status line of the moment it was shown.
class StatusAwareErrors final : public ErrorSink {
 public:
  explicit StatusAwareErrors(const testing::RecordingWindowStatus& status) : status_(status) {}
  void Report(const SystemError& error) override {
    std::lock_guard lock(mutex_);
    shown_.push_back({error.Message(), status_.Status()});
  }
  std::vector<std::pair<std::string, std::string>> Shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  const testing::RecordingWindowStatus& status_;
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> shown_;
};

TEST_F(TelnetLinkTest, ARaruraDeviceThatDiesGivesOneMessageAfterTheStatus) {
  // Held in a unique_ptr so the process can be killed and destroyed while the test is still
  // running.
  auto sim = std::make_unique<SimProcess>(SimArgs({"--rarura-interval", "20"}));
  ASSERT_TRUE(sim->Ready());
  StatusAwareErrors errors(status_);
  // A stack of its own, so that errors reach StatusAwareErrors instead of the fixture's errors_;
  // the fixture's stack stays unused here.
  ConnectionStack stack(
      {profile_, parameters_, traffic_, traffic_, status_, errors, passwords_, requests_, lastCommands_});
  ConnectionManager& manager = stack.manager();
  parameters_.telnetPort = sim->Port("rarura port 1");
  parameters_.raruraTelnetPort = sim->Port("rarura port 2");
  manager.Connect(static_cast<int>(CommType::RaruraTcpIp));
  ASSERT_TRUE(ResponseShows("Pwr1"));
  ASSERT_TRUE(WaitFor([&] { return traffic_.Joined(TrafficCall::Command).find("POWR1") != std::string::npos; }));
  ::kill(sim->Pid(), SIGKILL);
  sim.reset();
  // The window thread's loop, until the drop was handled and a while after.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  auto quietSince = std::chrono::steady_clock::now();
  // Handles requests until the drop was handled and no request has come for 500 ms, so a second
  // message arriving late is still seen; otherwise it stops after 5 seconds.
  while (std::chrono::steady_clock::now() < deadline) {
    if (auto r = requests_.WaitTake(20ms)) {
      manager.HandleRequest(*r);
      quietSince = std::chrono::steady_clock::now();
    } else if (manager.state().disconnected && std::chrono::steady_clock::now() - quietSince > 500ms) {
      break;
    }
  }
  const auto shown = errors.Shown();
  ASSERT_EQ(shown.size(), 1u) << "one message for one drop";
  // Any of the three end states is accepted; what matters is that the status was set before the
  // message box appeared.
  EXPECT_TRUE(shown[0].second == "Disconnected" || shown[0].second.rfind("Failed to connect", 0) == 0 ||
              shown[0].second.find("closed the session") != std::string::npos)
      << "the status comes first: " << shown[0].second;
  EXPECT_FALSE(manager.state().reader1Running);
  EXPECT_FALSE(manager.state().reader2Running);
  EXPECT_NE(traffic_.Joined(TrafficCall::Command).find("POWR1"), std::string::npos) << "the traffic stays";
}

// Disconnect is a normal end: what is still queued for a slow device
// reaches it before the connection ends.
TEST_F(TelnetLinkTest, DisconnectLetsASlowDeviceReceiveEverythingQueued) {
  testing::ScriptedPeer device(4096);
  Connect(CommType::TcpIp, device.Port());
  ASSERT_TRUE(device.Accept());
  std::string got;
  // The slow reader keeps the device behind the sender, so a large amount of data is still queued
  // when Disconnect is called.
  std::thread reader([&] { got = device.ReadSlowlyUntilClosed(1024, 2ms); });
  std::string sent;
  for (int i = 0; i < 200; ++i) {
    // Each chunk is 254 bytes: 253 copies of one letter followed by a carriage return. The letter
    // cycles through the alphabet, so chunk 27 is all 'B'. 200 chunks make 50800 bytes.
    std::string chunk(254, static_cast<char>('A' + i % 26));
    chunk.back() = '\r';
    // A failed write stops the loop early, so `sent` is shorter and the size check below fails.
    if (!manager_->WriteBytes(chunk.data(), chunk.size())) break;
    sent += chunk;
  }
  // Disconnect, not TearDown: the normal end is what should deliver the queued data before the
  // socket closes.
  manager_->Disconnect();
  EXPECT_TRUE(PumpUntil([&] { return !link_->FirstSocketValid(); }));
  reader.join();
  EXPECT_EQ(sent.size(), 200u * 254u);
  EXPECT_EQ(got.size(), sent.size());
  EXPECT_TRUE(got == sent) << "everything arrived, in order";
}

TEST_F(TelnetLinkTest, GarbageBeforeTheBannerIsShownAndTheLoginStillWorks) {
  SimProcess sim(SimArgs({"--no-rarura", "--garbage", "100000"}));
  ASSERT_TRUE(sim.Ready());
  Connect(CommType::TcpIp, sim.Port("telnet"));
  ASSERT_TRUE(ResponseShows("Login Administrator"));
  EXPECT_GE(Responses().size(), 100000u);
  // However much the sim sends at once, no single delivery to the response side is larger than the
  // reader's chunk size.
  for (const size_t size : traffic_.Sizes(TrafficCall::Response)) EXPECT_LE(size, SocketReader::kChunkSize);
  ASSERT_TRUE(manager_->WriteBytes("?\r", 2));
  EXPECT_TRUE(ResponseShows("Ver1.00 Ovalis-Sim"));
}

TEST_F(TelnetLinkTest, AHostNameIsResolved) {
  SimProcess sim(SimArgs({"--no-rarura"}));
  ASSERT_TRUE(sim.Ready());
  // A name instead of a numeric address, so the connect has to resolve it first.
  parameters_.address = "localhost";
  Connect(CommType::TcpIp, sim.Port("telnet"));
  EXPECT_TRUE(manager_->state().connectionMade) << status_.Status();
  EXPECT_TRUE(ResponseShows("Login Administrator"));
}

TEST_F(TelnetLinkTest, ConnectFailuresSayFailedToConnectAfterAtMostTheWait) {
  testing::SilentListener silent;
  const struct {
    const char* name;
    std::string address;
    int port;
    std::string reason;
    int error;
  } cases[] = {
      {"refused", kAddress, testing::RefusingPort(), "Connection refused", ECONNREFUSED},
      {"refused over IPv6", "::1", testing::RefusingPort(), "Connection refused", ECONNREFUSED},
      {"never answers", kAddress, silent.Port(), "Connection timed out", ETIMEDOUT},
      {"does not resolve", "no-such-device.invalid", 23, "the name does not resolve to an address", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    errors_.Clear();
    handled_.clear();
    parameters_.address = c.address;
    const auto start = std::chrono::steady_clock::now();
    Connect(CommType::TcpIp, c.port);
    // Measured around Connect alone, so the bound covers the whole failed attempt.
    const auto took = std::chrono::steady_clock::now() - start;
    // The connect wait is 1 second; the bound only catches a hang.
    EXPECT_LT(took, 20s);
    const std::string text = FormatAddressMessage(messages::kFailedToConnect.text, c.address);
    // The status line adds the port and the system's reason; the box keeps the text.
    const std::string status =
        FormatAddressMessage(messages::kFailedToConnectBecause.text, c.address, {c.port}) + c.reason;
    EXPECT_EQ(status_.Status(), status);
    EXPECT_EQ(status_.Title(), "Lintrova - " + status);
    ASSERT_EQ(errors_.Errors().size(), 1u);
    EXPECT_EQ(errors_.Errors()[0].text, text);
    EXPECT_EQ(errors_.Errors()[0].severity, ErrorSeverity::Warning);
    // The peer as the messages show it: an IPv6 address in brackets.
    const bool v6 = c.address.find(':') != std::string::npos;
    EXPECT_EQ(errors_.Errors()[0].path, (v6 ? "[" + c.address + "]" : c.address) + ":" + std::to_string(c.port));
    EXPECT_EQ(errors_.Errors()[0].what, "connect to");
    EXPECT_EQ(errors_.Errors()[0].error, c.error);
    EXPECT_TRUE(Posted(UM_CONNECTION_SETUP));
    // The failed address is cleared in parameters_, so the next case sets it again before
    // connecting.
    EXPECT_TRUE(parameters_.address.empty()) << "the address is emptied in memory";
    EXPECT_FALSE(manager_->state().connectionMade);
    EXPECT_TRUE(manager_->state().disconnected);
    EXPECT_FALSE(manager_->CanReconnect());
  }
}

TEST_F(TelnetLinkTest, AWriteAfterTheSocketClosedShowsTheDisconnectedPortMessage) {
  SimProcess sim(SimArgs({"--no-rarura"}));
  ASSERT_TRUE(sim.Ready());
  Connect(CommType::TcpIp, sim.Port("telnet"));
  ASSERT_TRUE(ResponseShows("Login Administrator"));
  // Closes the sockets directly without going through the manager, so the next write is the first
  // to notice.
  link_->Close();  // the sockets are gone, the flags still say connected
  EXPECT_FALSE(manager_->WriteBytes("?\r", 2));
  EXPECT_TRUE(PromptShows(FormatAddressMessage(messages::kDisconnectedPort.text, kAddress)));
}

}  // namespace
}  // namespace lintrova
