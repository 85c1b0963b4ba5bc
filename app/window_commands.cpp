/*
 * One static table describes every command, and the menu and tool-bar builders refer to it only by
 * number: each group lists its own numbers in display order, 0 for a separator, so the table's
 * order shapes nothing but AllCommands. The builders return fresh vectors on each call and add the
 * maker-only entries at fixed places when asked.
 */
#include "app/window_commands.h"

#include <algorithm>

namespace lintrova {

namespace {

using namespace cmd;

// Menu texts keep the program's long-standing wording; accelerators are the
// program's own (Alt+letter for most commands, Ctrl+Ins and Shift+Ins for
// the clipboard).
constexpr CommandInfo kCommands[] = {
    {kNew, "&New", "Alt+N", "Start another Lintrova window"},
    {kOpenSession, "&Open Session...", "", "Open a stored session", true},
    {kSaveSession, "Save Sess&ion...", "", "Store the connection and view as a session", true},
    {kSave, "&Save...", "Ctrl+S", "Save the panes as text or HTML", true},
    {kLogToFile, "&Log to File...", "Alt+L", "Log the traffic to a file", true},
    {kLog, "Log", "", "Start or stop logging", true, false, true},
    {kOpenLastLog, "Open last logged file", "", "Open the last log file", true},
    {kOpenLastHtml, "Open last saved HTML file", "", "Open the last saved HTML file", true},
    {kOpenLastText, "Open last saved text file", "", "Open the last saved text file", true},
    {kImportExport, "Import/Export...", "", "Import or export settings and traffic", true, true},
    {kPrintSetup, "P&rint Setup...", "", "Choose the printer", true},
    {kExit, "E&xit", "", "Close Lintrova"},
    {kCopy, "&Copy", "Ctrl+Ins", "Copy the selection to the clipboard"},
    {kPaste, "&Paste", "Shift+Ins", "Send the clipboard text as a command"},
    {kClearClipboard, "Clear Clip&board Data", "", "Empty the clipboard"},
    {kSelectAll, "Select &All", "", "Select the whole terminal pane"},
    {kClearAll, "C&lear All", "Alt+C", "Clear every pane and the traffic record"},
    {kClearPane, "Clear Pane", "", "Clear this pane"},
    {kFind, "&Find...", "Ctrl+F", "Find text or %NN bytes in the pane"},
    {kCommandLine, "Command &Line", "", "A line under the panes to type, check and send a whole command", false, false,
     true},
    {kNoSplit, "&No Split", "", "One pane with commands and responses", false, false, true},
    {kHorizontal, "&Horizontal", "", "Commands above, responses below", false, false, true},
    {kVertical, "&Vertical", "", "Commands left, responses right", false, false, true},
    {kFourViews, "&4 Views", "", "Commands and responses as text and in hexadecimal", false, false, true},
    {kTimeStamp, "&Time Stamp", "Alt+T", "Show the time of each command and response", false, false, true},
    {kAllChunksTimeStamps, "Timestamp all response chunks", "", "A time stamp before every response chunk", false, true,
     true},
    {kHexadecimal, "He&xadecimal", "Alt+H", "Show the traffic in hexadecimal", false, false, true},
    {kAsciiView, "ASCII View", "", "Show the traffic as text"},
    {kHexView, "HEX View", "", "Show the traffic in hexadecimal"},
    {kLineBreakInHex, "Show line break in HEX data (response)", "",
     "Break hexadecimal responses on the user-defined line break", false, false, true},
    {kCrToCrLf, "CR->CR-LF (command)", "", "Interpret CR as CR-LF pair for all outgoing data", false, false, true},
    {kCharacterMapping, "Character &Mapping...", "Alt+M", "How each kind of character is shown"},
    {kStringFilters, "String &Filters...", "", "Text that is cut out of the display", false, true},
    {kBreakOn, "Break on", "", "The user-defined line break"},
    {kOptions, "&Options...", "Alt+O", "Display format, colours, font and line breaks"},
    {kAlwaysOnTop, "Always On To&p", "", "Keep the window above all others", false, false, true},
    {kToolBarControl, "Control", "", "Show the Ctrl+F1..F10 tool bar", false, false, true},
    {kToolBarShift, "Shift", "", "Show the Shift+F1..F10 tool bar", false, false, true},
    {kConnect, "&Connect...", "", "Set up and open a connection"},
    {kDisconnect, "&Disconnect", "", "Close the connection"},
    {kReconnect, "&Reconnect", "Alt+R", "Open the last connection again"},
    {kSetComPort, "Set com port parameters...", "", "Set the serial port of an Ovalis interface", true},
    {kConnectionTimeout, "TCP/IP Connection &Timeout...", "", "Set the interface's connection time-out", true},
    {kSendBreak, "Send &Break", "", "Send a break on the serial line (some devices wake on it)", true},
    {kDtr, "DTR (Data Terminal R&eady)", "", "Raise or lower the DTR line of the serial port", true, false, true},
    {kRts, "RTS (Request to &Send)", "", "Raise or lower the RTS line of the serial port", true, false, true},
    {kRtsLow, "RTS low", "", "Hold the RTS line low", true, true, true},
    {kSendScriptFile, "Send Script &File...", "Alt+F", "Choose and run a script", true},
    {kPlay, "&Play", "", "Plays the script", true, false, true},
    {kPause, "P&ause", "", "Pause a running script", true, false, true},
    {kSingleStep, "Single &step", "", "Single step the script", true, false, true},
    {kStopScript, "S&top script", "", "Stop a running script", true, false, true},
    {kCreateNewScript, "&Create New Script...", "", "Write a script from a template", true},
    {kExportAsScript, "&Export as Script...", "", "Turn the selected commands into a script", true},
    {kSaveReport, "Save &Report...", "", "Save the checks of the last script run as a JUnit or JSON report", true},
    {kRunOnSeveral, "Run on Se&veral Interfaces...", "",
     "Run a script on several Ovalis interfaces at once, each with its own checks", true},
    {kLoopGenerator, "&Loop Generator...", "Alt+B", "Generate a looping script", true, true},
    {kSendHexStrings, "Send Hex Strin&gs...", "Alt+G", "Send stored command strings", true},
    {kShortcutKeys, "Shortcut &Keys...", "Alt+K", "Set the Ctrl+F1..F10 and Shift+F1..F10 commands", true},
    {kAsciiChart, "&ASCII Chart", "Alt+A", "The 128 ASCII codes with their hexadecimal values"},
    {kHelp, "&Help Topics", "F1", "Open the help pages"},
    {kAbout, "&About Lintrova...", "", "Program version"},
};

}  // namespace

// The span views the static array itself, so it never dangles; it holds every entry, later and
// makerOnly ones included, with nothing filtered out.
std::span<const CommandInfo> AllCommands() { return kCommands; }

const CommandInfo* FindCommand(int id) {
  // Linear search, first match wins; every id in the table is distinct. Numbers without an entry,
  // such as 0 (the separator) and kLastCommand1 and the numbers after it, give nullptr, so a
  // caller walking a group gets nullptr at each separator.
  const auto it =
      std::find_if(std::begin(kCommands), std::end(kCommands), [id](const CommandInfo& c) { return c.id == id; });
  // The address of the array element itself, valid for the whole program.
  return it == std::end(kCommands) ? nullptr : &*it;
}

// Seven menus; maker adds Import/Export in File, String Filters in View and Loop Generator in
// Script. Clear Pane, ASCII View, HEX View, Break on, RTS low and the two tool-bar choices have
// table entries but appear in no menu built here.
std::vector<CommandGroup> MenuBar(bool maker) {
  // The standard File menu reads New, Open Session, Save Session; Save; Log to File, Log and the
  // three Open last entries; Print Setup; Exit, where each semicolon is a separator; with maker,
  // Import/Export and a separator come before Print Setup.
  std::vector<int> file{kNew,         kOpenSession,  kSaveSession,  0, kSave, 0, kLogToFile, kLog,
                        kOpenLastLog, kOpenLastHtml, kOpenLastText, 0};
  // The list already ends in a separator, so Import/Export gets its own closing 0 to stay apart
  // from Print Setup.
  if (maker) file.insert(file.end(), {kImportExport, 0});
  file.insert(file.end(), {kPrintSetup, 0, kExit});

  std::vector<int> view{kNoSplit,   kHorizontal,          kVertical,    kFourViews,      0,
                        kTimeStamp, kAllChunksTimeStamps, kHexadecimal, kLineBreakInHex, kCrToCrLf,
                        0,          kCharacterMapping};
  // String Filters goes right after Character Mapping, in the same block, before Options.
  if (maker) view.push_back(kStringFilters);
  // Command Line and Always On Top end the menu in either set.
  view.insert(view.end(), {kOptions, 0, kCommandLine, kAlwaysOnTop});

  // Save Report and Run on Several sit in the run block after Play to Stop script; the maker's
  // Loop Generator follows Export as Script with no separator between them.
  std::vector<int> script{kSendScriptFile, kPlay,         kPause, kSingleStep,      kStopScript,
                          kSaveReport,     kRunOnSeveral, 0,      kCreateNewScript, kExportAsScript};
  if (maker) script.push_back(kLoopGenerator);

  // Mnemonics of the menu titles avoid the letters of the Alt accelerators;
  // Alt+F sends a script file, so the File menu has none.
  return {
      {"File", file},
      {"&Edit", {kCopy, kPaste, kClearClipboard, 0, kSelectAll, kFind, 0, kClearAll}},
      {"&View", view},
      {"Connect&ion",
       {kConnect, kDisconnect, kReconnect, 0, kSendBreak, kDtr, kRts, 0, kSetComPort, kConnectionTimeout}},
      {"&Script", script},
      {"Comman&ds", {kSendHexStrings, kShortcutKeys, 0, kAsciiChart}},
      {"Hel&p", {kHelp, 0, kAbout}},
  };
}

CommandGroup MainToolBar(bool maker) {
  // The standard bar has 20 slots, 5 of them separators, so 15 buttons; maker appends a separator
  // and RTS low, giving 22 slots.
  CommandGroup bar{"Main", {kNew, kSave,     0,           kCopy,     kPaste,     0, kConnect,   kDisconnect,
                            0,    kNoSplit,  kHorizontal, kVertical, kFourViews, 0, kTimeStamp, kHexadecimal,
                            kLog, kClearAll, 0,           kHelp}};
  if (maker) bar.commands.insert(bar.commands.end(), {0, kRtsLow});
  return bar;
}

// Four buttons with no separator and no maker variant.
CommandGroup ScriptToolBar() { return {"SCRIPT", {kPlay, kStopScript, kPause, kSingleStep}}; }

}  // namespace lintrova
