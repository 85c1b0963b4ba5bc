// Shortcut keys and hex strings: their rules as tables (codes, key names,
// labels, restricted characters, limits, the recent list), and the keys and
// the Send Hex Strings logic sending to a real pseudo-terminal device.
#include <gtest/gtest.h>

#include "commands/command_aid_messages.h"
#include "commands/console_keys.h"
#include "commands/hex_strings.h"
#include "commands/shortcut_keys.h"
#include "platform/error_prompt.h"
#include "settings/settings_table.h"
#include "tests/support/connection_fixture.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

namespace s = settings;

// The codes follow 2n-1 for Ctrl+Fn (Ctrl+F3 gives 5) and 19+2n for Shift+Fn (Shift+F7 gives 33).
// Codes 1 to 19 are Ctrl keys and 21 to 39 Shift keys.
TEST(ShortcutKeyRules, CodesAndNamesOfTheTwentyKeys) {
  struct Case {
    ShortcutKeyId key;
    int code;
    const char* name;
  } cases[] = {
      {{ShortcutBar::Ctrl, 1}, 1, "Ctrl+F1"},    {{ShortcutBar::Ctrl, 3}, 5, "Ctrl+F3"},
      {{ShortcutBar::Ctrl, 10}, 19, "Ctrl+F10"}, {{ShortcutBar::Shift, 1}, 21, "Shift+F1"},
      {{ShortcutBar::Shift, 7}, 33, "Shift+F7"}, {{ShortcutBar::Shift, 10}, 39, "Shift+F10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShortcutCode(c.key), c.code);
    EXPECT_EQ(ShortcutKeyName(c.key), c.name);
    // Each code maps back to the same bar and key number.
    const auto back = ShortcutKeyFromCode(c.code);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bar, c.key.bar);
    EXPECT_EQ(back->n, c.key.n);
  }
  // Even numbers, 20 and 40, and values outside 1 to 39 are no key's code.
  for (int notAKey : {0, 2, 20, 40, -1, 41, 1000}) EXPECT_FALSE(ShortcutKeyFromCode(notAKey)) << notAKey;
}

// Parsing ignores case and takes + or - between the modifier and the key. Only F1 to F10 written
// without a leading zero are accepted, with nothing before or after. shift-f10, for example, gives
// 39.
TEST(ShortcutKeyRules, KeyNamesOnTheCommandLine) {
  struct Case {
    const char* name;
    std::optional<int> code;
  } cases[] = {
      {"ctrl+f1", 1},   {"Shift+F7", 33}, {"CTRL+F10", 19}, {"shift-f10", 39}, {"Ctrl-F9", 17},
      {"ctrl+f11", {}}, {"ctrl+f0", {}},  {"alt+f1", {}},   {"ctrl+1", {}},    {"ctrlf1", {}},
      {"", {}},         {"shift+f", {}},  {"ctrl+f1 ", {}}, {"ctrl+f01", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseShortcutKeyName(c.name), c.code) << c.name;
}

// Labels take letters, digits, spaces and +, and may be empty. A hyphen, colon, underscore, tab or
// percent sign is refused.
TEST(ShortcutKeyRules, LabelsAndRestrictedCharacters) {
  for (const char* valid : {"Ctrl+F1", "PWR ON", "", "abc123 +"}) EXPECT_TRUE(IsValidShortcutLabel(valid)) << valid;
  for (const char* invalid : {"PWR-ON", "a:b", "x_y", "tab\t", "%0D"})
    EXPECT_FALSE(IsValidShortcutLabel(invalid)) << invalid;

  struct Case {
    const char* text;
    const char* stored;
    bool replaced;
  } cases[] = {
      {"PWR%0D", "PWR%0D", false},
      {"a&b", "a%26b", true},
      {"a:b", "a%3Ab", true},
      {"it's", "it%27s", true},
      {"say \"hi\"", "say %22hi%22", true},
      {"x;y", "x%3By", true},
      {"c:\\r", "c%3A%5Cr", true},
      {"&:'\";\\", "%26%3A%27%22%3B%5C", true},
  };
  for (const Case& c : cases) {
    bool replaced = false;
    EXPECT_EQ(ReplaceRestrictedCharacters(c.text, &replaced), c.stored) << c.text;
    EXPECT_EQ(replaced, c.replaced) << c.text;
  }
}

TEST(ShortcutKeyRules, StoredKeysLoadCutToTheFieldLimitsAndStoreClean) {
  testing::TempDir dir;
  ProfileStore profile(dir.path() / "Lintrova.conf");
  // Profile indexes count from 1 while the arrays count from 0, so index 2 is ctrl[1] and index 3
  // is shift[2].
  PutSetting(profile, s::SkCtrlF, std::string(300, 'c'), 2);
  PutSetting(profile, s::SkShiftFLbl, "ElevenChars", 3);
  ShortcutKeySet keys = LoadShortcutKeys(profile);
  // Ctrl+F1 has nothing stored, so it gets its default label.
  EXPECT_EQ(keys.ctrl[0].label, "Ctrl+F1");  // the default label
  // The 300-character command is cut to 255, and the eleven-character label is cut to ten.
  EXPECT_EQ(keys.ctrl[1].command.size(), 255u);
  EXPECT_EQ(keys.shift[2].label, "ElevenChar");

  keys.shift[6] = {"Projector", "PWR:ON%0D"};
  // Storing writes shift[6] at index 7 with its colon escaped. It returns true for this set, which
  // held a colon, and false for keys just loaded back, which hold none.
  EXPECT_TRUE(StoreShortcutKeys(profile, keys));
  EXPECT_EQ(GetSetting(profile, s::SkShiftF, 7), "PWR%3AON%0D");
  EXPECT_EQ(GetSetting(profile, s::SkShiftFLbl, 7), "Projector");
  EXPECT_FALSE(StoreShortcutKeys(profile, LoadShortcutKeys(profile)));
  // With the command written in its stored form, the loaded set equals the one kept here.
  keys.shift[6].command = "PWR%3AON%0D";
  EXPECT_EQ(LoadShortcutKeys(profile), keys);
}

// In the bracketed forms the second number carries the modifier: 2 Shift, 5 Ctrl, 6 both. rxvt
// marks Ctrl with ^ and Shift with $. \x1b[18;2~ is F7 with Shift, so it gives 19+14 = 33. Any
// sequence that is not a Ctrl or Shift F-key, including cut-short ones and an oversized number,
// passes to the typed side unchanged.
TEST(ShortcutKeyRules, ConsoleFunctionKeySequences) {
  struct Case {
    std::string input;
    std::string typed;
    std::vector<int> codes;
  } cases[] = {
      {"\x1b[1;5P", "", {1}},                                        // xterm Ctrl+F1
      {"\x1b[1;2S", "", {27}},                                       // xterm Shift+F4
      {"\x1b[18;2~", "", {33}},                                      // xterm Shift+F7
      {"\x1b[15;5~", "", {9}},                                       // Ctrl+F5
      {"\x1b[21;6~", "", {19, 39}},                                  // Ctrl+Shift+F10 gives both
      {"\x1b[20;6~", "", {37}},                                      // Ctrl+Shift+F9: Shift wins
      {"\x1bO5Q", "", {3}},                                          // Ctrl+F2, SS3 form
      {"\x1b[11^", "", {1}},                                         // rxvt Ctrl+F1
      {"\x1b[31$", "", {33}},                                        // rxvt Shift+F7
      {"a\x1b[1;5Pb", "ab", {1}},   {"\x1b[1;3P", "\x1b[1;3P", {}},  // Alt+F1 is typed as it came
      {"\x1b[15~", "\x1b[15~", {}},                                  // plain F5
      {"\x1b[A", "\x1b[A", {}},                                      // an arrow key
      {"\x1b[1;5", "\x1b[1;5", {}},                                  // cut short: typed at once
      {"\x1b", "\x1b", {}},         {"\x1b[99999999999;5~", "\x1b[99999999999;5~", {}},
  };
  for (const Case& c : cases) {
    std::string typed;
    std::vector<int> codes;
    // Input is split between two callbacks, one for typed characters and one for shortcut codes.
    // Text around a sequence keeps its order, so "a…b" gives "ab".
    DecodeConsoleKeys(
        c.input.data(), c.input.size(), [&](char ch) { typed += ch; }, [&](int code) { codes.push_back(code); });
    EXPECT_EQ(typed, c.typed) << ::testing::PrintToString(c.input);
    EXPECT_EQ(codes, c.codes) << ::testing::PrintToString(c.input);
  }
}

class ShortcutSendTest : public testing::ConnectionFixture {
 protected:
  // hex_ works on the fixture's profile, its command entry and the manager's connection state, so
  // a send goes through the same entry the connection uses.
  ShortcutSendTest() : hex_(profile_, entry_, manager_->state()) {}
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const SystemError& m : errors_.Errors()) texts.push_back(m.text);
    return texts;
  }

  // What the Send Hex Strings window does with the model's answers: shows
  // the notes and refusals.
  void OpenHex() {
    if (const auto note = hex_.Open()) errors_.Report(*note);
  }
  bool AcceptHexEdit(const std::string& text) {
    // An empty result means the edit is accepted; otherwise it holds the refusal to show.
    const auto refusal = hex_.AcceptEdit(text);
    if (refusal) errors_.Report(*refusal);
    return !refusal;
  }
  bool SendHex(const std::string& text) {
    // Warnings are shown whatever the outcome, and a failure shows its error. Only a success
    // holding true counts as sent.
    const auto sent = hex_.Send(text);
    for (const SystemError& warning : sent.warnings) errors_.Report(warning);
    if (!sent) errors_.Report(sent.error());
    return sent && *sent;
  }

  CommandEntry& entry_ = stack_->entry();
  ShortcutKeySender& keys_ = stack_->keys();
  HexStrings hex_;
};

TEST_F(ShortcutSendTest, PressedKeysSendTheirStoredCommands) {
  // Index 1 of the Ctrl setting is code 1, and index 7 of the Shift setting is Shift+F7, code 33.
  PutSetting(profile_, s::SkCtrlF, "PWR%0D", 1);
  PutSetting(profile_, s::SkShiftF, "INPUT 2\\r", 7);
  // Not connected: nothing happens, nothing is said.
  requests_.Post(WM_HOTKEY, 1);
  PumpPending();
  EXPECT_TRUE(errors_.Errors().empty());

  ConnectRs232();
  requests_.Post(WM_HOTKEY, 1);
  requests_.Post(WM_HOTKEY, ShortcutCode({ShortcutBar::Shift, 7}));
  PumpPending();
  EXPECT_EQ(device1_->Receive(4), "PWR\r");
  // The stored \r escape is expanded as it would be in a command string.
  EXPECT_EQ(device1_->Receive(8), "INPUT 2\r");
  EXPECT_EQ(traffic_.Joined(testing::TrafficCall::Command), "PWR\rINPUT 2\r");

  // An empty key sends nothing; a number that is no key's code says so.
  EXPECT_FALSE(keys_.Press(3));
  EXPECT_FALSE(keys_.Press(20));
  EXPECT_EQ(Shown(), std::vector<std::string>{"No such shortkey"});
  EXPECT_EQ(device1_->ReceiveAvailable(), "");

  // While a script runs, a pressed key is refused with the script message and writes nothing.
  manager_->state().scriptRunning = true;
  EXPECT_FALSE(keys_.Press(1));
  EXPECT_EQ(Shown().back(), messages::kScriptRunning.text);
  manager_->state().scriptRunning = false;
  EXPECT_EQ(device1_->ReceiveAvailable(), "");
}

// The recent list holds five entries, newest first. A repeated string moves to the top instead of
// being added twice, and a sixth distinct string drops the oldest. A send that fails for lack of a
// connection leaves the list untouched.
TEST_F(ShortcutSendTest, HexStringSendWritesTheBytesAndKeepsTheRecentList) {
  OpenHex();
  EXPECT_TRUE(hex_.List().Entries().empty());
  EXPECT_FALSE(SendHex("%02PWR%03"));  // not connected: nothing at all
  EXPECT_TRUE(hex_.List().Entries().empty());

  ConnectRs232();
  ASSERT_TRUE(SendHex("%02PWR%03"));
  EXPECT_EQ(device1_->Receive(5), std::string("\x02PWR\x03"));
  EXPECT_EQ(hex_.List().Entries(), std::vector<std::string>{"%02PWR%03"});

  for (const char* text : {"A", "B", "C", "D"}) ASSERT_TRUE(SendHex(text));
  EXPECT_EQ(hex_.List().Entries(), (std::vector<std::string>{"D", "C", "B", "A", "%02PWR%03"}));
  ASSERT_TRUE(SendHex("B"));  // the third entry again moves to the top
  EXPECT_EQ(hex_.List().Entries(), (std::vector<std::string>{"B", "D", "C", "A", "%02PWR%03"}));
  ASSERT_TRUE(SendHex("E"));  // a sixth distinct string pushes the oldest out
  EXPECT_EQ(hex_.List().Entries(), (std::vector<std::string>{"E", "B", "D", "C", "A"}));
  // The device received the six one-letter sends in the order they were made.
  EXPECT_EQ(device1_->Receive(6), "ABCDBE");

  // a:b leaving the field becomes a%3Ab; the next Send tells it once.
  EXPECT_EQ(hex_.LeaveField("a:b"), "a%3Ab");
  EXPECT_TRUE(errors_.Errors().empty());
  ASSERT_TRUE(SendHex("a%3Ab"));
  ASSERT_TRUE(SendHex("x"));
  EXPECT_EQ(Shown(), std::vector<std::string>{std::string(messages::kHexRestricted.text)});
  EXPECT_EQ(device1_->Receive(4), "a:bx");

  // Empty text is not added and says the hex number is incomplete.
  EXPECT_FALSE(SendHex(""));
  EXPECT_EQ(Shown().back(), messages::kIncompleteHexNumber.text);

  // Closing writes the list with 1 as the newest. After a%3Ab and x were sent, the list is x,
  // a%3Ab, E, B, D, so index 5 holds D.
  hex_.Close();
  EXPECT_EQ(GetSetting(profile_, s::HexString, 1), "x");
  EXPECT_EQ(GetSetting(profile_, s::HexString, 5), "D");
}

// Opening reads the stored strings, skipping the empty index 3. It escapes "PWR;ON" and writes it
// back, and cuts the 300-character string to 255. The restricted note is shown once and the first
// entry becomes the initial text.
TEST_F(ShortcutSendTest, HexStringsOpenCleanStoredValuesAndRefuseTheTooLong) {
  PutSetting(profile_, s::HexString, "first", 1);
  PutSetting(profile_, s::HexString, "PWR;ON", 2);
  PutSetting(profile_, s::HexString, std::string(300, 'x'), 4);
  OpenHex();
  EXPECT_EQ(hex_.List().Entries(), (std::vector<std::string>{"first", "PWR%3BON", std::string(255, 'x')}));
  EXPECT_EQ(GetSetting(profile_, s::HexString, 2), "PWR%3BON");  // written back
  EXPECT_EQ(Shown(), std::vector<std::string>{std::string(messages::kHexRestricted.text)});
  EXPECT_EQ(hex_.InitialText(), "first");

  // 255 characters is the longest edit accepted; 256 is refused with the too-long message.
  EXPECT_TRUE(AcceptHexEdit(std::string(255, 'a')));
  EXPECT_FALSE(AcceptHexEdit(std::string(256, 'a')));
  EXPECT_EQ(Shown().back(), messages::kCommandTooLong.text);
}

}  // namespace
}  // namespace lintrova
