// The rendering rules: character mapping per class, pattern and count line
// breaks, the hexadecimal groups and the string filters.
#include "traffic/render.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace lintrova {
namespace {

using namespace std::string_literals;

// Mapping codes per byte class, as the cases show: 0 normal, 1 hexadecimal, 2 translated, 3
// hidden. Low is 0x00–0x1F, standard 0x20–0x7F, and high 0x80–0xFF.
struct MappingCase {
  const char* name;
  int low, standard, high;
  std::string data;
  std::string expected;
};

// NUL is dropped even when every class is normal. Code 2 names only low bytes; for standard or
// high bytes it leaves them as they are. Each case is also rendered byte by byte with RenderByte
// and must give the same string, so these settings carry no state from one byte to the next.
TEST(RenderText, MapsEachByteClass) {
  const MappingCase cases[] = {
      {"all normal drops only NUL", 0, 0, 0, "A\0B\x01\x7F\x80\xFF"s, "AB\x01\x7F\x80\xFF"s},
      {"translated low names", 2, 0, 0, "\x09\x0D\x0A"s, "[TAB][CR][LF]"},
      {"translated first and last", 2, 0, 0, "\x00\x1F\x1B"s, "[NUL][US][ESC]"},
      {"low as hexadecimal", 1, 0, 0,
       "\x00\x1B"
       "A"s,
       "[00][1B]A"},
      {"standard as hexadecimal", 0, 1, 0, " ~\x7F"s, "[20][7E][7F]"},
      {"high as hexadecimal", 0, 0, 1,
       "\x80\xFF"
       "a"s,
       "[80][FF]a"},
      {"low hidden", 3, 0, 0,
       "\x01"
       "a\x1F"s,
       "a"},
      {"standard hidden", 0, 3, 0, "ab\x01"s, "\x01"},
      {"high hidden", 0, 0, 3,
       "\x80"
       "a\xFF"s,
       "a"},
      {"translated applies to the low class only", 0, 2, 2, "a\x80"s, "a\x80"},
  };
  for (const MappingCase& c : cases) {
    Settings settings;
    settings.lowCharMap = c.low;
    settings.stdCharMap = c.standard;
    settings.highCharMap = c.high;
    CLintrovaUtil util(settings);
    EXPECT_EQ(util.RenderText(c.data), c.expected) << c.name;
    std::string byByte;
    for (const char b : c.data) byByte += util.RenderByte(static_cast<unsigned char>(b));
    EXPECT_EQ(byByte, c.expected) << c.name;
  }
}

// The mapping is changed after the util is built and takes effect on the next call, so the util
// reads the settings at call time.
TEST(RenderText, FollowsAMappingChangeAtTheNextCall) {
  Settings settings;
  CLintrovaUtil util(settings);
  EXPECT_EQ(util.RenderText("\r"), "\r");
  settings.lowCharMap = kMapTranslated;
  EXPECT_EQ(util.RenderText("\r"), "[CR]");
}

// Reads %XX codes with hex digits in either case and keeps the last two as upper-case groups. A
// code with a bad or missing digit is skipped, so "%G1%0A" gives "[0A]", and text without codes
// gives "".
TEST(BuildBreakPattern, UsesTheLastTwoCodes) {
  const std::pair<std::string, std::string> cases[] = {
      {"%0D%0A", "[0D][0A]"},
      {"%0A", "[0A]"},
      {"%1B%5B%30", "[5B][30]"},
      {"%0d%0a", "[0D][0A]"},
      {"", ""},
      {"0D0A", ""},
      {"%0D%0", "[0D]"},
      {"%FF%00", "[FF][00]"},
      {"%", ""},
      {"%G1%0A", "[0A]"},
  };
  for (const auto& [pattern, expected] : cases) EXPECT_EQ(BuildBreakPattern(pattern), expected) << pattern;
}

struct BreakCase {
  const char* name;
  // The same code is set for the low, standard and high classes.
  int mapping;  // all three classes
  std::string pattern;
  bool interpret;
  std::string data;
  std::string expected;
};

// userLineBreak 1 selects pattern breaks, and lineBreakCharMap turns the interpretation on. In the
// hex view, the pattern's groups are replaced by "\r\n": "OK\r\n" becomes "[4F][4B]\r\n". For
// "%1B%5B%30", only "[5B][30]" is matched, so "\x1B[0" becomes "[1B]\r\n".
TEST(RenderText, BreaksOnThePatternWhenInterpreted) {
  const BreakCase cases[] = {
      {"hex view, CR LF pattern", 1, "%0D%0A", true, "OK\r\n", "[4F][4B]\r\n"},
      {"hex view, not interpreted", 1, "%0D%0A", false, "OK\r\n", "[4F][4B][0D][0A]"},
      {"normal view: bytes break the line themselves", 0, "%0D%0A", true, "OK\r\n", "OK\r\n"},
      {"pattern of one code", 1, "%0A", true, "A\nB", "[41]\r\n[42]"},
      {"three-code pattern keeps its last two", 1, "%1B%5B%30", true, "\x1B[0", "[1B]\r\n"},
      {"pattern of NUL", 1, "%00", true, std::string("a\0b", 3), "[61]\r\n[62]"},
      {"pattern without codes breaks nothing", 1, "0D0A", true, "\r\n", "[0D][0A]"},
  };
  for (const BreakCase& c : cases) {
    Settings settings;
    settings.lowCharMap = settings.stdCharMap = settings.highCharMap = c.mapping;
    settings.userLineBreak = 1;
    settings.userBreakChar = c.pattern;
    settings.lineBreakCharMap = c.interpret;
    CLintrovaUtil util(settings);
    EXPECT_EQ(util.RenderText(c.data), c.expected) << c.name;
  }
}

// Builds the expected groups for the count-break tests.
std::string Groups(std::string_view data) { return CLintrovaUtil::FormatHexBytes(data); }

// userLineBreak 0 breaks after every userBreakByte bytes. The count carries over between calls:
// chunks of 5, 5 and 10 bytes break after bytes 8 and 16.
TEST(RenderHexWithBreaks, FixedCountCarriesAcrossChunks) {
  Settings settings;
  settings.userLineBreak = 0;
  settings.userBreakByte = 8;
  settings.lineBreakCharMap = true;
  CLintrovaUtil util(settings);
  const std::string data = "ABCDEFGHIJKLMNOPQRST";  // 20 bytes in chunks of 5, 5 and 10
  std::string shown = util.RenderHexWithBreaks(data.substr(0, 5));
  shown += util.RenderHexWithBreaks(data.substr(5, 5));
  shown += util.RenderHexWithBreaks(data.substr(10));
  EXPECT_EQ(shown, Groups(data.substr(0, 8)) + "\r\n" + Groups(data.substr(8, 8)) + "\r\n" + Groups(data.substr(16)));

  // The HTML form counts on its own and breaks with "<BR>\n".
  EXPECT_EQ(util.RenderHexHtml(data.substr(0, 10)), Groups(data.substr(0, 8)) + "<BR>\n" + Groups(data.substr(8, 2)));
  // The plain count stood at 4 after 20 bytes. Once reset, nine bytes break after the eighth.
  util.ResetBreakCounter();
  EXPECT_EQ(util.RenderHexWithBreaks("abcdefghi"), Groups("abcdefgh") + "\r\n" + Groups("i"));
}

TEST(RenderHexWithBreaks, PatternModeAndNoInterpretation) {
  Settings settings;
  settings.userLineBreak = 1;
  settings.lineBreakCharMap = true;
  CLintrovaUtil util(settings);
  // No pattern is set here, yet the CR LF bytes become the break, so the default pattern covers CR
  // LF.
  EXPECT_EQ(util.RenderHexWithBreaks("OK\r\nA"), "[4F][4B]\r\n[41]");
  settings.lineBreakCharMap = false;
  EXPECT_EQ(util.RenderHexWithBreaks("OK\r\n"), "[4F][4B][0D][0A]");
  settings.userLineBreak = 0;
  settings.userBreakByte = 2;
  EXPECT_EQ(util.RenderHexWithBreaks("abcde"), Groups("abcde")) << "count breaks need the option";
}

// All 256 byte values, each as "[%02X]"; an empty input gives "".
TEST(FormatHexBytes, WritesEveryByteValueAsAnUpperCaseGroup) {
  std::string all, expected;
  for (int b = 0; b < 256; ++b) {
    all += static_cast<char>(b);
    char group[8];
    std::snprintf(group, sizeof group, "[%02X]", b);
    expected += group;
  }
  EXPECT_EQ(CLintrovaUtil::FormatHexBytes(all), expected);
  EXPECT_EQ(CLintrovaUtil::FormatHexBytes(""), "");
}

// util_ is declared after settings_, so settings_ is built first in member order. SetFilter puts
// the same bytes into both string fields of the entry.
class StringFilters : public ::testing::Test {
 protected:
  void SetFilter(int index, std::string bytes, bool active = true) {
    settings_.filters[static_cast<size_t>(index)] = {active, bytes, bytes, true};
  }
  Settings settings_;
  CLintrovaUtil util_{settings_};
};

// Every occurrence is cut, and the characters around it, spaces included, stay.
TEST_F(StringFilters, RemoveEveryOccurrenceAndKeepTheRest) {
  SetFilter(0, "ERROR");
  EXPECT_EQ(util_.ApplyStringFilters("ERROR: bad ERROR x\r\n", FilterForm::Text), ": bad  x\r\n");
  SetFilter(0, "ERROR", false);
  EXPECT_EQ(util_.ApplyStringFilters("ERROR", FilterForm::Text), "ERROR") << "inactive filters do nothing";
}

// Filters 0, 1 and 9 apply in list order, with the gaps inactive. In the hexadecimal form they
// match their groups, so "[41][42]" and "[FF][00]" go and "[58]" is left. Once low and high map to
// hexadecimal, the text form of "\xFF\x00" is "[FF][00]" too.
TEST_F(StringFilters, ApplyInListOrderInTheRenderedForm) {
  SetFilter(0, "AB");
  SetFilter(1, "\xFF\x00"s);
  SetFilter(9, "C");
  EXPECT_EQ(util_.ApplyStringFilters("xABCy", FilterForm::Text), "xy");
  EXPECT_EQ(util_.ApplyStringFilters("[41][42][58][FF][00]", FilterForm::Hexadecimal), "[58]");
  settings_.lowCharMap = settings_.highCharMap = kMapHexadecimal;
  EXPECT_EQ(util_.ApplyStringFilters("a[FF][00]b", FilterForm::Text), "ab") << "text form follows the mapping";
}

// Under the normal mapping a NUL renders to "", and with standard hidden "hidden" renders to ""
// too. Empty patterns match nothing.
TEST_F(StringFilters, EntriesThatRenderToNothingOrAreInvalidNeverMatch) {
  SetFilter(0, "\0"s);  // NUL is not shown, so the filter renders to ""
  settings_.stdCharMap = kMapHidden;
  SetFilter(1, "hidden");
  EXPECT_EQ(util_.ApplyStringFilters("text", FilterForm::Text), "text");

  // The truncated code "%4" makes ConvertStringFilter raise one prompt message (id 61523), and the
  // resulting filter does not match the literal text "ab%4".
  RecordingPrompt prompt;
  settings_.stdCharMap = kMapNormal;
  settings_.filters[2] = ConvertStringFilter("ab%4", true, prompt);
  ASSERT_EQ(prompt.Messages().size(), 1u);
  EXPECT_EQ(prompt.Messages()[0].stringId, 61523);
  EXPECT_EQ(util_.ApplyStringFilters("ab%4 ab", FilterForm::Text), "ab%4 ab");
}

// "ab" moves the count to 2. Filtering the hex groups afterwards must leave it there.
TEST_F(StringFilters, HexadecimalFormNeverMovesTheBreakCounter) {
  settings_.userLineBreak = 0;
  settings_.userBreakByte = 4;
  settings_.lineBreakCharMap = true;
  SetFilter(0, "OK");
  util_.RenderHexWithBreaks("ab");
  util_.ApplyStringFilters("[4F][4B]", FilterForm::Hexadecimal);
  EXPECT_EQ(util_.BreakCount(), 2);
}

// A random check that filtering the raw bytes equals filtering their hex groups. Seed 11 makes the
// 500 rounds repeat exactly.
TEST_F(StringFilters, FilteringBytesEqualsFilteringTheirHexadecimalGroups) {
  std::mt19937 random(11);
  auto bytes = [&](size_t maxLength) {
    // The length runs from 1 to maxLength, because the remainder is 0..maxLength-1 and one is
    // added.
    std::string b(1 + random() % maxLength, ' ');
    // Picks from five bytes, CR, LF, NUL, 'A' and 0xFF. The literal's terminating NUL is never
    // chosen.
    for (char& c : b) c = "\r\n\0A\xFF"[random() % 5];
    return b;
  };
  for (int round = 0; round < 500; ++round) {
    // Every filter slot gets 1 to 3 bytes and is active about half the time.
    for (int f = 0; f < kStringFilterCount; ++f) SetFilter(f, bytes(3), random() % 2 == 0);
    const std::string data = bytes(60);
    ASSERT_EQ(util_.FormatHexBytesFiltered(data),
              util_.ApplyStringFilters(CLintrovaUtil::FormatHexBytes(data), FilterForm::Hexadecimal))
        << "round " << round;
  }
}

// The first toggle gives viewType 1 and maps summing to 3. The second gives 0 with a sum of 0, so
// the translated low map set before is not restored.
TEST(ViewType, TogglesBetweenAsciiAndHex) {
  Settings settings;
  settings.lowCharMap = kMapTranslated;
  CLintrovaUtil::ToggleViewType(settings);
  EXPECT_EQ(settings.viewType, 1);
  EXPECT_EQ(settings.lowCharMap + settings.stdCharMap + settings.highCharMap, 3);
  EXPECT_TRUE(CLintrovaUtil::IsHexView(settings));
  CLintrovaUtil::ToggleViewType(settings);
  EXPECT_EQ(settings.viewType, 0);
  EXPECT_EQ(settings.lowCharMap + settings.stdCharMap + settings.highCharMap, 0);
}

}  // namespace
}  // namespace lintrova
