/*
 * Lists the setting definitions and turns a definition into profile reads and writes. KeyName
 * fills a member number into a family key such as "StrFilter%d". GetSetting builds that key, picks
 * the default from the definition or, for a computed definition, from the caller, and asks the
 * store. PutSetting builds the same key and writes through the store. Because reads and writes
 * share KeyName, a value written with one n is read back with the same n.
 */
#include "settings/settings_table.h"

namespace lintrova {

namespace settings {

std::span<const IntSetting* const> AllIntSettings() {
  // The pointers sit in a static array, so the returned span stays valid for the whole run. A
  // numbered family appears once, by its pattern key, not once per member.
  static constexpr const IntSetting* all[] = {&CommType,
                                              &ConnectStartup,
                                              &Baudrate,
                                              &Parity,
                                              &Databits,
                                              &Stopbits,
                                              &Handshake,
                                              &IPportnum1,
                                              &IPportRarura,
                                              &ConnTimeout,
                                              &ConnTOStartup,
                                              &SplitType,
                                              &LintrovaType,
                                              &SendColor,
                                              &RecvColor,
                                              &CarRtnLnFeed,
                                              &TimestampResponseChunks,
                                              &UserLineBreak,
                                              &UserBreakByte,
                                              &LowCharMap,
                                              &StdCharMap,
                                              &HighCharMap,
                                              &LineBreakCharMap,
                                              &StrFilterCheck,
                                              &LoadLastSession,
                                              &WtPane0,
                                              &WtPane1,
                                              &HtPane0,
                                              &HtPane1,
                                              &WindowCX,
                                              &WindowCY,
                                              &WindowX,
                                              &WindowY,
                                              &StateLeft,
                                              &StateTop,
                                              &StateRight,
                                              &StateBottom,
                                              &StateFlag,
                                              &StateShowCmd,
                                              &DataFontHeight,
                                              &DataFontWeight,
                                              &DataFontCharSet,
                                              &DataFontOutPre,
                                              &DataFontClpPre,
                                              &DataFontQuali,
                                              &DataFontPitch,
                                              &LfSndBuff,
                                              &LfRcvBuff,
                                              &LfOptApndFile,
                                              &DataOnly,
                                              &LfRollOverMB,
                                              &SfSndBuff,
                                              &SfRcvBuff,
                                              &SfOptSaveHtml,
                                              &SfOptApndFile,
                                              &SfJournalLimitMB,
                                              &MinX,
                                              &MaxX,
                                              &MinY,
                                              &MaxY,
                                              &StepX,
                                              &StepY,
                                              &LoopCountX,
                                              &LoopType,
                                              &WaitInterval,
                                              &NoCarriageReturn,
                                              &ClearScreen,
                                              &ScrollbackLines,
                                              &CustomBaudrate,
                                              &AutoReconnect,
                                              &ChunkTiming,
                                              &SilenceBreakMs,
                                              &CommandLineShown,
                                              &CommandLineEnd,
                                              &CommandLineHex};
  return all;
}

std::span<const StringSetting* const> AllStringSettings() {
  // This list has the same layout as the integer list; families such as SkCtrlF and RecentSession
  // are listed once.
  static constexpr const StringSetting* all[] = {
      &Path,          &ComPortNumber, &ComPortNum,  &ComPortNum2,  &IPaddress1,   &IPaddressN,
      &UserBreakChar, &StrFilter,     &LastSession, &HexString,    &SaveFilePath, &LintrovaFont,
      &LogFile,       &SaveFile,      &SkCtrlF,     &SkShiftF,     &SkCtrlFLbl,   &SkShiftFLbl,
      &LoopCommand1,  &LoopFileName,  &StateBars,   &RecentSession};
  return all;
}

}  // namespace settings

// Only the first "%d" is replaced: ("StrFilter%d", 3) gives "StrFilter3" and ("SkCtrlF%dLbl", 4)
// gives "SkCtrlF4Lbl". A key without "%d" comes back unchanged whatever n is.
std::string KeyName(std::string_view key, int n) {
  std::string name(key);
  if (const auto at = name.find("%d"); at != std::string::npos) name.replace(at, 2, std::to_string(n));
  return name;
}

int GetSetting(const ProfileStore& store, const IntSetting& s, int n, int computedDefault) {
  // For a computed definition, the definition's defaultValue is ignored and computedDefault is
  // passed instead, as the caller must for WindowCX.
  return store.GetProfileInt(std::string(s.section), KeyName(s.key, n), s.computed ? computedDefault : s.defaultValue);
}

std::string GetSetting(const ProfileStore& store, const StringSetting& s, int n, const std::string& computedDefault) {
  // The definition's default also gets n, so SkCtrlFLbl with n 4 falls back to "Ctrl+F4". A
  // computed default is passed as given, without filling in n.
  const std::string fallback = s.computed ? computedDefault : KeyName(s.defaultValue, n);
  return store.GetProfileString(std::string(s.section), KeyName(s.key, n), fallback);
}

bool PutSetting(ProfileStore& store, const IntSetting& s, int value, int n) {
  // n is not checked against first and last, so a family written with the default n of 0 goes to a
  // key such as "StrFilter0".
  return store.WriteProfileInt(std::string(s.section), KeyName(s.key, n), value);
}

bool PutSetting(ProfileStore& store, const StringSetting& s, const std::string& value, int n) {
  // Passes the store's result back unchanged.
  return store.WriteProfileString(std::string(s.section), KeyName(s.key, n), value);
}

}  // namespace lintrova
