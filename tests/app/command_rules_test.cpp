// The window's command table and its enabling and check rules.
#include "app/command_rules.h"

#include <gtest/gtest.h>

#include <set>

#include "app/window_commands.h"
#include "settings/window_texts.h"

namespace lintrova {
namespace {

// Every command needs its own id, and every non-empty accelerator its own key. insert().second is
// false on a repeat, and the streamed value names the duplicate.
TEST(WindowCommands, NumbersAndAcceleratorsAreUnique) {
  std::set<int> ids;
  std::set<std::string_view> accelerators;
  for (const CommandInfo& c : AllCommands()) {
    EXPECT_TRUE(ids.insert(c.id).second) << c.id;
    // Commands without an accelerator are skipped, so any number of them may share the empty one.
    if (!c.accelerator.empty()) {
      EXPECT_TRUE(accelerators.insert(c.accelerator).second) << c.accelerator;
    }
  }
}

TEST(WindowCommands, MakerSetAddsItsCommands) {
  // Searches every group of a menu bar, across all its menus, for the id.
  auto contains = [](const std::vector<CommandGroup>& menus, int id) {
    for (const auto& menu : menus)
      for (int c : menu.commands)
        if (c == id) return true;
    return false;
  };
  // Each of these commands appears only in the menu bar built with the maker set, and in no menu
  // of the one built without it.
  for (int id : {cmd::kImportExport, cmd::kStringFilters, cmd::kLoopGenerator}) {
    EXPECT_FALSE(contains(MenuBar(false), id)) << id;
    EXPECT_TRUE(contains(MenuBar(true), id)) << id;
  }
  // With the maker set, the main tool bar ends with RTS low. Without it, RTS low is absent
  // altogether.
  const auto& main = MainToolBar(true).commands;
  EXPECT_EQ(main.back(), cmd::kRtsLow);
  const auto& plain = MainToolBar(false).commands;
  EXPECT_EQ(std::count(plain.begin(), plain.end(), cmd::kRtsLow), 0);
  EXPECT_EQ(FindCommand(cmd::kLoopGenerator)->accelerator, "Alt+B");
}

// The texts a user reads say what they mean: no run-together words, and the
// String Filters note points to the menu that really holds the ASCII chart.
TEST(WindowCommands, TextsNameTheRightPlaces) {
  EXPECT_EQ(FindCommand(cmd::kOpenLastText)->text, "Open last saved text file");
  EXPECT_EQ(FindCommand(cmd::kOpenLastHtml)->text, "Open last saved HTML file");
  // The search is for the exact run of text, including its newline and two tabs, that names the
  // Commands menu.
  const std::string_view hint = messages::kStringFiltersHint.text;
  EXPECT_NE(hint.find("ASCII chart\n\t\t  within Commands menu"), std::string_view::npos) << hint;
  // Exactly the menu titled Comman&ds must hold the ASCII chart. Any other menu holding it, or
  // that menu lacking it, fails.
  for (const auto& menu : MenuBar(true)) {
    const bool holdsChart = std::count(menu.commands.begin(), menu.commands.end(), cmd::kAsciiChart) > 0;
    EXPECT_EQ(holdsChart, menu.title == "Comman&ds") << menu.title;
  }
}

// Each case applies one setter to a default WindowState and compares IsCommandEnabled with the
// expected result; `what` names the failing case.
TEST(CommandRules, EnablingFollowsTheState) {
  struct Case {
    const char* what;
    int id;
    std::function<void(WindowState&)> set;
    bool enabled;
  };
  const Case cases[] = {
      {"connect", cmd::kConnect, [](WindowState&) {}, true},
      {"connect during a script", cmd::kConnect, [](WindowState& s) { s.scriptRunning = true; }, false},
      {"disconnect unconnected", cmd::kDisconnect, [](WindowState&) {}, false},
      {"disconnect connected", cmd::kDisconnect, [](WindowState& s) { s.connected = true; }, true},
      {"disconnect during a script", cmd::kDisconnect, [](WindowState& s) { s.connected = s.scriptRunning = true; },
       false},
      {"clear all", cmd::kClearAll, [](WindowState&) {}, true},
      {"clear all while paused", cmd::kClearAll, [](WindowState& s) { s.scriptPaused = true; }, false},
      {"copy without selection", cmd::kCopy, [](WindowState&) {}, false},
      {"copy with selection", cmd::kCopy, [](WindowState& s) { s.anySelection = true; }, true},
      {"paste with text", cmd::kPaste, [](WindowState& s) { s.clipboardHasText = true; }, true},
      {"paste without text", cmd::kPaste, [](WindowState&) {}, false},
      {"hex in vertical", cmd::kHexadecimal, [](WindowState&) {}, true},
      {"hex in 4 views", cmd::kHexadecimal, [](WindowState& s) { s.splitType = 3; }, false},
      {"hex view in 4 views", cmd::kHexView, [](WindowState& s) { s.splitType = 3; }, false},
      {"hex during a script", cmd::kHexadecimal, [](WindowState& s) { s.scriptRunning = true; }, false},
      {"line break, all normal", cmd::kLineBreakInHex, [](WindowState&) {}, false},
      {"line break in 4 views", cmd::kLineBreakInHex, [](WindowState& s) { s.splitType = 3; }, true},
      {"line break, low mapped", cmd::kLineBreakInHex, [](WindowState& s) { s.lowCharMap = 2; }, true},
      {"options", cmd::kOptions, [](WindowState&) {}, true},
      {"options in 4 views", cmd::kOptions, [](WindowState& s) { s.splitType = 3; }, false},
      {"options in 4 views, maker", cmd::kOptions,
       [](WindowState& s) {
         // Split type 3 alone disables Options, as the case before shows; the maker set lifts
         // that.
         s.splitType = 3;
         s.maker = true;
       },
       true},
      {"options during a script", cmd::kOptions,
       [](WindowState& s) {
         // A running script outweighs the maker set, so Options stays disabled.
         s.scriptRunning = true;
         s.maker = true;
       },
       false},
      {"string filters, standard set", cmd::kStringFilters, [](WindowState&) {}, false},
      {"string filters, maker set", cmd::kStringFilters, [](WindowState& s) { s.maker = true; }, true},
      {"later feature not attached", cmd::kSendScriptFile, [](WindowState&) {}, false},
      {"later feature attached", cmd::kSendScriptFile,
       [](WindowState& s) { s.featureAttached = [](int id) { return id == cmd::kSendScriptFile; }; }, true},
      {"last commands empty", cmd::kLastCommand1 + 3, [](WindowState&) {}, false},
      {"last commands", cmd::kLastCommand1 + 9, [](WindowState& s) { s.lastCommandCount = 1; }, true},
      {"RTS low needs hardware handshake", cmd::kRtsLow,
       [](WindowState& s) {
         // The maker set, a connection and every feature attached are not enough: handshakeIndex
         // keeps its default, so RTS low stays disabled.
         s.maker = s.connected = true;
         s.featureAttached = [](int) { return true; };
       },
       false},
      {"RTS low", cmd::kRtsLow,
       [](WindowState& s) {
         s.maker = s.connected = true;
         // Index 1 is the only difference from the case above, and it enables RTS low.
         s.handshakeIndex = 1;
         s.featureAttached = [](int) { return true; };
       },
       true},
      {"break indicator, normal", cmd::kBreakOn, [](WindowState& s) { s.lineBreakCharMap = true; }, false},
      {"break indicator, hex", cmd::kBreakOn,
       [](WindowState& s) {
         // All three char maps at 1 put every class in hexadecimal, which CheckMarks also relies
         // on. Only with that does the break indicator with a line-break map enable.
         s.lowCharMap = s.stdCharMap = s.highCharMap = 1;
         s.lineBreakCharMap = true;
       },
       true},
      {"unknown command", 4711, [](WindowState&) {}, false},
      // Send Break, DTR and RTS: only while a serial port is open.
      {"break on telnet", cmd::kSendBreak,
       [](WindowState& s) {
         // Connected with every feature attached but no serial port open, so Send Break stays
         // disabled.
         s.connected = true;
         s.featureAttached = [](int) { return true; };
       },
       false},
      {"break on a serial port", cmd::kSendBreak,
       [](WindowState& s) {
         // The same state with serialOpen set enables it.
         s.connected = s.serialOpen = true;
         s.featureAttached = [](int) { return true; };
       },
       true},
      {"DTR on a serial port", cmd::kDtr,
       [](WindowState& s) {
         // DTR needs the open serial port and the feature, but no connection.
         s.serialOpen = true;
         s.featureAttached = [](int) { return true; };
       },
       true},
      {"RTS without a serial port", cmd::kRts, [](WindowState& s) { s.featureAttached = [](int) { return true; }; },
       false},
  };
  // A fresh state for each case keeps one case's settings from leaking into the next.
  for (const Case& c : cases) {
    WindowState state;
    c.set(state);
    EXPECT_EQ(IsCommandEnabled(c.id, state), c.enabled) << c.what;
  }
}

TEST(CommandRules, CheckMarks) {
  // For each split type from 0 to 3, only the matching layout is checked: 0 vertical, 1
  // horizontal, 2 no split, 3 four views.
  for (int split = 0; split < 4; ++split) {
    WindowState s;
    s.splitType = split;
    const int layouts[] = {cmd::kVertical, cmd::kHorizontal, cmd::kNoSplit, cmd::kFourViews};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(IsCommandChecked(layouts[i], s), i == split);
  }
  WindowState s;
  EXPECT_FALSE(IsCommandChecked(cmd::kHexadecimal, s));
  // Hexadecimal is checked only once all three char classes are hexadecimal.
  s.lowCharMap = s.stdCharMap = s.highCharMap = 1;
  EXPECT_TRUE(IsCommandChecked(cmd::kHexadecimal, s)) << "all classes hexadecimal";
  // DTR and RTS show the level asked for, only while a serial port is open.
  WindowState lines;
  // A raised DTR shows no tick until a serial port is open. RTS stays unticked because only DTR
  // was raised.
  lines.dtrRaised = true;
  EXPECT_FALSE(IsCommandChecked(cmd::kDtr, lines));
  lines.serialOpen = true;
  EXPECT_TRUE(IsCommandChecked(cmd::kDtr, lines));
  EXPECT_FALSE(IsCommandChecked(cmd::kRts, lines));
  // Reuses s with its char maps already hexadecimal. Each of these two flags shows directly as a
  // tick.
  s.alwaysOnTop = s.timeStamp = true;
  EXPECT_TRUE(IsCommandChecked(cmd::kAlwaysOnTop, s));
  EXPECT_TRUE(IsCommandChecked(cmd::kTimeStamp, s));
}

// Play, Pause, Single step and Stop: enabled and ticked by the run's state
// (idle, running, paused, stepping).
TEST(CommandRules, ScriptCommands) {
  // One row per run state: the three flags that define it, then the expected enabling of Send
  // script file, Pause, Single step and Stop, then the ticks of Play, Pause, Single step and Stop.
  struct Row {
    const char* state;
    bool running, paused, stepping;
    bool sendEnabled, pauseEnabled, stepEnabled, stopEnabled;
    bool playTicked, pauseTicked, stepTicked, stopTicked;
  };
  // Read across: Play is ticked only while running unpaused, Pause while paused or stepping,
  // Single step only while stepping, and Stop only when idle.
  const Row rows[] = {
      {"idle", false, false, false, true, false, false, false, false, false, false, true},
      {"running", true, false, false, false, true, false, true, true, false, false, false},
      {"paused", true, true, false, false, true, true, true, false, true, false, false},
      {"stepping", true, true, true, false, true, true, true, false, true, true, false},
  };
  for (const Row& r : rows) {
    WindowState s;
    // Every feature is attached so that only the run state decides. Play must be enabled in all
    // four states, and Clear All is disabled exactly while paused.
    s.featureAttached = [](int) { return true; };
    s.scriptRunning = r.running;
    s.scriptPaused = r.paused;
    s.scriptStepping = r.stepping;
    EXPECT_TRUE(IsCommandEnabled(cmd::kPlay, s)) << r.state;
    EXPECT_EQ(IsCommandEnabled(cmd::kSendScriptFile, s), r.sendEnabled) << r.state;
    EXPECT_EQ(IsCommandEnabled(cmd::kPause, s), r.pauseEnabled) << r.state;
    EXPECT_EQ(IsCommandEnabled(cmd::kSingleStep, s), r.stepEnabled) << r.state;
    EXPECT_EQ(IsCommandEnabled(cmd::kStopScript, s), r.stopEnabled) << r.state;
    EXPECT_EQ(IsCommandChecked(cmd::kPlay, s), r.playTicked) << r.state;
    EXPECT_EQ(IsCommandChecked(cmd::kPause, s), r.pauseTicked) << r.state;
    EXPECT_EQ(IsCommandChecked(cmd::kSingleStep, s), r.stepTicked) << r.state;
    EXPECT_EQ(IsCommandChecked(cmd::kStopScript, s), r.stopTicked) << r.state;
    EXPECT_EQ(IsCommandEnabled(cmd::kClearAll, s), !r.paused) << r.state;
  }
}

// In split type 3, the reasons for Options and Hexadecimal mention 4 Views. Once a script runs as
// well, the Options reason mentions the script.
TEST(CommandRules, DisabledViewCommandsSayWhy) {
  WindowState s;
  s.splitType = 3;
  for (int id : {cmd::kOptions, cmd::kHexadecimal}) {
    EXPECT_NE(DisabledReason(id, s).find("4 Views"), std::string_view::npos) << id;
  }
  s.scriptRunning = true;
  EXPECT_NE(DisabledReason(cmd::kOptions, s).find("script"), std::string_view::npos);
  // Enabled commands and plain cases have nothing to say.
  s = WindowState{};
  EXPECT_TRUE(DisabledReason(cmd::kOptions, s).empty());
  EXPECT_TRUE(DisabledReason(cmd::kDisconnect, s).empty());
  // The maker set keeps Options enabled in 4 Views, so there is no reason to give.
  s.maker = true;
  s.splitType = 3;
  EXPECT_TRUE(DisabledReason(cmd::kOptions, s).empty()) << "the maker set may open it in 4 Views";
}

}  // namespace
}  // namespace lintrova
