// Session files: the bytes written, round trips for every connection type,
// hand-written and damaged files, and what a session may never carry.
#include "persistence/session_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <regex>
#include <tuple>

#include "settings/settings_table.h"
#include "platform/version.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

namespace s = settings;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// One program's state: a profile file, the in-memory settings, the connection.
struct Program {
  // The profile writes to the given file, settings and connection start from their defaults, and
  // timeStamp travels beside the settings.
  explicit Program(const std::filesystem::path& file) : profile(file) {}
  ProfileStore profile;
  Settings settings;
  ConnectionParameters connection;
  bool timeStamp = false;

  SessionSources Sources() const { return {settings, connection, profile, timeStamp}; }
  // SaveSessionFile returns an error only on failure, so its absence means the file was written.
  bool Save(const std::string& path, SessionScope scope = SessionScope::Whole) {
    return !SaveSessionFile(path, Sources(), scope);
  }
  // Reads and applies; false (nothing applied) when the file cannot be read.
  bool Open(const std::string& path, SessionScope scope = SessionScope::Whole, SystemError* why = nullptr) {
    auto root = ReadSessionFile(path);
    // A read failure leaves every store as it was, and the SystemError goes to why when the caller
    // asked for it.
    if (!root) {
      if (why) *why = root.error();
      return false;
    }
    SessionTargets targets{settings, connection, profile, true};
    const SessionApplied applied = ApplySession(**root, targets, scope);
    // The time stamp switch changes only when the session carried one.
    if (applied.timeStamp) timeStamp = *applied.timeStamp;
    return true;
  }
};

// Each save writes a fresh Guid, so it is replaced by G for an exact comparison; the pattern takes
// 36 uppercase hex digits and dashes.
std::string WithoutGuid(std::string text) {
  return std::regex_replace(text, std::regex("Guid=\"[0-9A-F-]{36}\""), "Guid=\"G\"");
}

// The file lists Options, FontSetup, CharacterMapping, Device, ten Ctrl keys, ten Shift keys and
// five hex strings. Every entry is present, with an empty Command where nothing is set, and the
// password is written empty although the connection holds one.
TEST(SessionFile, WritesTheSchemaExactly) {
  TempDir dir;
  Program p(dir / "p.conf");
  p.connection.type = CommType::TcpIp;
  p.connection.address = "127.0.0.9";
  p.connection.password = "secret";
  // Key and hex string indices start at 1: index 2 lands in the F2 ControlKey and index 1 in the
  // first HexString.
  PutSetting(p.profile, s::SkCtrlF, "go%0D", 2);
  PutSetting(p.profile, s::HexString, "%01%02", 1);
  ASSERT_TRUE(p.Save((dir / "a.qts").string()));
  const std::string text = ReadFile(dir / "a.qts");
  std::string keys;
  for (int n = 1; n <= 10; ++n)
    keys += "<ControlKey Id=\"F" + std::to_string(n) + "\" Name=\"Ctrl+F" + std::to_string(n) + "\" Command=\"" +
            (n == 2 ? "go%0D" : "") + "\"/>\n";
  std::string shift;
  for (int n = 1; n <= 10; ++n)
    shift += "<ShiftKey Id=\"F" + std::to_string(n) + "\" Name=\"Shift+F" + std::to_string(n) + "\" Command=\"\"/>\n";
  const Version v = ProgramVersion();
  // Version is written as major.minor.patch.build from ProgramVersion, so the expected text
  // follows the running build.
  const std::string version = std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch) +
                              "." + std::to_string(v.build);
  const std::string expected =
      "<?xml version=\"1.0\"?>\n"
      "<SessionSettings Guid=\"G\" Version=\"" +
      version +
      "\">\n"
      "<Options ConnectOnStartup=\"false\" Timestamp=\"false\" HexMode=\"false\" RcvDataColor=\"16711680\" "
      "XmtDataColor=\"255\" CrToCrlf=\"false\" BreakOnCharacter=\"%0D%0A\" BreakOnByte=\"8\" LineBreakType=\"1\" "
      "TimeOutValue=\"1800\" SetTimeOut=\"false\" TimestampAllResponse=\"false\"/>\n"
      "<FontSetup Style=\"Terminal\" Height=\"9\" Weight=\"400\" CharacterSet=\"255\" ClipPrecision=\"2\" "
      "OutPrecision=\"1\" PitchAndFamily=\"49\" Quality=\"1\"/>\n"
      "<CharacterMapping LowCharacter=\"ASCII\" StandardCharacter=\"ASCII\" HighCharacter=\"ASCII\" "
      "SetLineBreak=\"false\"/>\n"
      "<Device ConnectionType=\"TCP/IP\" Name=\"\" Description=\"\" Model=\"\" Address=\"127.0.0.9\" "
      "TelnetPort=\"23\" Password=\"\" Rarura=\"2002\"/>\n"
      "<ShortcutKeyList>\n<ControlKeyList>\n" +
      keys + "</ControlKeyList>\n<ShiftKeyList>\n" + shift +
      "</ShiftKeyList>\n</ShortcutKeyList>\n"
      "<HexStringList>\n<HexString Command=\"%01%02\"/>\n<HexString Command=\"\"/>\n<HexString Command=\"\"/>\n"
      "<HexString Command=\"\"/>\n<HexString Command=\"\"/>\n</HexStringList>\n"
      "</SessionSettings>";
  EXPECT_EQ(WithoutGuid(text), expected);
  EXPECT_EQ(text.find("secret"), std::string::npos);
  // The Guid must be five groups of 8, 4, 4, 4 and 12 uppercase hex digits.
  EXPECT_TRUE(
      std::regex_search(text, std::regex("Guid=\"[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\"")));
}

TEST(SessionFile, TimingViewOptionsAreExtraAttributesThatOlderFilesLack) {
  TempDir dir;
  Program a(dir / "a.conf");
  a.settings.chunkTiming = true;
  a.settings.silenceBreakMs = 250;
  const std::string path = (dir / "t.qts").string();
  ASSERT_TRUE(a.Save(path));
  const std::string text = ReadFile(path);
  EXPECT_NE(text.find(" ChunkTiming=\"true\" SilenceBreakMs=\"250\"/>"), std::string::npos) << text;

  Program b(dir / "b.conf");
  ASSERT_TRUE(b.Open(path));
  EXPECT_TRUE(b.settings.chunkTiming);
  EXPECT_EQ(b.settings.silenceBreakMs, 250);
  // Opening stores the silence in b's profile as well as in its settings.
  EXPECT_EQ(GetSetting(b.profile, s::SilenceBreakMs), 250);

  // A silence out of range is ignored; a file without the attributes (an
  // older writer's) turns both off.
  WriteFile(dir / "bad.qts", std::regex_replace(text, std::regex("SilenceBreakMs=\"250\""), "SilenceBreakMs=\"-5\""));
  // b still holds 250 from the first open, so the unchanged value shows that -5 was ignored rather
  // than replaced by a default.
  ASSERT_TRUE(b.Open((dir / "bad.qts").string()));
  EXPECT_EQ(b.settings.silenceBreakMs, 250);
  WriteFile(dir / "old.qts", std::regex_replace(text, std::regex(" ChunkTiming=\"true\" SilenceBreakMs=\"250\""), ""));
  ASSERT_TRUE(b.Open((dir / "old.qts").string()));
  // Without the attributes, chunk timing goes off and the silence falls to 0, although b held 250.
  EXPECT_FALSE(b.settings.chunkTiming);
  EXPECT_EQ(b.settings.silenceBreakMs, 0);
}

// A connection type and the Device attributes a save of that type must contain.
struct DeviceCase {
  CommType type;
  std::vector<std::string> attributes;
};

// Each type writes ConnectionType, Name, Description and Model first, and USB writes nothing more.
// Serial fields are compared for serial types and network fields for network types; everything
// outside Device must come back whatever the type.
TEST(SessionFile, RoundTripForEveryConnectionType) {
  const DeviceCase cases[] = {
      {CommType::Rs232,
       {"SerialPort", "SerialSpeed", "SerialBits", "SerialStopBits", "SerialParity", "SerialFlowCtrl", "Rarura"}},
      {CommType::TcpIp, {"Address", "TelnetPort", "Password", "Rarura"}},
      {CommType::RaruraRs232,
       {"SerialPort", "SerialSpeed", "SerialBits", "SerialStopBits", "SerialParity", "SerialFlowCtrl", "Rarura"}},
      {CommType::RaruraTcpIp, {"Address", "TelnetPort", "Password", "Rarura"}},
      {CommType::Usb, {}}};
  for (const DeviceCase& c : cases) {
    SCOPED_TRACE(CommTypeName(c.type));
    TempDir dir;
    Program a(dir / "a.conf");
    a.connection.type = c.type;
    a.connection.comPort = "ttyUSB3";
    a.connection.comPort2 = "COM7";
    a.connection.line = {17, 3, 1, 1, 2};
    a.connection.address = "site-gw.example";
    a.connection.telnetPort = 2001;
    a.connection.raruraTelnetPort = 2006;
    a.settings.viewType = 1;
    a.settings.sendColor = 0x123456;
    a.settings.lowCharMap = 2;
    a.settings.stdCharMap = 1;
    a.settings.highCharMap = 3;
    a.settings.lineBreakCharMap = true;
    a.settings.connectStartup = true;
    a.timeStamp = true;
    // The font name ends in the two UTF-8 bytes of é, and the Shift label holds markup characters
    // and quotes; both must survive writing and reading.
    PutSetting(a.profile, s::LintrovaFont, "DejaVu Sans Mono \xC3\xA9");
    PutSetting(a.profile, s::TimestampResponseChunks, 1);
    PutSetting(a.profile, s::SkShiftFLbl, "Power <on> & \"off\"", 10);
    const std::string path = (dir / "s.qts").string();
    ASSERT_TRUE(a.Save(path));

    const std::string text = ReadFile(path);
    // Cuts the Device element from "<Device " up to, but not including, its "/>".
    const auto device =
        text.substr(text.find("<Device "), text.find("/>", text.find("<Device ")) - text.find("<Device "));
    std::string expectedDevice =
        std::string("<Device ConnectionType=\"") + CommTypeName(c.type) + "\" Name=\"\" Description=\"\" Model=\"\"";
    for (const auto& attribute : c.attributes)
      EXPECT_NE(device.find(" " + attribute + "=\""), std::string::npos) << attribute;
    EXPECT_EQ(device.substr(0, expectedDevice.size()), expectedDevice);
    if (c.type == CommType::Usb) {
      EXPECT_EQ(device, expectedDevice);
    }

    Program b(dir / "b.conf");
    ASSERT_TRUE(b.Open(path));
    EXPECT_EQ(b.connection.type, c.type);
    if (c.type == CommType::Rs232 || c.type == CommType::RaruraRs232) {
      EXPECT_EQ(b.connection.comPort, "ttyUSB3");
      EXPECT_EQ(b.connection.comPort2, "COM7");
      EXPECT_EQ(b.connection.line, a.connection.line);
      EXPECT_EQ(GetSetting(b.profile, s::ComPortNumber), "ttyUSB3");
      EXPECT_EQ(GetSetting(b.profile, s::Baudrate), 17);
    }
    if (c.type == CommType::TcpIp || c.type == CommType::RaruraTcpIp) {
      EXPECT_EQ(b.connection.address, "site-gw.example");
      EXPECT_EQ(b.connection.telnetPort, 2001);
      EXPECT_EQ(b.connection.raruraTelnetPort, 2006);
      EXPECT_EQ(GetSetting(b.profile, s::IPportRarura), 2006);
    }
    EXPECT_EQ(b.settings.viewType, 1);
    EXPECT_EQ(b.settings.sendColor, 0x123456);
    EXPECT_EQ(b.settings.lowCharMap, 2);
    EXPECT_EQ(b.settings.stdCharMap, 1);
    EXPECT_EQ(b.settings.highCharMap, 3);
    EXPECT_TRUE(b.settings.lineBreakCharMap);
    EXPECT_TRUE(b.settings.connectStartup);
    EXPECT_TRUE(b.timeStamp);
    EXPECT_EQ(b.settings.font.face, "DejaVu Sans Mono \xC3\xA9") << "accented bytes survive";
    EXPECT_EQ(GetSetting(b.profile, s::TimestampResponseChunks), 1);
    EXPECT_EQ(GetSetting(b.profile, s::SkShiftFLbl, 10), "Power <on> & \"off\"");
  }
}

TEST(SessionFile, ACustomRateTravelsBesideTheTableRate) {
  TempDir dir;
  Program a(dir / "a.conf");
  a.connection.type = CommType::Rs232;
  // The sixth field is a custom rate of 921600. The baud index 17 is written as SerialSpeed
  // 256000, the rate that the hand-written file below reads back as index 17.
  a.connection.line = {17, 0, 3, 0, 0, 921600};
  const std::string path = (dir / "s.qts").string();
  ASSERT_TRUE(a.Save(path));
  const std::string text = ReadFile(path);
  // An older reader finds the nearest table rate where it always looked.
  EXPECT_NE(text.find("SerialSpeed=\"256000\" "), std::string::npos) << text;
  EXPECT_NE(text.find("SerialCustomSpeed=\"921600\""), std::string::npos) << text;

  Program b(dir / "b.conf");
  ASSERT_TRUE(b.Open(path));
  EXPECT_EQ(b.connection.line, a.connection.line);
  EXPECT_EQ(GetSetting(b.profile, s::CustomBaudrate), 921600);

  // A session without the attribute runs at its table rate again.
  a.connection.line.customBaud = 0;
  ASSERT_TRUE(a.Save(path));
  EXPECT_EQ(ReadFile(path).find("SerialCustomSpeed"), std::string::npos);
  ASSERT_TRUE(b.Open(path));
  EXPECT_EQ(b.connection.line.customBaud, 0);
  EXPECT_EQ(GetSetting(b.profile, s::CustomBaudrate), 0);
}

// Element and attribute names match in any letter case, attributes may come in any order, and CRLF
// line ends are accepted. Worked: 'odd' gives parity index 1, 256000 gives baud index 17, and
// HexMode 'Yes' gives view type 1.
TEST(SessionFile, HandWrittenFileWithOddCaseAndOrder) {
  TempDir dir;
  WriteFile(dir / "h.qts",
            "<sessionsettings>\r\n"
            "  <device serialparity='odd' CONNECTIONTYPE='rarura rs-232' SerialSpeed=\"256000\" SerialPort=\"COM4\"/>\n"
            "  <OPTIONS hexmode='Yes' breakonbyte='16' LineBreakType='0'/>\n"
            "  <fontsetup style='Mono' height='12'/>\n"
            "  <ShortcutKeyList><ControlKeyList>"
            "<ControlKey Id='F3' Name='three' Command='c3'/><ControlKey Id='F1' Name='one' Command='c1'/>"
            "<ControlKey Id='F2' Command='c2'/></ControlKeyList></ShortcutKeyList>\n"
            "</SESSIONSETTINGS>\n");
  Program p(dir / "p.conf");
  // Label 4 is set beforehand; the file holds three keys, so the fourth must keep it.
  PutSetting(p.profile, s::SkCtrlFLbl, "keep", 4);
  ASSERT_TRUE(p.Open((dir / "h.qts").string()));
  EXPECT_EQ(p.connection.type, CommType::RaruraRs232);
  EXPECT_EQ(p.connection.line.parityIndex, 1);
  EXPECT_EQ(p.connection.line.baudIndex, 17);
  EXPECT_EQ(p.connection.comPort, "COM4");
  EXPECT_EQ(p.settings.viewType, 1);
  EXPECT_EQ(p.settings.userBreakByte, 16);
  EXPECT_EQ(p.settings.userLineBreak, 0);
  EXPECT_EQ(p.settings.font.face, "Mono");
  EXPECT_EQ(p.settings.font.height, 12);
  // Missing FontSetup attributes take the defaults the writer uses, Quality 1 and PitchAndFamily
  // 49.
  EXPECT_EQ(p.settings.font.quality, 1) << "missing Quality";
  EXPECT_EQ(p.settings.font.pitchAndFamily, 49) << "missing PitchAndFamily";
  // Keys by position, whatever their Id says; a missing Name is empty.
  EXPECT_EQ(GetSetting(p.profile, s::SkCtrlFLbl, 1), "three");
  EXPECT_EQ(GetSetting(p.profile, s::SkCtrlF, 1), "c3");
  EXPECT_EQ(GetSetting(p.profile, s::SkCtrlF, 2), "c1");
  EXPECT_EQ(GetSetting(p.profile, s::SkCtrlFLbl, 3), "");
  EXPECT_EQ(GetSetting(p.profile, s::SkCtrlF, 3), "c2");
  EXPECT_EQ(GetSetting(p.profile, s::SkCtrlFLbl, 4), "keep");
}

// Values the reader does not recognise leave the stored value. The unknown connection type keeps
// Rs232, speed 12345 keeps baud index 4 and the odd parity keeps index 2. The two paths are
// refused as ports, which stay COM1 and COM2.
TEST(SessionFile, UnknownTextsKeepTheStoredValue) {
  TempDir dir;
  WriteFile(dir / "u.qts",
            "<Other><Options/><Device ConnectionType='Carrier pigeon' SerialSpeed='12345' SerialParity='ODDISH'"
            " SerialPort='../../etc/passwd' Rarura='/home/u/file'/><CharacterMapping "
            "StandardCharacter='TRANSLATED'/></Other>");
  Program p(dir / "p.conf");
  p.connection.line.baudIndex = 4;
  p.connection.line.parityIndex = 2;
  p.settings.stdCharMap = 1;
  p.settings.crToCrLf = true;
  ASSERT_TRUE(p.Open((dir / "u.qts").string()));
  EXPECT_EQ(p.connection.type, CommType::Rs232);
  EXPECT_EQ(p.connection.line.baudIndex, 4);
  EXPECT_EQ(p.connection.line.parityIndex, 2);
  EXPECT_EQ(p.connection.comPort, "COM1") << "a path outside /dev is no serial port";
  EXPECT_EQ(p.connection.comPort2, "COM2");
  EXPECT_EQ(p.settings.stdCharMap, 1) << "the standard class has no translation";
  EXPECT_FALSE(p.settings.crToCrLf) << "a root of another name is applied all the same";
}

// Each damaged or missing file makes Open fail before anything is applied: sendColor keeps its
// default 255 and the profile file keeps its bytes.
TEST(SessionFile, DamagedFilesChangeNothingAndSayWhy) {
  TempDir dir;
  Program good(dir / "g.conf");
  good.connection.type = CommType::TcpIp;
  good.settings.sendColor = 77;
  ASSERT_TRUE(good.Save((dir / "full.qts").string()));
  const std::string full = ReadFile(dir / "full.qts");
  // Half the bytes of a complete file end inside the document, so the XML parse fails.
  WriteFile(dir / "cut.qts", full.substr(0, full.size() / 2));
  WriteFile(dir / "empty.qts", "");
  WriteFile(dir / "binary.qts", std::string("\x7F"
                                            "ELF\0\0\x01",
                                            7));

  // The error names the file, and the system's error number where the file
  // could not be read at all.
  const std::tuple<const char*, int, const char*, const char*> cases[] = {
      {"cut.qts", 0, "read", "it is not a well-formed XML document: "},
      {"empty.qts", 0, "read", "the file is empty"},
      {"binary.qts", 0, "read", "it is not a well-formed XML document: "},
      {"missing.qts", ENOENT, "open", "No such file or directory"},
  };
  for (const auto& [name, error, what, reason] : cases) {
    Program p(dir / "p.conf");
    // One stored setting gives p.conf bytes to compare before and after the failed open.
    PutSetting(p.profile, s::UserBreakChar, "%0A");
    const std::string before = ReadFile(dir / "p.conf");
    SystemError why;
    EXPECT_FALSE(p.Open((dir / name).string(), SessionScope::Whole, &why)) << name;
    EXPECT_EQ(why.path, (dir / name).string()) << name;
    EXPECT_EQ(why.error, error) << name;
    EXPECT_EQ(why.what, what) << name;
    // rfind(reason, 0) == 0 is a prefix test: in the XML cases the parser's own detail follows the
    // fixed text.
    EXPECT_EQ(why.Reason().rfind(reason, 0), 0u) << name << ": " << why.Reason();
    EXPECT_EQ(p.settings.sendColor, 255) << name;
    EXPECT_EQ(ReadFile(dir / "p.conf"), before) << name;
  }
}

TEST(SessionFile, PasswordNeverTravels) {
  TempDir dir;
  WriteFile(dir / "pw.qts",
            "<SessionSettings><Device ConnectionType='TCP/IP' Address='127.0.0.5' Password='stolen'/>"
            "</SessionSettings>");
  Program p(dir / "p.conf");
  p.connection.password = "mine";
  ASSERT_TRUE(p.Open((dir / "pw.qts").string()));
  // The file's address is applied but its password is not, and the password never reaches the
  // profile file; saving then writes none of the program's own password either.
  EXPECT_EQ(p.connection.password, "mine");
  EXPECT_EQ(p.connection.address, "127.0.0.5");
  EXPECT_EQ(ReadFile(dir / "p.conf").find("stolen"), std::string::npos);
  ASSERT_TRUE(p.Save((dir / "back.qts").string()));
  EXPECT_EQ(ReadFile(dir / "back.qts").find("mine"), std::string::npos);
}

// Out-of-range values fall back to the defaults the schema test shows: break byte 0 to 8, line
// break type 7 to 1, height 100000 to 9, empty style to Terminal, and port 70000 to 23. The
// address holding a semicolon and shell words is not taken as written.
TEST(SessionFile, HostileValuesAreBounded) {
  TempDir dir;
  WriteFile(dir / "h.qts",
            "<S><Options BreakOnByte='0' LineBreakType='7'/><FontSetup Height='100000' Style=''/>"
            "<Device ConnectionType='TCP/IP' Address='a;rm -rf ~' TelnetPort='70000'/></S>");
  Program p(dir / "p.conf");
  ASSERT_TRUE(p.Open((dir / "h.qts").string()));
  EXPECT_EQ(p.settings.userBreakByte, 8);
  EXPECT_EQ(p.settings.userLineBreak, 1);
  EXPECT_EQ(p.settings.font.height, 9);
  EXPECT_EQ(p.settings.font.face, "Terminal");
  EXPECT_EQ(p.connection.address, "192.168.254.254");
  EXPECT_EQ(p.connection.telnetPort, 23);
}

TEST(SessionFile, ColoursOutsideTheColourRangeAreIgnored) {
  TempDir dir;
  // -1, 2^32 and 2^24 all lie outside 0 to 0xFFFFFF, so each leaves the stored colours; the limits
  // 16777215 and 0 themselves are accepted below.
  for (const char* value : {"-1", "4294967296", "16777216"}) {
    SCOPED_TRACE(value);
    WriteFile(dir / "c.qts",
              std::string("<S><Options RcvDataColor='") + value + "' XmtDataColor='" + value + "'/></S>");
    Program p(dir / "p.conf");
    p.settings.recvColor = 0x112233;
    p.settings.sendColor = 0x445566;
    ASSERT_TRUE(p.Open((dir / "c.qts").string()));
    EXPECT_EQ(p.settings.recvColor, 0x112233);
    EXPECT_EQ(p.settings.sendColor, 0x445566);
  }
  WriteFile(dir / "c.qts", "<S><Options RcvDataColor='16777215' XmtDataColor='0'/></S>");
  Program p(dir / "p.conf");
  ASSERT_TRUE(p.Open((dir / "c.qts").string()));
  EXPECT_EQ(p.settings.recvColor, 0xFFFFFF);
  EXPECT_EQ(p.settings.sendColor, 0);
}

// Folders, FIFOs and files over the size limit are refused when opening, with EINVAL or EFBIG and
// a reason naming what the path is.
TEST(SessionFile, WhatIsNoSessionFileIsRefusedAtOnceWithItsCause) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder.qts");
  ASSERT_EQ(::mkfifo((dir / "fifo.qts").c_str(), 0600), 0);  // nobody writes: an open would block
  WriteFile(dir / "huge.qts", "");
  // 17 << 20 bytes is 17 MiB, just over the 16 MB limit; as a sparse file it takes almost no disk
  // space.
  std::filesystem::resize_file(dir / "huge.qts", 17u << 20);  // sparse
  const std::tuple<const char*, int, const char*> cases[] = {
      {"folder.qts", EINVAL, "it is a folder, not a file"},
      {"fifo.qts", EINVAL, "it is a FIFO (a named pipe), not a file"},
      {"huge.qts", EFBIG, "it is larger than 16 MB"},
  };
  for (const auto& [name, error, reason] : cases) {
    Program p(dir / "p.conf");
    SystemError why;
    EXPECT_FALSE(p.Open((dir / name).string(), SessionScope::Whole, &why)) << name;
    EXPECT_EQ(why.Reason(), reason) << name;
    EXPECT_EQ(why.path, (dir / name).string()) << name;
    EXPECT_EQ(why.error, error) << name;
    EXPECT_EQ(why.what, "open") << name;
  }
}

// A DisplayOnly save leaves out Device, the shortcut keys and TimestampAllResponse. A DisplayOnly
// open of a whole file takes the colour but leaves the connection type and the response time
// stamping setting as they were.
TEST(SessionFile, SettingsExportCarriesTheDisplayOnly) {
  TempDir dir;
  Program a(dir / "a.conf");
  a.connection.type = CommType::TcpIp;
  a.settings.recvColor = 4242;
  PutSetting(a.profile, s::TimestampResponseChunks, 1);
  const std::string path = (dir / "x.ltb").string();
  ASSERT_TRUE(a.Save(path, SessionScope::DisplayOnly));
  const std::string text = ReadFile(path);
  EXPECT_EQ(text.find("TimestampAllResponse"), std::string::npos);
  EXPECT_EQ(text.find("<Device"), std::string::npos);
  EXPECT_EQ(text.find("ShortcutKeyList"), std::string::npos);

  ASSERT_TRUE(a.Save((dir / "whole.qts").string()));
  Program b(dir / "b.conf");
  ASSERT_TRUE(b.Open((dir / "whole.qts").string(), SessionScope::DisplayOnly));
  EXPECT_EQ(b.settings.recvColor, 4242);
  EXPECT_EQ(b.connection.type, CommType::Rs232) << "an import touches no device";
  EXPECT_EQ(GetSetting(b.profile, s::TimestampResponseChunks), 0);
}

TEST(SessionFile, PathHelpers) {
  // Adds .qts to a name without an extension; a name that already ends in another extension is
  // left as it is.
  EXPECT_EQ(WithSessionExtension("/a/site"), "/a/site.qts");
  EXPECT_EQ(WithSessionExtension("/a/site.qts.bak"), "/a/site.qts.bak");
  // Returns the last path component, extension included.
  EXPECT_EQ(SessionNameFromPath("/a/b/site.qts"), "site.qts");
  EXPECT_EQ(SessionNameFromPath("site.qts"), "site.qts");
}

}  // namespace
}  // namespace lintrova
