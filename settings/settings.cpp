/*
 * Reads the profile into the in-memory settings and the caller's connection parameters at
 * start-up, and writes the display settings back at exit. LoadSettings reads in a fixed order and
 * hands the line settings, font, connection type and port choice to helpers. It turns each stored
 * string filter into bytes, warning through the prompt for a filter with a bad escape. Most values
 * are taken as stored; the custom baud rate, the font face length and the silence interval are
 * bounded here.
 */
#include "settings/settings.h"

#include <algorithm>

#include "settings/messages.h"
#include "settings/escapes.h"

namespace lintrova {

namespace s = settings;

StringFilter ConvertStringFilter(const std::string& text, bool active, UserPrompt& prompt) {
  StringFilter filter;
  filter.active = active;
  filter.text = text;
  // The stored text is kept even on failure, while bytes stays empty and valid becomes false.
  // LoadSettings calls this once per filter, so each bad filter shows its own warning.
  if (auto bytes = ExpandEscapesStrict(text)) {
    filter.bytes = std::move(*bytes);
  } else {
    filter.valid = false;
    // This message has no "%s", so its text is shown as it stands.
    prompt.Show(MakePrompt(messages::kIncompleteHexNumber, std::string(messages::kIncompleteHexNumber.text),
                           PromptIcon::Warning));
  }
  return filter;
}

LineSettings LoadLineSettings(const ProfileStore& store) {
  LineSettings line;
  // Indices are taken unchecked; LineSettingsText clamps them, and BaudRateOf gives -1 for a baud
  // index outside the table.
  line.baudIndex = GetSetting(store, s::Baudrate);
  line.stopBitsIndex = GetSetting(store, s::Stopbits);
  line.parityIndex = GetSetting(store, s::Parity);
  line.dataBitsIndex = GetSetting(store, s::Databits);
  line.handshakeIndex = GetSetting(store, s::Handshake);
  // A custom rate outside the accepted range (an edited profile) is left out:
  // the table rate stands.
  const int custom = GetSetting(store, s::CustomBaudrate);
  // A stored 921600 is kept, while 0 or 10 leaves customBaud at 0.
  if (custom >= kMinCustomBaud && custom <= kMaxCustomBaud) line.customBaud = custom;
  return line;
}

namespace {

PaneFont LoadFont(const ProfileStore& store) {
  PaneFont font;
  // The face is cut to 31 characters to fit the font's face field; shorter names are unchanged.
  font.face = GetSetting(store, s::LintrovaFont).substr(0, 31);
  font.height = GetSetting(store, s::DataFontHeight);
  font.weight = GetSetting(store, s::DataFontWeight);
  font.charSet = GetSetting(store, s::DataFontCharSet);
  font.outPrecision = GetSetting(store, s::DataFontOutPre);
  font.clipPrecision = GetSetting(store, s::DataFontClpPre);
  font.quality = GetSetting(store, s::DataFontQuali);
  font.pitchAndFamily = GetSetting(store, s::DataFontPitch);
  return font;
}

// A stored connection type the program does not know is read as RS-232, and
// the user is told once, at start-up, rather than left guessing.
CommType LoadCommType(const ProfileStore& store) {
  const int stored = GetSetting(store, s::CommType);
  const CommType type = CommTypeFromInt(stored);
  // The warning fires whenever the stored number does not survive the conversion unchanged.
  if (static_cast<int>(type) != stored)
    store.Warn("the stored connection type \"CommType\"=" + std::to_string(stored) + " is not one of 0 to 4; using " +
               CommTypeName(type) + " (0)");
  return type;
}

void LoadConnection(const ProfileStore& store, ConnectionParameters& c) {
  c.type = LoadCommType(store);
  // The RS-232 page stores its port under "ComPortNum" (and, since it keeps
  // both, "ComPortNumber"); a session writes "ComPortNumber". A profile that
  // has only the page's key still starts on the port the user chose.
  const bool startUpKeyStored =
      store.Read(std::string(s::ComPortNumber.section), std::string(s::ComPortNumber.key)).has_value();
  // With neither key stored, ComPortNum's default "COM1" is used.
  c.comPort = GetSetting(store, startUpKeyStored ? s::ComPortNumber : s::ComPortNum);
  c.line = LoadLineSettings(store);
  c.comPort2 = GetSetting(store, s::ComPortNum2);
  c.address = GetSetting(store, s::IPaddress1);
  c.telnetPort = GetSetting(store, s::IPportnum1);
  c.raruraTelnetPort = GetSetting(store, s::IPportRarura);
  c.autoReconnect = GetSetting(store, s::AutoReconnect) != 0;
}

}  // namespace

Settings LoadSettings(const ProfileStore& store, bool makerFlag, ConnectionParameters& connection, UserPrompt& prompt) {
  Settings st;
  st.splitType = GetSetting(store, s::SplitType);
  st.sendColor = GetSetting(store, s::SendColor);
  st.recvColor = GetSetting(store, s::RecvColor);
  st.font = LoadFont(store);
  st.viewType = GetSetting(store, s::LintrovaType);
  st.crToCrLf = GetSetting(store, s::CarRtnLnFeed) != 0;
  st.loadLastSession = GetSetting(store, s::LoadLastSession) != 0;
  st.userLineBreak = GetSetting(store, s::UserLineBreak);
  // Without the maker flag this stays false whatever is stored.
  st.timestampResponseChunks = makerFlag && GetSetting(store, s::TimestampResponseChunks) != 0;
  LoadConnection(store, connection);
  st.lowCharMap = GetSetting(store, s::LowCharMap);
  st.stdCharMap = GetSetting(store, s::StdCharMap);
  st.highCharMap = GetSetting(store, s::HighCharMap);
  st.lineBreakCharMap = GetSetting(store, s::LineBreakCharMap) != 0;
  // n runs from 1 to 10 to match the StrFilter%d and StrFilterCheck%d families, while the array is
  // indexed from 0.
  for (int n = 1; n <= kStringFilterCount; ++n) {
    const bool active = GetSetting(store, s::StrFilterCheck, n) != 0;
    st.filters[n - 1] = ConvertStringFilter(GetSetting(store, s::StrFilter, n), active, prompt);
  }
  // Only a stored 1 turns this on; other nonzero values do not, unlike the flags read with != 0.
  st.connectStartup = GetSetting(store, s::ConnectStartup) == 1;
  st.userBreakByte = GetSetting(store, s::UserBreakByte);
  st.userBreakChar = GetSetting(store, s::UserBreakChar);
  st.lastSession = GetSetting(store, s::LastSession);
  st.chunkTiming = GetSetting(store, s::ChunkTiming) != 0;
  // A negative stored value becomes 0 (off), and anything above an hour becomes 3600000.
  st.silenceBreakMs = std::clamp(GetSetting(store, s::SilenceBreakMs), 0, kSilenceBreakMaxMs);
  return st;
}

void WriteExitSettings(ProfileStore& store, const Settings& st, CommType commType) {
  PutSetting(store, s::SplitType, st.splitType);
  PutSetting(store, s::LintrovaType, st.viewType);
  PutSetting(store, s::CarRtnLnFeed, st.crToCrLf ? 1 : 0);
  PutSetting(store, s::SendColor, st.sendColor);
  PutSetting(store, s::RecvColor, st.recvColor);
  PutSetting(store, s::LoadLastSession, st.loadLastSession ? 1 : 0);
  PutSetting(store, s::LastSession, st.lastSession);
  PutSetting(store, s::TimestampResponseChunks, st.timestampResponseChunks ? 1 : 0);
  // The connection type comes from the caller, because Settings has no such field.
  PutSetting(store, s::CommType, static_cast<int>(commType));
  PutSetting(store, s::LowCharMap, st.lowCharMap);
  PutSetting(store, s::StdCharMap, st.stdCharMap);
  PutSetting(store, s::HighCharMap, st.highCharMap);
  PutSetting(store, s::LineBreakCharMap, st.lineBreakCharMap ? 1 : 0);
}

}  // namespace lintrova
