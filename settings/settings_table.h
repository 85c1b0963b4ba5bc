// Every stored setting of the program, defined once: its section, key, type
// and default. Code reads and writes settings only through these definitions,
// never through literal key names.
//
// A key containing "%d" is a numbered family (N from `first` to `last`); a
// string default containing "%d" gets the same N. Defaults that depend on the
// screen or on the data folder are marked `computed`: the caller supplies them.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/profile_store.h"

namespace lintrova {

struct IntSetting {
  std::string_view section;
  std::string_view key;
  int defaultValue = 0;
  int first = 0, last = 0;
  bool computed = false;
};

struct StringSetting {
  std::string_view section;
  std::string_view key;
  std::string_view defaultValue;
  int first = 0, last = 0;
  bool computed = false;
};

namespace settings {

inline constexpr std::string_view kSettings = "Settings";
inline constexpr std::string_view kState = "State";
inline constexpr std::string_view kFontSetup = "FontSetup";
inline constexpr std::string_view kLogToFile = "LogToFile";
inline constexpr std::string_view kSaveToFile = "SaveToFile";
inline constexpr std::string_view kShortcutKey = "ShortcutKey";
inline constexpr std::string_view kLoopGenerator = "LoopGenerator";
inline constexpr std::string_view kPorts = "Ports";  // COM name -> device path
inline constexpr std::string_view kRecentFileList = "Recent File List";

// The install folder, written by the installer, outside any section.
inline constexpr StringSetting Path{"", "Path", ""};

// Connection.
inline constexpr IntSetting CommType{kSettings, "CommType", 0};
inline constexpr IntSetting ConnectStartup{kSettings, "ConnectStartup", 0};
inline constexpr StringSetting ComPortNumber{kSettings, "ComPortNumber", "COM1"};
inline constexpr StringSetting ComPortNum{kSettings, "ComPortNum", "COM1"};
inline constexpr StringSetting ComPortNum2{kSettings, "ComPortNum2", "COM2"};
inline constexpr IntSetting Baudrate{kSettings, "Baudrate", 8};
inline constexpr IntSetting Parity{kSettings, "Parity", 0};
inline constexpr IntSetting Databits{kSettings, "Databits", 3};
inline constexpr IntSetting Stopbits{kSettings, "Stopbits", 0};
inline constexpr IntSetting Handshake{kSettings, "Handshake", 0};
inline constexpr StringSetting IPaddress1{kSettings, "IPaddress1", "192.168.254.254"};
inline constexpr StringSetting IPaddressN{kSettings, "IPaddress%d", "", 2, 5};
inline constexpr IntSetting IPportnum1{kSettings, "IPportnum1", 23};
inline constexpr IntSetting IPportRarura{kSettings, "IPportRarura", 2002};
inline constexpr IntSetting ConnTimeout{kSettings, "ConnTimeout", 1800};
inline constexpr IntSetting ConnTOStartup{kSettings, "ConnTOStartup", 0};
// A serial rate outside the "Baudrate" table (921600), 0 for none. "Baudrate"
// keeps the nearest table rate for readers that know only the table.
inline constexpr IntSetting CustomBaudrate{kSettings, "CustomBaudrate", 0};
// 1: a serial device that goes away is waited for and reopened when it
// comes back; 0: the connection ends with a message.
inline constexpr IntSetting AutoReconnect{kSettings, "AutoReconnect", 1};

// Display and traffic.
inline constexpr IntSetting SplitType{kSettings, "SplitType", 0};
inline constexpr IntSetting LintrovaType{kSettings, "LintrovaType", 0};
inline constexpr IntSetting SendColor{kSettings, "SendColor", 255};
inline constexpr IntSetting RecvColor{kSettings, "RecvColor", 16711680};
inline constexpr IntSetting CarRtnLnFeed{kSettings, "CarRtnLnFeed", 0};
inline constexpr IntSetting TimestampResponseChunks{kSettings, "TimestampResponseChunks", 0};
inline constexpr IntSetting UserLineBreak{kSettings, "UserLineBreak", 1};
inline constexpr StringSetting UserBreakChar{kSettings, "UserBreakChar", "%0D%0A"};
inline constexpr IntSetting UserBreakByte{kSettings, "UserBreakByte", 8};
inline constexpr IntSetting LowCharMap{kSettings, "LowCharMap", 0};
inline constexpr IntSetting StdCharMap{kSettings, "StdCharMap", 0};
inline constexpr IntSetting HighCharMap{kSettings, "HighCharMap", 0};
inline constexpr IntSetting LineBreakCharMap{kSettings, "LineBreakCharMap", 0};
inline constexpr StringSetting StrFilter{kSettings, "StrFilter%d", "", 1, 10};
inline constexpr IntSetting StrFilterCheck{kSettings, "StrFilterCheck%d", 0, 1, 10};
inline constexpr IntSetting LoadLastSession{kSettings, "LoadLastSession", 0};
inline constexpr StringSetting LastSession{kSettings, "LastSession", ""};
inline constexpr StringSetting HexString{kSettings, "HexString%d", "", 1, 5};
inline constexpr StringSetting SaveFilePath{kSettings, "SaveFilePath", ""};
inline constexpr IntSetting WtPane0{kSettings, "WtPane0", 0, 0, 0, true};
inline constexpr IntSetting WtPane1{kSettings, "WtPane1", 0, 0, 0, true};
inline constexpr IntSetting HtPane0{kSettings, "HtPane0", 0, 0, 0, true};
inline constexpr IntSetting HtPane1{kSettings, "HtPane1", 0, 0, 0, true};
inline constexpr IntSetting WindowCX{kSettings, "WindowCX", 0, 0, 0, true};
inline constexpr IntSetting WindowCY{kSettings, "WindowCY", 0, 0, 0, true};
inline constexpr IntSetting WindowX{kSettings, "WindowX", 0, 0, 0, true};
inline constexpr IntSetting WindowY{kSettings, "WindowY", 0, 0, 0, true};
// Lines each pane keeps before the oldest are dropped (1000 to 1000000).
inline constexpr IntSetting ScrollbackLines{kSettings, "ScrollbackLines", 20000};

// Timing view options: time between chunks and response latency (0/1), and
// a new response line after this many milliseconds of silence (0: off).
inline constexpr IntSetting ChunkTiming{kSettings, "ChunkTiming", 0};
inline constexpr IntSetting SilenceBreakMs{kSettings, "SilenceBreakMs", 0};
// The command line under the panes: shown (0/1), its line end (0 none,
// 1 CR, 2 LF, 3 CR LF) and its hex mode (0/1).
inline constexpr IntSetting CommandLineShown{kSettings, "CommandLineShown", 0};
inline constexpr IntSetting CommandLineEnd{kSettings, "CommandLineEnd", 1};
inline constexpr IntSetting CommandLineHex{kSettings, "CommandLineHex", 0};
// The "Recent Session" entries of the File menu, newest first.
inline constexpr StringSetting RecentSession{kRecentFileList, "File%d", "", 1, 4};

// Main window placement.
inline constexpr IntSetting StateLeft{kState, "LEFT", 100};
inline constexpr IntSetting StateTop{kState, "TOP", 100};
inline constexpr IntSetting StateRight{kState, "RIGHT", 1200};
inline constexpr IntSetting StateBottom{kState, "BOTTOM", 900};
inline constexpr IntSetting StateFlag{kState, "FLAG", 0};
inline constexpr IntSetting StateShowCmd{kState, "SHOWCMD", 5};
// The tool bars' docking: "name,name,...|" followed by the window's layout data.
inline constexpr StringSetting StateBars{kState, "Bars", ""};

// Pane font.
inline constexpr StringSetting LintrovaFont{kFontSetup, "LintrovaFont", "Terminal"};
inline constexpr IntSetting DataFontHeight{kFontSetup, "DataFontHeight", 9};
inline constexpr IntSetting DataFontWeight{kFontSetup, "DataFontWeight", 400};
inline constexpr IntSetting DataFontCharSet{kFontSetup, "DataFontCharSet", 255};
inline constexpr IntSetting DataFontOutPre{kFontSetup, "DataFontOutPre", 1};
inline constexpr IntSetting DataFontClpPre{kFontSetup, "DataFontClpPre", 2};
inline constexpr IntSetting DataFontQuali{kFontSetup, "DataFontQuali", 1};
inline constexpr IntSetting DataFontPitch{kFontSetup, "DataFontPitch", 0x31};

// Log to file.
inline constexpr IntSetting LfSndBuff{kLogToFile, "LfSndBuff", 0};
inline constexpr IntSetting LfRcvBuff{kLogToFile, "LfRcvBuff", 0};
inline constexpr IntSetting LfOptApndFile{kLogToFile, "LfOptApndFile", 0};
inline constexpr IntSetting DataOnly{kLogToFile, "DataOnly", 0};
inline constexpr StringSetting LogFile{kLogToFile, "File #%d", "", 1, 5};
// The size in megabytes past which a log continues in its next numbered file.
inline constexpr IntSetting LfRollOverMB{kLogToFile, "LfRollOverMB", 64};

// Save to file.
inline constexpr IntSetting SfSndBuff{kSaveToFile, "SfSndBuff", 0};
inline constexpr IntSetting SfRcvBuff{kSaveToFile, "SfRcvBuff", 0};
inline constexpr IntSetting SfOptSaveHtml{kSaveToFile, "SfOptSaveHtml", 0};
inline constexpr IntSetting SfOptApndFile{kSaveToFile, "SfOptApndFile", 0};
inline constexpr StringSetting SaveFile{kSaveToFile, "File #%d", "", 1, 5};
// The session journal that saves read: its size limit in megabytes. Past it
// the oldest part is dropped, and a save says what was left out.
inline constexpr IntSetting SfJournalLimitMB{kSaveToFile, "SfJournalLimitMB", 2048};

// Shortcut keys.
inline constexpr StringSetting SkCtrlF{kShortcutKey, "SkCtrlF%d", "", 1, 10};
inline constexpr StringSetting SkShiftF{kShortcutKey, "SkShiftF%d", "", 1, 10};
inline constexpr StringSetting SkCtrlFLbl{kShortcutKey, "SkCtrlF%dLbl", "Ctrl+F%d", 1, 10};
inline constexpr StringSetting SkShiftFLbl{kShortcutKey, "SkShiftF%dLbl", "Shift+F%d", 1, 10};

// Loop generator.
inline constexpr StringSetting LoopCommand1{kLoopGenerator, "Command1", "var1q"};
inline constexpr IntSetting MinX{kLoopGenerator, "MinX", 0};
inline constexpr IntSetting MaxX{kLoopGenerator, "MaxX", 1};
inline constexpr IntSetting MinY{kLoopGenerator, "MinY", 0};
inline constexpr IntSetting MaxY{kLoopGenerator, "MaxY", 1};
inline constexpr IntSetting StepX{kLoopGenerator, "StepX", 1};
inline constexpr IntSetting StepY{kLoopGenerator, "StepY", 1};
inline constexpr IntSetting LoopCountX{kLoopGenerator, "LoopCountX", 2};
inline constexpr IntSetting LoopType{kLoopGenerator, "LoopType", 0};
inline constexpr IntSetting WaitInterval{kLoopGenerator, "WaitInterval", 1000};
inline constexpr IntSetting NoCarriageReturn{kLoopGenerator, "NoCarriageReturn", 0};
inline constexpr IntSetting ClearScreen{kLoopGenerator, "ClearScreen", 0};
inline constexpr StringSetting LoopFileName{kLoopGenerator, "FileName", "test.txt", 0, 0, true};
inline constexpr StringSetting LoopFile{kLoopGenerator, "File #%d", "", 2, 4};

// Every definition, for tests and documentation.
std::span<const IntSetting* const> AllIntSettings();
std::span<const StringSetting* const> AllStringSettings();

}  // namespace settings

// The key with N filled in ("StrFilter3"); `n` is ignored for single keys.
std::string KeyName(std::string_view key, int n = 0);

// Reads through the definition; `n` selects a member of a numbered family.
// Computed defaults come from `computedDefault`.
int GetSetting(const ProfileStore& store, const IntSetting& setting, int n = 0, int computedDefault = 0);
std::string GetSetting(const ProfileStore& store, const StringSetting& setting, int n = 0,
                       const std::string& computedDefault = {});
bool PutSetting(ProfileStore& store, const IntSetting& setting, int value, int n = 0);
bool PutSetting(ProfileStore& store, const StringSetting& setting, const std::string& value, int n = 0);

}  // namespace lintrova
