// The session schema: element and attribute names, their order, the value
// tables and which setting each value comes from and goes to.
#include "persistence/session_file.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "settings/settings_table.h"
#include "settings/host_address.h"
#include "persistence/session_guid.h"
#include "platform/atomic_file.h"
#include "platform/regular_file.h"
#include "platform/text_compare.h"
#include "platform/version.h"

namespace lintrova {

namespace s = settings;
using xml::CMemXMLAttrList;
using xml::CMemXMLElement;

namespace {

// The serial tables are written as their text and read back by a search that ignores case, so an
// index is a position in its table; index 8 is "9600".
constexpr std::array<const char*, 18> kSpeeds = {"300",   "600",   "1200",  "1800",   "2400",   "3600",
                                                 "4800",  "7200",  "9600",  "14400",  "19200",  "28800",
                                                 "38400", "56000", "57600", "115200", "128000", "256000"};
constexpr std::array<const char*, 4> kBits = {"5", "6", "7", "8"};
constexpr std::array<const char*, 3> kStopBits = {"1", "1.5", "2"};
constexpr std::array<const char*, 5> kParities = {"NONE", "ODD", "EVEN", "MARK", "SPACE"};
constexpr std::array<const char*, 3> kFlowControls = {"NONE", "RTS/CTS", "XON/XOFF"};
// Used only to find a type by its name when a Device element is read.
constexpr std::array<CommType, 5> kCommTypes = {CommType::Rs232, CommType::TcpIp, CommType::RaruraRs232,
                                                CommType::RaruraTcpIp, CommType::Usb};

// Writing clamps an index to the table; the last entry stands for the rest.
template <std::size_t N>
const char* TableText(const std::array<const char*, N>& table, int index) {
  // For example, index -1 writes "300" and index 20 writes "256000"; for kBits, index 5 writes
  // "8".
  if (index < 0) index = 0;
  return table[static_cast<std::size_t>(index) < N ? static_cast<std::size_t>(index) : N - 1];
}

// The index of a text in a table, without regard to case.
template <std::size_t N>
std::optional<int> TableIndex(const std::array<const char*, N>& table, std::string_view text) {
  // The first match wins; "none" finds "NONE" at index 0.
  for (std::size_t i = 0; i < N; ++i)
    if (EqualsIgnoringCase(table[i], text)) return static_cast<int>(i);
  return std::nullopt;
}

const char* Bool(bool value) { return value ? "true" : "false"; }

// Character mapping modes: 0 ASCII, 1 HEX, 2 TRANSLATED (low class only), 3 OFF.
const char* MappingText(int mode, bool lowClass) {
  switch (mode) {
    case 0: return "ASCII";
    case 1: return "HEX";
    // TRANSLATED exists only for the low class, so mode 2 in another class is written as OFF, as
    // is any unknown mode.
    case 2: return lowClass ? "TRANSLATED" : "OFF";
    default: return "OFF";
  }
}

std::optional<int> MappingMode(std::string_view text, bool lowClass) {
  if (EqualsIgnoringCase(text, "ASCII")) return 0;
  if (EqualsIgnoringCase(text, "HEX")) return 1;
  // In another class "TRANSLATED" matches nothing, so the caller keeps the current mode.
  if (lowClass && EqualsIgnoringCase(text, "TRANSLATED")) return 2;
  if (EqualsIgnoringCase(text, "OFF")) return 3;
  return std::nullopt;
}

std::string VersionText() {
  const Version v = ProgramVersion();
  char text[64];
  // Four integers and their dots always fit in 64 bytes.
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", v.major, v.minor, v.patch, v.build);
  return text;
}

CMemXMLElement& AddEmpty(CMemXMLElement& parent, std::string_view name) {
  // The parent owns the new child; the reference stays valid while the parent lives.
  return *parent.AddChild(std::make_unique<CMemXMLElement>(name));
}

void WriteOptions(CMemXMLElement& root, const SessionSources& in, SessionScope scope) {
  CMemXMLAttrList& a = AddEmpty(root, "Options").Attributes();
  a.SetString("ConnectOnStartup", Bool(in.settings.connectStartup));
  a.SetString("Timestamp", Bool(in.timeStamp));
  // HexMode is true only for view type 1; any other view type writes false.
  a.SetString("HexMode", Bool(in.settings.viewType == 1));
  a.SetInt("RcvDataColor", in.settings.recvColor);
  a.SetInt("XmtDataColor", in.settings.sendColor);
  a.SetString("CrToCrlf", Bool(in.settings.crToCrLf));
  // Values from here on come from the profile store, the ones above from the settings snapshot.
  a.SetString("BreakOnCharacter", GetSetting(in.profile, s::UserBreakChar));
  a.SetInt("BreakOnByte", GetSetting(in.profile, s::UserBreakByte));
  a.SetInt("LineBreakType", GetSetting(in.profile, s::UserLineBreak));
  a.SetInt("TimeOutValue", GetSetting(in.profile, s::ConnTimeout));
  a.SetString("SetTimeOut", Bool(GetSetting(in.profile, s::ConnTOStartup) != 0));
  // The attribute keeps its name in the file; the setting behind it is the
  // time stamp of every response chunk.
  if (scope == SessionScope::Whole)
    a.SetString("TimestampAllResponse", Bool(GetSetting(in.profile, s::TimestampResponseChunks) != 0));
  // The timing view options, only while they are on: a file without them
  // reads as it always has.
  if (in.settings.chunkTiming) a.SetString("ChunkTiming", Bool(true));
  // Zero and negative values write nothing, and the reader then takes 0.
  if (in.settings.silenceBreakMs > 0) a.SetInt("SilenceBreakMs", in.settings.silenceBreakMs);
}

// The font is written from the profile store, not from the pane font in the settings.
void WriteFont(CMemXMLElement& root, const ProfileStore& profile) {
  CMemXMLAttrList& a = AddEmpty(root, "FontSetup").Attributes();
  a.SetString("Style", GetSetting(profile, s::LintrovaFont));
  a.SetInt("Height", GetSetting(profile, s::DataFontHeight));
  a.SetInt("Weight", GetSetting(profile, s::DataFontWeight));
  a.SetInt("CharacterSet", GetSetting(profile, s::DataFontCharSet));
  a.SetInt("ClipPrecision", GetSetting(profile, s::DataFontClpPre));
  a.SetInt("OutPrecision", GetSetting(profile, s::DataFontOutPre));
  a.SetInt("PitchAndFamily", GetSetting(profile, s::DataFontPitch));
  a.SetInt("Quality", GetSetting(profile, s::DataFontQuali));
}

void WriteMapping(CMemXMLElement& root, const Settings& st) {
  CMemXMLAttrList& a = AddEmpty(root, "CharacterMapping").Attributes();
  a.SetString("LowCharacter", MappingText(st.lowCharMap, true));
  a.SetString("StandardCharacter", MappingText(st.stdCharMap, false));
  a.SetString("HighCharacter", MappingText(st.highCharMap, false));
  a.SetString("SetLineBreak", Bool(st.lineBreakCharMap));
}

void WriteDevice(CMemXMLElement& root, const ConnectionParameters& c) {
  CMemXMLAttrList& a = AddEmpty(root, "Device").Attributes();
  a.SetString("ConnectionType", CommTypeName(c.type));
  // Name, Description and Model are always written empty; a USB device writes only these and its
  // type.
  a.SetString("Name", "");
  a.SetString("Description", "");
  a.SetString("Model", "");
  switch (c.type) {
    case CommType::TcpIp:
    case CommType::RaruraTcpIp:
      a.SetString("Address", c.address);
      a.SetInt("TelnetPort", c.telnetPort);
      a.SetString("Password", "");  // never the password itself
      // The same Rarura attribute holds a port number for a network device and a port name for a
      // serial one; the readers follow the type in the same way.
      a.SetInt("Rarura", c.raruraTelnetPort);
      break;
    case CommType::Rs232:
    case CommType::RaruraRs232:
      a.SetString("SerialPort", c.comPort);
      a.SetString("SerialSpeed", TableText(kSpeeds, c.line.baudIndex));
      // A rate outside the table goes beside it; a reader that does not
      // know the attribute keeps the nearest table rate of SerialSpeed.
      if (c.line.customBaud > 0) a.SetInt("SerialCustomSpeed", c.line.customBaud);
      a.SetString("SerialBits", TableText(kBits, c.line.dataBitsIndex));
      a.SetString("SerialStopBits", TableText(kStopBits, c.line.stopBitsIndex));
      a.SetString("SerialParity", TableText(kParities, c.line.parityIndex));
      // Only indexes 1 and 2 are written by name; every other value is written as NONE.
      a.SetString("SerialFlowCtrl", c.line.handshakeIndex == 1 || c.line.handshakeIndex == 2
                                        ? kFlowControls[static_cast<std::size_t>(c.line.handshakeIndex)]
                                        : "NONE");
      a.SetString("Rarura", c.comPort2);
      break;
    case CommType::Usb: break;
  }
}

void WriteCommandLists(CMemXMLElement& root, const ProfileStore& profile) {
  WriteShortcutKeySection(root, ReadStoredShortcutKeys(profile));
  CMemXMLElement& hex = AddEmpty(root, "HexStringList");
  // Exactly five hex strings, numbered from 1, are written.
  for (int n = 1; n <= 5; ++n)
    AddEmpty(hex, "HexString").Attributes().SetString("Command", GetSetting(profile, s::HexString, n));
}

// Reading.

// An integer attribute within bounds; a value outside them is ignored, so a
// hostile file cannot ask for a zero break length or a giant font.
std::optional<int> IntInRange(const CMemXMLAttrList& a, std::string_view name, int defaultValue, int low, int high) {
  // A missing attribute yields defaultValue, which is checked against the range like any other
  // value.
  const int value = a.GetInt(name, defaultValue);
  if (value < low || value > high) return std::nullopt;
  return value;
}

void ReadOptions(const CMemXMLElement& options, SessionTargets& t, SessionApplied& applied, SessionScope scope) {
  const CMemXMLAttrList& a = options.Attributes();
  Settings& st = t.settings;
  // Booleans read as false when their attribute is missing, whereas a range-checked integer that
  // is out of range keeps the current value.
  st.connectStartup = a.GetBool("ConnectOnStartup", false);
  applied.timeStamp = a.GetBool("Timestamp", false);
  st.viewType = a.GetBool("HexMode", false) ? 1 : 0;
  // A colour is 0x00BBGGRR; anything outside that (-1, 4294967296, a
  // palette value) keeps the current colour rather than turning into white.
  if (const auto colour = IntInRange(a, "RcvDataColor", 16711680, 0, 0xFFFFFF)) st.recvColor = *colour;
  if (const auto colour = IntInRange(a, "XmtDataColor", 255, 0, 0xFFFFFF)) st.sendColor = *colour;
  st.crToCrLf = a.GetBool("CrToCrlf", false);

  // The break text is taken as it stands, with no check, and is stored in both the settings and
  // the profile.
  st.userBreakChar = a.GetString("BreakOnCharacter", "%0D%0A");
  PutSetting(t.profile, s::UserBreakChar, st.userBreakChar);
  if (const auto count = IntInRange(a, "BreakOnByte", 8, 1, 512)) {
    st.userBreakByte = *count;
    PutSetting(t.profile, s::UserBreakByte, *count);
  }
  if (const auto type = IntInRange(a, "LineBreakType", 1, 0, 1)) {
    st.userLineBreak = *type;
    PutSetting(t.profile, s::UserLineBreak, *type);
  }
  // The timeout goes to the profile only; the settings snapshot has no field for it here.
  if (const auto timeout = IntInRange(a, "TimeOutValue", 1800, 0, 0x7FFFFFFF))
    PutSetting(t.profile, s::ConnTimeout, *timeout);
  PutSetting(t.profile, s::ConnTOStartup, a.GetBool("SetTimeOut", false) ? 1 : 0);
  st.chunkTiming = a.GetBool("ChunkTiming", false);
  PutSetting(t.profile, s::ChunkTiming, st.chunkTiming ? 1 : 0);
  if (const auto silence = IntInRange(a, "SilenceBreakMs", 0, 0, kSilenceBreakMaxMs)) {
    st.silenceBreakMs = *silence;
    PutSetting(t.profile, s::SilenceBreakMs, *silence);
  }
  if (scope == SessionScope::Whole) {
    const bool chunks = a.GetBool("TimestampAllResponse", false);
    PutSetting(t.profile, s::TimestampResponseChunks, chunks ? 1 : 0);
    // The profile always takes the value, but the live setting changes only when t.maker is set.
    if (t.maker) st.timestampResponseChunks = chunks;
  }
}

void ReadFont(const CMemXMLElement& font, SessionTargets& t, SessionApplied& applied) {
  const CMemXMLAttrList& a = font.Attributes();
  const std::string face = a.GetString("Style", "Terminal");
  // An empty Style keeps the stored face.
  if (!face.empty()) PutSetting(t.profile, s::LintrovaFont, face);
  struct Field {
    const char* attribute;
    const IntSetting& setting;
    int low, high;
  };
  const Field fields[] = {{"Height", s::DataFontHeight, 1, 500},        {"Weight", s::DataFontWeight, 0, 1000},
                          {"CharacterSet", s::DataFontCharSet, 0, 255}, {"ClipPrecision", s::DataFontClpPre, 0, 255},
                          {"OutPrecision", s::DataFontOutPre, 0, 255},  {"PitchAndFamily", s::DataFontPitch, 0, 255},
                          {"Quality", s::DataFontQuali, 0, 255}};
  // Each missing attribute writes the setting's default; a value out of range, such as Height 0,
  // keeps the stored value.
  for (const Field& f : fields)
    if (const auto value = IntInRange(a, f.attribute, f.setting.defaultValue, f.low, f.high))
      PutSetting(t.profile, f.setting, *value);
  // The pane font is rebuilt from the store; the face keeps 31 characters.
  PaneFont& pf = t.settings.font;
  // For example, a 40-character face keeps its first 31 characters.
  pf.face = GetSetting(t.profile, s::LintrovaFont).substr(0, 31);
  pf.height = GetSetting(t.profile, s::DataFontHeight);
  pf.weight = GetSetting(t.profile, s::DataFontWeight);
  pf.charSet = GetSetting(t.profile, s::DataFontCharSet);
  pf.clipPrecision = GetSetting(t.profile, s::DataFontClpPre);
  pf.outPrecision = GetSetting(t.profile, s::DataFontOutPre);
  pf.pitchAndFamily = GetSetting(t.profile, s::DataFontPitch);
  pf.quality = GetSetting(t.profile, s::DataFontQuali);
  // Set whenever a FontSetup element exists, even if no value changed.
  applied.fontChanged = true;
}

void ReadMapping(const CMemXMLElement& mapping, SessionTargets& t) {
  const CMemXMLAttrList& a = mapping.Attributes();
  Settings& st = t.settings;
  struct Class {
    const char* attribute;
    // A reference into the settings, so the loop writes each class's mode directly.
    int& mode;
    const IntSetting& setting;
    bool low;
  };
  const Class classes[] = {{"LowCharacter", st.lowCharMap, s::LowCharMap, true},
                           {"StandardCharacter", st.stdCharMap, s::StdCharMap, false},
                           {"HighCharacter", st.highCharMap, s::HighCharMap, false}};
  for (const Class& c : classes) {
    // A missing attribute reads as "ASCII" and sets mode 0; unknown text keeps the current mode in
    // both places.
    if (const auto mode = MappingMode(a.GetString(c.attribute, "ASCII"), c.low)) {
      c.mode = *mode;
      PutSetting(t.profile, c.setting, *mode);
    }
  }
  st.lineBreakCharMap = a.GetBool("SetLineBreak", false);
  PutSetting(t.profile, s::LineBreakCharMap, st.lineBreakCharMap ? 1 : 0);
}

// A serial port name from a file: a plain device name ("COM3", "ttyUSB0") or
// a path under /dev; anything else (another folder, "..") is ignored.
bool IsPlausiblePortName(std::string_view name) {
  // "COM3" passes; "/dev/../x", a name longer than 64 characters and an empty name do not.
  if (name.empty() || name.size() > 64 || name.find("..") != std::string_view::npos) return false;
  std::string_view rest = name;
  if (name.front() == '/') {
    // "/etc/x" is refused, while "/dev/ttyUSB0" goes on with "ttyUSB0".
    if (name.substr(0, 5) != "/dev/") return false;
    rest = name.substr(5);
  }
  for (char c : rest)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.' && c != '/') return false;
  // "/dev/" alone leaves nothing after the prefix and is refused.
  return !rest.empty();
}

template <std::size_t N>
void ReadIndex(const CMemXMLAttrList& a, std::string_view name, const char* defaultText,
               const std::array<const char*, N>& table, int& index, ProfileStore& profile, const IntSetting& setting) {
  // A missing attribute looks up the default text, which each caller takes from the table, so it
  // is applied; text not in the table leaves the index and the store unchanged.
  if (const auto found = TableIndex(table, a.GetString(name, defaultText))) {
    index = *found;
    PutSetting(profile, setting, *found);
  }
}

void ReadSerialSet(const CMemXMLAttrList& a, SessionTargets& t) {
  ConnectionParameters& c = t.connection;
  const std::string port = a.GetString("SerialPort", "COM1");
  if (IsPlausiblePortName(port)) {
    c.comPort = port;
    PutSetting(t.profile, s::ComPortNumber, port);
  }
  ReadIndex(a, "SerialSpeed", "9600", kSpeeds, c.line.baudIndex, t.profile, s::Baudrate);
  const int custom = a.GetInt("SerialCustomSpeed", 0);
  // Unlike the other fields, a missing or out-of-range custom rate does not keep the old value: it
  // becomes 0, and the 0 is stored too.
  c.line.customBaud = custom >= kMinCustomBaud && custom <= kMaxCustomBaud ? custom : 0;
  PutSetting(t.profile, s::CustomBaudrate, c.line.customBaud);
  ReadIndex(a, "SerialBits", "8", kBits, c.line.dataBitsIndex, t.profile, s::Databits);
  ReadIndex(a, "SerialStopBits", "1", kStopBits, c.line.stopBitsIndex, t.profile, s::Stopbits);
  ReadIndex(a, "SerialParity", "NONE", kParities, c.line.parityIndex, t.profile, s::Parity);
  ReadIndex(a, "SerialFlowCtrl", "NONE", kFlowControls, c.line.handshakeIndex, t.profile, s::Handshake);
  const std::string port2 = a.GetString("Rarura", "COM2");
  if (IsPlausiblePortName(port2)) {
    c.comPort2 = port2;
    PutSetting(t.profile, s::ComPortNum2, port2);
  }
}

void ReadNetworkSet(const CMemXMLAttrList& a, SessionTargets& t) {
  ConnectionParameters& c = t.connection;
  const std::string address = a.GetString("Address", std::string(s::IPaddress1.defaultValue));
  // An address is accepted if any of the three checks passes; NormalizeIpv6Address counts when its
  // result is set.
  if (IsValidIpAddress(address) || IsValidHostName(address) || NormalizeIpv6Address(address)) {
    c.address = address;
    PutSetting(t.profile, s::IPaddress1, address);
  }
  if (const auto port = IntInRange(a, "TelnetPort", 23, 1, 65535)) {
    c.telnetPort = *port;
    PutSetting(t.profile, s::IPportnum1, *port);
  }
  // For network types the Rarura attribute is a port number, checked like TelnetPort.
  if (const auto port = IntInRange(a, "Rarura", 2002, 1, 65535)) {
    c.raruraTelnetPort = *port;
    PutSetting(t.profile, s::IPportRarura, *port);
  }
}

void ReadDevice(const CMemXMLElement& device, SessionTargets& t) {
  const CMemXMLAttrList& a = device.Attributes();
  const std::string typeText = a.GetString("ConnectionType", "");
  for (CommType type : kCommTypes)
    if (EqualsIgnoringCase(CommTypeName(type), typeText)) t.connection.type = type;
  switch (t.connection.type) {
    case CommType::TcpIp:
    case CommType::RaruraTcpIp: ReadNetworkSet(a, t); break;
    case CommType::Rs232:
    case CommType::RaruraRs232: ReadSerialSet(a, t); break;
    // The session names no device: the next USB connect takes device 0
    // when none is chosen.
    case CommType::Usb: t.connection.usbSessionLoaded = true; break;
  }
}

// A session sets the keys its lists hold; the others keep their values.
void ReadCommandLists(const CMemXMLElement& root, ProfileStore& profile) {
  if (const CMemXMLElement* list = root.FindChild("ShortcutKeyList")) {
    const ShortcutKeySection section = ReadShortcutKeySection(*list);
    for (ShortcutBar bar : {ShortcutBar::Ctrl, ShortcutBar::Shift}) {
      const bool ctrl = bar == ShortcutBar::Ctrl;
      const size_t present = ctrl ? section.ctrlPresent : section.shiftPresent;
      // Only the first `present` keys of each bar are stored, numbered from 1; later keys keep
      // their values.
      for (int n = 1; static_cast<size_t>(n) <= present; ++n) {
        const ShortcutKey& key = section.keys.At({bar, n});
        PutSetting(profile, ctrl ? s::SkCtrlFLbl : s::SkShiftFLbl, key.label, n);
        PutSetting(profile, ctrl ? s::SkCtrlF : s::SkShiftF, key.command, n);
      }
    }
  }
  if (const CMemXMLElement* hex = root.FindChild("HexStringList")) {
    // Hex strings are taken by position, at most five; a list with fewer children leaves the rest
    // unchanged.
    for (int n = 1; n <= 5 && static_cast<size_t>(n) <= hex->GetChildCount(); ++n)
      PutSetting(profile, s::HexString,
                 hex->Children().At(static_cast<size_t>(n - 1))->Attributes().GetString("Command", ""), n);
  }
}

}  // namespace

namespace {

void WriteKeyList(CMemXMLElement& parent, std::string_view listName, std::string_view keyName,
                  const std::array<ShortcutKey, kShortcutKeysPerBar>& keys) {
  CMemXMLElement& list = AddEmpty(parent, listName);
  for (size_t i = 0; i < keys.size(); ++i) {
    CMemXMLAttrList& a = AddEmpty(list, keyName).Attributes();
    // Ids are made from the position, "F1" first, and the reader ignores them.
    a.SetString("Id", "F" + std::to_string(i + 1));
    a.SetString("Name", keys[i].label);
    a.SetString("Command", keys[i].command);
  }
}

// Keys are taken by position, whatever their Id says; missing attributes
// read as empty text.
size_t ReadKeyList(const CMemXMLElement* list, std::array<ShortcutKey, kShortcutKeysPerBar>& keys, bool& more) {
  if (list == nullptr) return 0;
  const size_t count = list->GetChildCount();
  // more is only ever set here, never cleared, so a long list on either bar sets the shared flag.
  if (count > keys.size()) more = true;
  for (size_t i = 0; i < keys.size() && i < count; ++i) {
    const CMemXMLAttrList& a = list->Children().At(i)->Attributes();
    keys[i] = {a.GetString("Name", ""), a.GetString("Command", "")};
  }
  // For example, a list of 12 children against 10 slots fills all 10 and returns 10.
  return std::min(count, keys.size());
}

}  // namespace

std::unique_ptr<CMemXMLElement> NewSessionRoot() {
  auto root = std::make_unique<CMemXMLElement>("SessionSettings");
  // Each root gets a new Guid, so each save writes a fresh one.
  root->Attributes().SetString("Guid", NewSessionGuid());
  root->Attributes().SetString("Version", VersionText());
  return root;
}

void WriteShortcutKeySection(CMemXMLElement& root, const ShortcutKeySet& keys) {
  CMemXMLElement& list = AddEmpty(root, "ShortcutKeyList");
  WriteKeyList(list, "ControlKeyList", "ControlKey", keys.ctrl);
  WriteKeyList(list, "ShiftKeyList", "ShiftKey", keys.shift);
}

ShortcutKeySection ReadShortcutKeySection(const CMemXMLElement& shortcutKeyList) {
  ShortcutKeySection section;
  section.ctrlPresent =
      ReadKeyList(shortcutKeyList.FindChild("ControlKeyList"), section.keys.ctrl, section.moreThanTen);
  section.shiftPresent =
      ReadKeyList(shortcutKeyList.FindChild("ShiftKeyList"), section.keys.shift, section.moreThanTen);
  return section;
}

std::unique_ptr<CMemXMLElement> BuildSessionTree(const SessionSources& in, SessionScope scope) {
  auto root = NewSessionRoot();
  WriteOptions(*root, in, scope);
  WriteFont(*root, in.profile);
  WriteMapping(*root, in.settings);
  // Options, FontSetup and CharacterMapping are written for every scope; Device and the command
  // lists only for a whole session.
  if (scope == SessionScope::Whole) {
    WriteDevice(*root, in.connection);
    WriteCommandLists(*root, in.profile);
  }
  return root;
}

std::optional<SystemError> SaveSessionFile(const std::string& path, const SessionSources& sources, SessionScope scope) {
  return WriteFileAtomically(path, BuildSessionTree(sources, scope)->ToText(true));
}

Result<std::unique_ptr<CMemXMLElement>> ReadSessionFile(const std::string& path) {
  // Only a regular file is read: a FIFO or a device is refused at once.
  std::string raw;
  // The size limit is the XML reader's own input limit.
  if (auto error = ReadRegularFile(path, xml::kMaxInputBytes, raw)) return std::move(*error);
  std::string text;
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i)
    if (raw[i] != '\r' || i + 1 == raw.size() || raw[i + 1] != '\n') text += raw[i];
  auto root = std::make_unique<CMemXMLElement>();
  std::string reason;
  // A parse failure carries error number 0 and the parser's reason as its detail.
  if (!root->ParseBuffer(text, &reason)) return SystemError{path, 0, "read", reason};
  return root;
}

SessionApplied ApplySession(const CMemXMLElement& root, SessionTargets& targets, SessionScope scope) {
  SessionApplied applied;
  // Every profile write below happens while this batch lives.
  ProfileBatch batch(targets.profile);
  // Sections are applied in this order, and a missing element is simply skipped.
  if (const CMemXMLElement* options = root.FindChild("Options")) ReadOptions(*options, targets, applied, scope);
  if (const CMemXMLElement* font = root.FindChild("FontSetup")) ReadFont(*font, targets, applied);
  if (const CMemXMLElement* mapping = root.FindChild("CharacterMapping")) ReadMapping(*mapping, targets);
  if (scope == SessionScope::Whole) {
    if (const CMemXMLElement* device = root.FindChild("Device")) {
      ReadDevice(*device, targets);
      // Set only when a Device element exists, and only for a whole session.
      applied.deviceRead = true;
    }
    ReadCommandLists(root, targets.profile);
  }
  return applied;
}

std::string SessionNameFromPath(const std::string& path) {
  const auto slash = path.find_last_of('/');
  // "/a/b/s.qts" gives "s.qts"; a path without a slash is returned whole, and one ending in a
  // slash gives an empty name.
  return path.substr(slash == std::string::npos ? 0 : slash + 1);
}

std::string WithSessionExtension(const std::string& path) {
  // ".qts" anywhere in the path leaves it as it is; "x" becomes "x.qts".
  return path.find(".qts") == std::string::npos ? path + ".qts" : path;
}

}  // namespace lintrova
