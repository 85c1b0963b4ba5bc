// Every command of the main window: its number, its menu text with the
// accelerator, its tool tip, and whether it works yet. The menus, the tool
// bars, the enabling rules and the tests all read this one table, so a
// command's number and accelerator are written down exactly once.
//
// Commands whose features arrive with later parts of the program (scripts,
// logging dialogs, sessions, shortcut keys, hex strings, import/export, the
// loop generator) are listed with `later = true`: they are shown, and stay
// disabled until their handler is attached.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace lintrova {

namespace cmd {
// File
inline constexpr int kNew = 57600;
inline constexpr int kOpenSession = 32820;
inline constexpr int kSaveSession = 32819;
inline constexpr int kSave = 57603;
inline constexpr int kLogToFile = 32771;
inline constexpr int kLog = 32809;
inline constexpr int kOpenLastLog = 32812;
inline constexpr int kOpenLastHtml = 32813;
inline constexpr int kOpenLastText = 32814;
inline constexpr int kImportExport = 32827;
inline constexpr int kPrintSetup = 57606;
inline constexpr int kExit = 57665;
// Edit
inline constexpr int kCopy = 57634;
inline constexpr int kPaste = 57637;
inline constexpr int kClearClipboard = 32816;
inline constexpr int kSelectAll = 57642;
inline constexpr int kClearAll = 57633;
inline constexpr int kClearPane = 57632;
inline constexpr int kLastCommand1 = 32828;  // up to 32837
inline constexpr int kLastCommandCount = 10;
// View
inline constexpr int kNoSplit = 32802;
inline constexpr int kHorizontal = 32803;
inline constexpr int kVertical = 32804;
inline constexpr int kFourViews = 32805;
inline constexpr int kTimeStamp = 32810;
inline constexpr int kAllChunksTimeStamps = 1212;
inline constexpr int kHexadecimal = 32808;
inline constexpr int kAsciiView = 1081;
inline constexpr int kHexView = 1082;
inline constexpr int kLineBreakInHex = 1089;
inline constexpr int kCrToCrLf = 1091;
inline constexpr int kCharacterMapping = 32776;
inline constexpr int kStringFilters = 32824;
inline constexpr int kBreakOn = 32815;
inline constexpr int kOptions = 32774;
inline constexpr int kAlwaysOnTop = 32818;
inline constexpr int kToolBarControl = 59420;  // the bars' context menu
inline constexpr int kToolBarShift = 59421;
// Find in the panes and the command line under them.
inline constexpr int kFind = 33010;
inline constexpr int kCommandLine = 33011;
// Connection
inline constexpr int kConnect = 32806;
inline constexpr int kDisconnect = 32807;
inline constexpr int kReconnect = 32822;
inline constexpr int kSetComPort = 32825;
inline constexpr int kConnectionTimeout = 32800;
inline constexpr int kRtsLow = 32821;
// Additions of ours: a break and the DTR and RTS lines of the open serial
// port.
inline constexpr int kSendBreak = 33030;
inline constexpr int kDtr = 33031;
inline constexpr int kRts = 33032;
// Script
inline constexpr int kSendScriptFile = 32817;
inline constexpr int kPlay = 32838;
inline constexpr int kPause = 32839;
inline constexpr int kSingleStep = 32841;
inline constexpr int kStopScript = 32823;
inline constexpr int kCreateNewScript = 32826;
inline constexpr int kExportAsScript = 32843;
inline constexpr int kLoopGenerator = 32842;
// An addition of ours: the checks (EXPECT) of the last run as a report.
inline constexpr int kSaveReport = 33020;
// An addition of ours: one script on several interfaces at once.
inline constexpr int kRunOnSeveral = 33021;
// Tools
inline constexpr int kSendHexStrings = 32799;
inline constexpr int kShortcutKeys = 32775;
inline constexpr int kAsciiChart = 32801;
// Help
inline constexpr int kHelp = 57670;
inline constexpr int kAbout = 57664;
}  // namespace cmd

struct CommandInfo {
  int id;
  std::string_view text;         // menu text, "&" marks the mnemonic
  std::string_view accelerator;  // in Qt's portable key-sequence form, or empty
  std::string_view toolTip;      // tool-bar tip and status-bar prompt
  bool later = false;            // its feature comes with a later part
  bool makerOnly = false;        // only in the maker's extended set
  bool checkable = false;
};

std::span<const CommandInfo> AllCommands();
// nullptr for an unknown number.
const CommandInfo* FindCommand(int id);

// A menu or a tool bar: command numbers in order, 0 for a separator.
struct CommandGroup {
  std::string_view title;
  std::vector<int> commands;
};

// The menu bar of the standard set, or of the maker set ("/QUORIL").
std::vector<CommandGroup> MenuBar(bool maker);
// The main and script tool bars ("Main", "SCRIPT").
CommandGroup MainToolBar(bool maker);
CommandGroup ScriptToolBar();

}  // namespace lintrova
