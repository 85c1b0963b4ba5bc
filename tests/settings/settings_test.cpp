// Settings: the defaults of a fresh profile, the load order's rules and the
// writer run at exit.
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A store on a file that does not exist yields every default, raises no prompt and creates no
// file.
TEST(Settings, FreshProfileDefaults) {
  TempDir dir;
  ProfileStore store(dir / "p.conf");
  RecordingPrompt prompt;
  ConnectionParameters c;
  const Settings s = LoadSettings(store, false, c, prompt);
  EXPECT_EQ(s.splitType, 0);
  EXPECT_EQ(s.viewType, 0);
  EXPECT_EQ(s.sendColor, 255);
  EXPECT_EQ(s.recvColor, 16711680);
  EXPECT_EQ(s.font.face, "Terminal");
  EXPECT_EQ(s.font.height, 9);
  EXPECT_EQ(s.font.pitchAndFamily, 0x31);
  EXPECT_EQ(s.userLineBreak, 1);
  EXPECT_EQ(s.userBreakChar, "%0D%0A");
  EXPECT_EQ(s.userBreakByte, 8);
  EXPECT_EQ(c.type, CommType::Rs232);
  EXPECT_EQ(c.comPort, "COM1");
  EXPECT_EQ(c.comPort2, "COM2");
  EXPECT_EQ(LineSettingsText(c.line), "9600-N-8-1");
  EXPECT_EQ(c.address, "192.168.254.254");
  EXPECT_EQ(c.telnetPort, 23);
  EXPECT_EQ(c.raruraTelnetPort, 2002);
  EXPECT_TRUE(prompt.Messages().empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "p.conf")) << "loading writes nothing";
}

// The same store is loaded twice. The stored 1 is honoured only when the second argument of
// LoadSettings is true; with false the field stays false.
TEST(Settings, TimestampResponseChunksNeedsTheMakerFlag) {
  TempDir dir;
  WriteFile(dir / "p.conf", "[Settings]\nTimestampResponseChunks=1\n");
  ProfileStore store(dir / "p.conf");
  RecordingPrompt prompt;
  ConnectionParameters c;
  EXPECT_FALSE(LoadSettings(store, false, c, prompt).timestampResponseChunks);
  EXPECT_TRUE(LoadSettings(store, true, c, prompt).timestampResponseChunks);
}

// The start-up COM port is read from ComPortNumber. ComPortNum in the same section has no effect
// on it.
TEST(Settings, StartUpPortComesFromComPortNumberNotTheDialogsKey) {
  TempDir dir;
  WriteFile(dir / "p.conf", "[Settings]\nComPortNum=COM7\nComPortNumber=COM3\nCommType=9\n");
  ProfileStore store(dir / "p.conf");
  RecordingPrompt prompt;
  ConnectionParameters c;
  LoadSettings(store, false, c, prompt);
  EXPECT_EQ(c.comPort, "COM3");
  EXPECT_EQ(c.type, CommType::Rs232) << "an unknown connection type reads as RS-232";
}

// For values outside 0 to 4 the type falls back to RS-232, and the store's warning callback is
// called exactly once per load, with the stored text quoted. A value of 4 is taken as USB with no
// warning.
TEST(Settings, AnUnknownConnectionTypeIsReportedOnce) {
  TempDir dir;
  for (const char* stored : {"9", "-1"}) {
    WriteFile(dir / "p.conf", std::string("[Settings]\nCommType=") + stored + "\n");
    std::vector<std::string> warnings;
    ProfileStore store(dir / "p.conf", [&](const std::string& w) { warnings.push_back(w); });
    RecordingPrompt prompt;
    ConnectionParameters c;
    LoadSettings(store, false, c, prompt);
    EXPECT_EQ(c.type, CommType::Rs232);
    ASSERT_EQ(warnings.size(), 1u) << stored;
    EXPECT_EQ(warnings[0], std::string("the stored connection type \"CommType\"=") + stored +
                               " is not one of 0 to 4; using RS-232 (0)");
  }
  WriteFile(dir / "p.conf", "[Settings]\nCommType=4\n");
  std::vector<std::string> warnings;
  ProfileStore store(dir / "p.conf", [&](const std::string& w) { warnings.push_back(w); });
  RecordingPrompt prompt;
  ConnectionParameters c;
  LoadSettings(store, false, c, prompt);
  EXPECT_EQ(c.type, CommType::Usb);
  EXPECT_TRUE(warnings.empty());
}

// Each bad escape leaves the filter invalid with no bytes and adds one prompt, three in all. Hex
// digits are read in either case, and %25 gives a literal percent sign.
TEST(Settings, AFilterWithLettersThatAreNoHexNumberIsRefused) {
  RecordingPrompt prompt;
  for (const char* text : {"%ZZ", "ab%G1", "%0z"}) {
    const StringFilter f = ConvertStringFilter(text, true, prompt);
    EXPECT_FALSE(f.valid) << text;
    EXPECT_TRUE(f.bytes.empty()) << text;
  }
  ASSERT_EQ(prompt.Messages().size(), 3u);
  EXPECT_EQ(prompt.Messages()[0].stringId, 61523);
  EXPECT_EQ(ConvertStringFilter("%0d%0A%25", true, prompt).bytes, "\r\n%");
}

// Filter 2 ends in the incomplete escape %0, so it is dropped with the only warning prompt. Filter
// 3 turns backslash and n into CR LF, and stays inactive because it has no StrFilterCheck3 key.
TEST(Settings, StringFiltersAreConvertedAndIncompleteEscapesReported) {
  TempDir dir;
  WriteFile(dir / "p.conf",
            "[Settings]\nStrFilter1=ERROR\nStrFilterCheck1=1\nStrFilter2=%0D%0\nStrFilterCheck2=1\n"
            "StrFilter3=a\\nb%25\n");
  ProfileStore store(dir / "p.conf");
  RecordingPrompt prompt;
  ConnectionParameters c;
  const Settings s = LoadSettings(store, false, c, prompt);
  EXPECT_TRUE(s.filters[0].active);
  EXPECT_EQ(s.filters[0].bytes, "ERROR");
  EXPECT_FALSE(s.filters[1].valid);
  EXPECT_TRUE(s.filters[1].bytes.empty());
  EXPECT_EQ(s.filters[2].bytes, "a\r\nb%");
  EXPECT_FALSE(s.filters[2].active);
  ASSERT_EQ(prompt.Messages().size(), 1u);
  EXPECT_EQ(prompt.Messages()[0].stringId, 61523);
  EXPECT_EQ(prompt.Messages()[0].icon, PromptIcon::Warning);
}

// The connection type comes from the third argument, not from Settings, and is stored as its
// number, 3 here. Untouched fields are written with their defaults. The whole file is compared, so
// both the order and the count of keys matter.
TEST(Settings, ExitWriterStoresItsThirteenKeysInOrder) {
  TempDir dir;
  ProfileStore store(dir / "p.conf");
  Settings s;
  s.splitType = 3;
  s.lastSession = "/home/u/a.qts";
  WriteExitSettings(store, s, CommType::RaruraTcpIp);
  EXPECT_EQ(ReadFile(dir / "p.conf"),
            "[Settings]\nSplitType=3\nLintrovaType=0\nCarRtnLnFeed=0\nSendColor=255\nRecvColor=16711680\n"
            "LoadLastSession=0\nLastSession=/home/u/a.qts\nTimestampResponseChunks=0\nCommType=3\n"
            "LowCharMap=0\nStdCharMap=0\nHighCharMap=0\nLineBreakCharMap=0\n");
}

// Keys are unique as section/key pairs, so one key name may appear in two sections. KeyName fills
// a %d pattern. On an empty store, GetSetting gives the indexed default label Shift+F7, an empty
// address, and 384 for WtPane0 when called with 384.
TEST(SettingsTable, EveryKeyIsDefinedOnce) {
  std::set<std::string> seen;
  auto add = [&](std::string_view section, std::string_view key) {
    EXPECT_TRUE(seen.insert(std::string(section) + "/" + std::string(key)).second) << key;
  };
  for (const auto* s : settings::AllIntSettings()) add(s->section, s->key);
  for (const auto* s : settings::AllStringSettings()) add(s->section, s->key);
  EXPECT_EQ(KeyName("SkCtrlF%dLbl", 4), "SkCtrlF4Lbl");
  TempDir dir;
  ProfileStore store(dir / "p.conf");
  EXPECT_EQ(GetSetting(store, settings::SkShiftFLbl, 7), "Shift+F7");
  EXPECT_EQ(GetSetting(store, settings::IPaddressN, 2), "");
  EXPECT_EQ(GetSetting(store, settings::WtPane0, 0, 384), 384);
}

}  // namespace
}  // namespace lintrova
