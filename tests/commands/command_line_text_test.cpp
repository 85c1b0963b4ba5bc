// The command line under the panes: what a typed line becomes for
// SendCommandString with each line end and in hex mode, the bytes that then
// go out, the refusals of hex mode, and a Last Commands entry recalled as
// text that sends the same bytes again.
#include <gtest/gtest.h>

#include "commands/command_line_text.h"
#include "settings/escapes.h"

namespace lintrova {
namespace {

TEST(CommandLineTextTest, LineEndsAndHexMode) {
  struct Case {
    const char* typed;
    LineEnd end;
    bool hex;
    std::string bytes;  // what SendCommandString then writes
  };
  const Case cases[] = {
      {"VOL?", LineEnd::None, false, "VOL?"},
      {"VOL?", LineEnd::Cr, false, "VOL?\r"},
      {"VOL?", LineEnd::Lf, false, "VOL?\n"},
      {"VOL?", LineEnd::CrLf, false, "VOL?\r\n"},
      {"%1B0*18TC", LineEnd::Cr, false,
       "\x1b"
       "0*18TC\r"},  // escapes in the text
      {"a\\nb", LineEnd::None, false, "a\r\nb"},
      {"50%", LineEnd::Cr, false, "50%\r"},    // a trailing percent sign stays itself
      {"%4", LineEnd::Lf, false, "%4\n"},      // so does an unfinished escape
      {"c:\\", LineEnd::Cr, false, "c:\\\r"},  // and a trailing backslash
      {"", LineEnd::Cr, false, "\r"},          // Enter on an empty line sends the line end
      {"02 50 57 52 03", LineEnd::None, true, "\x02PWR\x03"},
      {"02 50 57 52 03", LineEnd::CrLf, true, "\x02PWR\x03\r\n"},
      {"0250575203", LineEnd::None, true, "\x02PWR\x03"},
      {"02,50:57-52\t03", LineEnd::None, true, "\x02PWR\x03"},
      {"2 a 0d", LineEnd::None, true, "\x02\x0a\x0d"},  // a lone digit is a byte
      {"25 5C 00", LineEnd::Lf, true, std::string("%\\\0\n", 4)},
      {"", LineEnd::Cr, true, ""},  // nothing to send in hex mode
  };
  for (const Case& c : cases) {
    const CommandLineText text = BuildCommandText(c.typed, c.end, c.hex);
    EXPECT_EQ(text.error, "") << c.typed;
    EXPECT_EQ(ExpandEscapes(text.text), c.bytes) << c.typed << " " << LineEndName(c.end);
  }
}

TEST(CommandLineTextTest, HexModeRefusesWhatIsNotHexadecimal) {
  EXPECT_EQ(BuildCommandText("02 5G", LineEnd::Cr, true).error, "'G' at position 5 is not a hexadecimal digit.");
  EXPECT_EQ(BuildCommandText("0x02", LineEnd::Cr, true).error, "'x' at position 2 is not a hexadecimal digit.");
  EXPECT_EQ(BuildCommandText("02 5G", LineEnd::Cr, true).text, "") << "nothing is sent";
}

TEST(CommandLineTextTest, PreviewShowsTheBytesThatGoOut) {
  EXPECT_EQ(PreviewBytes(BuildCommandText("02 50", LineEnd::CrLf, true)), "[02][50][0D][0A]");
  EXPECT_EQ(PreviewBytes(BuildCommandText("A%42", LineEnd::None, false)), "[41][42]");
}

TEST(CommandLineTextTest, RecalledEntriesSendTheSameBytes) {
  struct Case {
    std::string entry;
    const char* text;
    LineEnd end;
  };
  const Case cases[] = {
      {"VOL?\r", "VOL?", LineEnd::Cr},
      {"VOL?\r\n", "VOL?", LineEnd::CrLf},
      {"POWR1\n", "POWR1", LineEnd::Lf},
      {"50%\\\x1b\r", "50%25%5C%1B", LineEnd::Cr},
      {std::string("\x02\0\xff", 3), "%02%00%FF", LineEnd::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RecallText(c.entry), c.text);
    EXPECT_EQ(ExpandEscapes(BuildCommandText(RecallHex(c.entry), c.end, true).text), c.entry);
    EXPECT_EQ(ExpandEscapes(BuildCommandText(RecallText(c.entry), c.end, false).text), c.entry);
  }
}

TEST(CommandLineTextTest, RecalledInHexMode) { EXPECT_EQ(RecallHex("\x02PWR\x03\r"), "02 50 57 52 03"); }

TEST(CommandLineTextTest, StoredLineEndsOutsideTheRangeAreCr) {
  EXPECT_EQ(LineEndFromInt(3), LineEnd::CrLf);
  EXPECT_EQ(LineEndFromInt(4), LineEnd::Cr);
  EXPECT_EQ(LineEndFromInt(-1), LineEnd::Cr);
  EXPECT_EQ(LineEndBytes(LineEnd::CrLf), "\r\n");
}

}  // namespace
}  // namespace lintrova
