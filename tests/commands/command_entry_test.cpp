// Command entry against a real pseudo-terminal device: the escapes of
// command strings and their 254-byte chunks (each written before its echo),
// typed characters with CR to CR-LF, the last-line repeat, Last Commands,
// and the cases where nothing may be sent.
#include <gtest/gtest.h>

#include <algorithm>

#include "commands/command_entry.h"
#include "connections/messages.h"
#include "tests/support/connection_fixture.h"

namespace lintrova {
namespace {

using testing::TrafficCall;

class CommandEntryTest : public testing::ConnectionFixture {
 protected:
  void TypeText(const std::string& text) {
    for (char c : text) entry_.TypeChar(c);
  }

  CommandEntry& entry_ = stack_->entry();
};

// Command strings expand escapes before anything is written. %ZZ and %G1 each give one zero byte
// and %1G gives byte 1. A lone or trailing percent sign, one with fewer than two characters after
// it, and "% 41" stay as typed. In %%41 the first percent sign stays and the second still starts
// an escape. \n and \N give CR LF, \r and \R give CR, and an unknown or trailing backslash stays.
TEST_F(CommandEntryTest, CommandStringEscapesBecomeBytes) {
  struct Case {
    std::string text, bytes;
  } cases[] = {
      {"%0D%0A", "\r\n"},
      {"%41BC", "ABC"},
      {"%%41", "%A"},
      {"50%", "50%"},
      {"%4", "%4"},
      {"x%4", "x%4"},
      {"%ZZ", std::string(1, '\0')},
      {"%1G", "\x01"},
      {"%G1", std::string(1, '\0')},
      {"%ff%FF", "\xff\xff"},
      {"%2", "%2"},
      {"% 41", "% 41"},
      {"a\\nb", "a\r\nb"},
      {"\\R", "\r"},
      {"\\r\\N", "\r\r\n"},
      {"\\x", "\\x"},
      {"\\", "\\"},
      {"end\\", "end\\"},
      {"%25", "%"},
      {"plain text", "plain text"},
  };
  ConnectRs232();
  entry_.SetCrToCrLf(true);  // applies to typed characters only
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Cleared for each case so that every case's traffic is compared on its own.
    traffic_.Clear();
    ASSERT_TRUE(entry_.SendCommandString(c.text));
    // Receiving exactly the expected count and then finding nothing more available shows that no
    // byte, such as an added LF, follows the expansion.
    EXPECT_EQ(device1_->Receive(c.bytes.size()), c.bytes);
    EXPECT_EQ(device1_->ReceiveAvailable(), "");
    // The echo is one Command call holding the expanded bytes, not the escaped text.
    EXPECT_EQ(traffic_.Calls(), (std::vector<TrafficCall>{{TrafficCall::Command, c.bytes}}));
  }
}

// Each chunk is echoed before it is written, so that an answer that comes at
// once is never recorded before its command: at every echo the device holds
// no byte of that chunk yet.
TEST_F(CommandEntryTest, LongCommandStringsGoOutIn254ByteChunksEachEchoedBeforeItIsWritten) {
  ConnectRs232();
  std::string text;
  // 600 letters split as 254 + 254 + 92.
  for (int i = 0; i < 600; ++i) text += static_cast<char>('a' + i % 26);
  std::string received;
  size_t echoed = 0;
  // The hook drains the device before each echo. At the second echo, for example, the device may
  // hold at most the 254 bytes of the first chunk.
  traffic_.beforeEcho = [&](const std::string& chunk) {
    received += device1_->ReceiveAvailable();
    EXPECT_LE(received.size(), echoed) << "the device had bytes of a chunk not yet echoed";
    echoed += chunk.size();
  };
  ASSERT_TRUE(entry_.SendCommandString(text));
  EXPECT_EQ(traffic_.Sizes(TrafficCall::Command), (std::vector<size_t>{254, 254, 92}));
  // Receive waits only for what the hook has not already drained.
  received += device1_->Receive(text.size() - received.size());
  EXPECT_EQ(received, text);
  EXPECT_EQ(traffic_.Joined(TrafficCall::Command), text);

  // Escapes count after expansion: 300 "%41" give 300 bytes, 254 + 46.
  traffic_.Clear();
  received.clear();
  echoed = 0;
  std::string escaped;
  for (int i = 0; i < 300; ++i) escaped += "%41";
  ASSERT_TRUE(entry_.SendCommandString(escaped));
  EXPECT_EQ(traffic_.Sizes(TrafficCall::Command), (std::vector<size_t>{254, 46}));
  received += device1_->Receive(300 - received.size());
  EXPECT_EQ(received, std::string(300, 'A'));
}

// A send is refused in three cases: before any connection, for empty text while connected, and
// after a disconnect. The expected markers show that empty text leaves no marker, and that a
// marker shows the text without its trailing \r escape.
TEST_F(CommandEntryTest, NothingIsSentWhileDisconnectedOrForEmptyText) {
  EXPECT_FALSE(entry_.SendCommandString("PWR?\\r"));
  ConnectRs232();
  EXPECT_FALSE(entry_.SendCommandString(""));
  manager_->Disconnect();
  // Runs the queued disconnect handling so that the Disconnected marker is recorded before the
  // third attempt.
  PumpPending();
  EXPECT_FALSE(entry_.SendCommandString("PWR?\\r"));
  EXPECT_TRUE(traffic_.Calls().empty());
  EXPECT_EQ(traffic_.Markers(),
            (std::vector<std::string>{"not sent (no connection): PWR?", "Connected to COM5 @9600-N-8-1", "Disconnected",
                                      "not sent (no connection): PWR?"}));
}

TEST_F(CommandEntryTest, TypedCharactersGoOutAtOnceAndUpArrowRepeatsTheLine) {
  ConnectRs232();
  entry_.SetCrToCrLf(true);
  entry_.TypeChar('a');
  EXPECT_EQ(device1_->Receive(1), "a");  // a terminal: sent as typed
  TypeText("b\r");
  EXPECT_EQ(device1_->Receive(3), "b\r\n");
  // The stored line holds the widened line end, so a repeat sends CR LF again.
  EXPECT_EQ(entry_.LastLine(), "ab\r\n");
  EXPECT_EQ(traffic_.Calls(),
            (std::vector<TrafficCall>{
                {TrafficCall::TypedChar, "a"}, {TrafficCall::TypedChar, "b"}, {TrafficCall::TypedChar, "\r"}}));
  traffic_.Clear();
  // The repeat comes as a queued request and only runs when pumped. It goes out as one Command,
  // not as typed characters.
  requests_.Post(UM_RESEND_LAST_LINE);
  PumpPending();
  EXPECT_EQ(device1_->Receive(4), "ab\r\n");
  EXPECT_EQ(traffic_.Calls(), (std::vector<TrafficCall>{{TrafficCall::Command, "ab\r\n"}}));

  // The next line's first character replaces the repeated line.
  entry_.TypeChar('c');
  EXPECT_EQ(entry_.LastLine(), "c");
}

TEST_F(CommandEntryTest, WithoutTheOptionACarriageReturnIsOneByte) {
  ConnectRs232();
  TypeText("x\r");
  EXPECT_EQ(device1_->Receive(2), "x\r");
  EXPECT_EQ(device1_->ReceiveAvailable(), "");
  EXPECT_EQ(entry_.LastLine(), "x\r");
}

// With two ports the typed letters reach the first device and the widened line end the second, and
// none of the line end is left on the first.
TEST_F(CommandEntryTest, InRaruraTheWidenedCarriageReturnLeavesOnTheSecondPort) {
  ConnectRs232(2);
  entry_.SetCrToCrLf(true);
  TypeText("ab\r");
  EXPECT_EQ(device1_->Receive(2), "ab");
  EXPECT_EQ(device2_->Receive(2), "\r\n");
  EXPECT_EQ(device1_->ReceiveAvailable(), "");
}

// While the scriptRunning flag is set, a key gives exactly one error, is not echoed and writes
// nothing.
TEST_F(CommandEntryTest, TypingWhileAScriptRunsIsRefused) {
  ConnectRs232();
  manager_->state().scriptRunning = true;
  entry_.TypeChar('a');
  ASSERT_EQ(errors_.Errors().size(), 1u);
  EXPECT_EQ(errors_.Errors()[0].text, messages::kScriptRunning.text);
  EXPECT_TRUE(traffic_.Calls().empty());
  EXPECT_EQ(device1_->ReceiveAvailable(), "");
}

TEST_F(CommandEntryTest, TypedCharactersAreEchoedEvenWithoutAConnectionAndTheLineMarkedNotSent) {
  // Without a connection each character is still echoed, and the line is reported with a
  // TypedLineNotSent call whose reason is "no connection".
  TypeText("a\r");
  EXPECT_EQ(traffic_.Joined(TrafficCall::TypedChar), "a\r");
  const auto calls = traffic_.Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), TrafficCall{TrafficCall::TypedLineNotSent, "no connection"}),
            calls.end());
}

// Stands in for the view's scrolling switch. It starts off and only records TurnOn.
class FakeAutoScroll : public AutoScrollSwitch {
 public:
  bool IsOn() const override { return on; }
  void TurnOn() override { on = true; }
  bool on = false;
};

// The first tab finds auto-scroll off, so it only turns it on and sends nothing. The second, with
// auto-scroll already on, goes out as a byte.
TEST_F(CommandEntryTest, TabTurnsAutoScrollBackOnInsteadOfBeingSent) {
  ConnectRs232();
  FakeAutoScroll scroll;
  entry_.SetAutoScroll(&scroll);
  entry_.TypeChar('\t');
  EXPECT_TRUE(scroll.on);
  EXPECT_TRUE(traffic_.Calls().empty());
  entry_.TypeChar('\t');
  EXPECT_EQ(device1_->Receive(1), "\t");
}

TEST_F(CommandEntryTest, LastCommandsKeepsTheTenNewestAndSendsThemAsStored) {
  // Eleven adds keep ten, so cmd1 is the one dropped.
  for (int i = 1; i <= 11; ++i) lastCommands_.Add("cmd" + std::to_string(i) + "\r");
  const auto items = lastCommands_.NewestFirst();
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items.front(), "cmd11\r");
  EXPECT_EQ(items.back(), "cmd2\r");
  // Item counts from 1 at the newest entry, so Item(11) is past the ten kept.
  EXPECT_EQ(lastCommands_.Item(1), "cmd11\r");
  EXPECT_EQ(lastCommands_.Item(11), std::nullopt);

  ConnectRs232();
  lastCommands_.Add("%41\\r");
  ASSERT_TRUE(entry_.SendLastCommand(1));
  EXPECT_EQ(device1_->Receive(5), "%41\\r");  // no escape is interpreted
  EXPECT_EQ(traffic_.Calls(), (std::vector<TrafficCall>{{TrafficCall::Command, "%41\\r"}}));
  // Twelve entries were added in all, but only ten are kept, so index 12 is refused.
  EXPECT_FALSE(entry_.SendLastCommand(12));
}

}  // namespace
}  // namespace lintrova
