// The script validator on real files: every placement and comment rule, the
// messages with their exact texts, READFILE inlining, CR LF files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cctype>
#include <cstring>
#include <map>

#include "scripting/script_lines.h"
#include "scripting/script_validator.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

using testing::TempDir;
using testing::WriteFile;

// One row of the validator table. A row sets either `lines`, for a script that must pass, or
// `message`, for one that must be refused; the test branches on whether `lines` is null. Fields
// left out of a row's braces keep the defaults below, so most rows name only four or five values.
struct Case {
  const char* name;
  // Written as-is to a file named by `primaryName`, so it may hold CR LF line ends, a byte-order
  // mark or no final newline.
  const char* script;                           // main.txt
  // Each entry is written into the same temporary folder as the primary, so a READFILE of a bare
  // name finds it there.
  std::map<std::string, std::string> others{};  // further files in the folder
  // Either the lines stored, joined by "|" ...
  const char* lines = nullptr;
  // ... or the message; {P} is the primary path, {S} the secondary one.
  const char* message = nullptr;
  // Compared only on the refusal branch; every row that fails with an error icon can leave it out.
  PromptIcon icon = PromptIcon::Error;
  // Lets a row change only the primary's file name, as the upper-case extension row does with
  // "NAME.TXT".
  const char* primaryName = "main.txt";
};

// Replaces every occurrence of each mark, searching again from the start after each replacement.
// For example, "'{S}' does not exist." with secondary "/d/gone.txt" becomes "'/d/gone.txt' does
// not exist.". A row without READFILE has an empty secondary, so an {S} there would simply vanish.
std::string Fill(std::string text, const std::string& primary, const std::string& secondary) {
  for (auto [mark, value] : {std::pair{std::string("{P}"), primary}, std::pair{std::string("{S}"), secondary}})
    for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), value);
  return text;
}

// Puts a "|" between elements but not before the first, so {"BEGIN","END"} gives "BEGIN|END" and
// an empty vector gives "", which matches the empty-file row.
std::string Join(const std::vector<std::string>& lines) {
  std::string joined;
  for (const auto& l : lines) joined += (joined.empty() ? "" : "|") + l;
  return joined;
}

// Shared by several rows; {P} is filled with the primary path, so the same text serves any
// temporary folder.
const char* const kNoMatchingBeginEnd =
    "No matching BEGIN-END statement found in \n\n{P}\n\nPlease edit the script file and try again.";
const char* const kMoreThanOne =
    "{P}\n\nMore than one matching BEGIN-END statement is found.\nThere can only exist one matching BEGIN-END "
    "statement per script file.\n\nPlease edit the script and try again.";

// Rows are aggregate-initialised in field order: name, script, other files, then lines or
// (nullptr, message[, icon[, primaryName]]). Each name also becomes the test's name, so names must
// stay unique once punctuation is turned into underscores.
const Case kCases[] = {
    {"plain script",
     "GLOBALWAIT=3000\nTIMESTAMP\nBEGIN\nQIRC=POWR1\\r\nWAIT=50\nQIRC=POWR?\\r\nEND\n",
     {},
     "GLOBALWAIT=3000|TIMESTAMP|BEGIN|QIRC=POWR1\\r|WAIT=50|QIRC=POWR?\\r|END"},
    {"CR LF line ends", "BEGIN\r\nQIRC=a\r\n\r\nEND\r\n", {}, "BEGIN|QIRC=a|END"},
    {"lower-case keywords, lines kept as written", "begin\nqirc=Vol?\nend", {}, "begin|qirc=Vol?|end"},
    {"empty file", "", {}, ""},
    {"comments",
     "// a note\nBEGIN\n/* block\nQIRC=skipped\n*/ closes it\nQIRC=kept//not a comment\nEND\n",
     {},
     "BEGIN|QIRC=kept//not a comment|END"},
    {"GLOBALWAIT and TIMESTAMP after BEGIN",
     "BEGIN\nGLOBALWAIT=3000\nTIMESTAMP\nEND",
     {},
     "BEGIN|GLOBALWAIT=3000|TIMESTAMP|END"},
    {"HEX before BEGIN", "HEX\nBEGIN\nEND", {}, "HEX|BEGIN|END"},
    {"leading blank",
     " BEGIN\nEND",
     {},
     nullptr,
     " BEGIN\n\ncontains invalid script command.  Please edit the script and try again."},
    {"unknown keyword",
     "BEGIN\nSEND=1\nEND",
     {},
     nullptr,
     "SEND=1\n\ncontains invalid script command.  Please edit the script and try again."},
    {"HEX after BEGIN",
     "BEGIN\nHEX\nEND",
     {},
     nullptr,
     "HEX must be placed prior to BEGIN-END statement.\n\nPlease edit the script file and try again."},
    {"two BEGIN", "BEGIN\nEND\nBEGIN\nEND", {}, nullptr, kMoreThanOne},
    {"BEGIN without END", "BEGIN\nQIRC=a", {}, nullptr, kNoMatchingBeginEnd},
    {"CONNECT before BEGIN",
     "CONNECT:IP=127.0.0.1,23\nBEGIN\nEND",
     {},
     nullptr,
     "'CONNECT:IP=127.0.0.1,23'\n\nmust be placed within BEGIN-END statement.\n\nPlease edit the script file and try "
     "again."},
    {"CONNECT after BEGIN", "BEGIN\nCONNECT:IP=127.0.0.1,23\nEND", {}, "BEGIN|CONNECT:IP=127.0.0.1,23|END"},
    {"LOGFILE without extension",
     "LOGFILE=/tmp/log\nBEGIN\nEND",
     {},
     nullptr,
     "'LOGFILE=/tmp/log'\n\nis incomplete.\n\nIf you are trying to print \"%\", it must be represented in "
     "hexadecimal format.\n\nPlease edit the script file and try again."},
    {"LOGFILE then LOGBFILE",
     "LOGFILE=/tmp/a.log\nLOGBFILE=/tmp/b.log\nBEGIN\nEND",
     {},
     nullptr,
     "There can only be one LOGFILE per script file.\n\nPlease edit the script and try again."},
    {"LOGFILE without =",
     "LOGFILE\nBEGIN\nEND",
     {},
     nullptr,
     "'LOGFILE'\n\nis incomplete command in\n\n{P}.\n\nPlease edit the script file and try again."},
    {"LOOP NEXT LOOP NEXT",
     "BEGIN\nLOOP=2\nQIRC=a\nNEXT\nLOOP=3\nQIRC=b\nNEXT\nEND",
     {},
     "BEGIN|LOOP=2|QIRC=a|NEXT|LOOP=3|QIRC=b|NEXT|END"},
    {"nested LOOP",
     "BEGIN\nLOOP=2\nLOOP=3\nNEXT\nNEXT\nEND",
     {},
     nullptr,
     "Nested loop is currently not supported in this build",
     PromptIcon::Information},
    {"NEXT first",
     "BEGIN\nNEXT\nEND",
     {},
     nullptr,
     "No matching LOOP-NEXT statement found in \n\n{P}\n\nPlease edit the script file and try again."},
    {"upper-case extension",
     "BEGIN\nEND",
     {},
     nullptr,
     "{P}\n\ndoes not have the correct type of file extension.\n\nPlease edit the file and try again.",
     PromptIcon::Error,
     "NAME.TXT"},
    {"READFILE inlines the body",
     "BEGIN\nQIRC=first\nREADFILE=part.txt\nQIRC=last\nEND",
     {{"part.txt", "// part\r\nBEGIN\r\nQIRC=inner\r\nWAIT=20\r\nEND\r\nQIRC=after end\r\n"}},
     "BEGIN|QIRC=first|READFILE=part.txt|QIRC=inner|WAIT=20|EREAD=part.txt|QIRC=last|END"},
    {"READFILE before BEGIN",
     "READFILE=part.txt\nBEGIN\nEND",
     {{"part.txt", "BEGIN\nEND"}},
     nullptr,
     "'READFILE=part.txt'\n\nmust be placed within BEGIN-END statement.\n\nPlease edit the script file and try "
     "again."},
    {"READFILE of the primary",
     "BEGIN\nREADFILE=main.txt\nEND",
     {},
     nullptr,
     "{P}\nis the primary script file which is currently being referenced.\n\nPlease provide another file and try "
     "again."},
    {"READFILE of a missing file",
     "BEGIN\nREADFILE=gone.txt\nEND",
     {},
     nullptr,
     "'{S}' does not exist.\nPlease specify a valid file and try again."},
    {"secondary with GLOBALWAIT",
     "BEGIN\nREADFILE=part.txt\nEND",
     {{"part.txt", "BEGIN\nGLOBALWAIT=5\nEND"}},
     nullptr,
     "'{S}'\n\nis a secondary script file and\nit should not contain 'GLOBALWAIT=5' command.\n\nPlease edit the "
     "script file and try again."},
    {"secondary QIRC before its BEGIN",
     "BEGIN\nREADFILE=part.txt\nEND",
     {{"part.txt", "QIRC=x\nBEGIN\nEND"}},
     nullptr,
     "'QIRC=x'\n\nfound in {S}\n\nshould be contained within BEGIN-END statement.\n\nPlease edit the script file "
     "and try again."},
    {"secondary without END",
     "BEGIN\nREADFILE=part.txt\nEND",
     {{"part.txt", "BEGIN\nQIRC=x\n"}},
     nullptr,
     "No matching BEGIN-END statement found in \n\n{S}\n\nPlease edit the script file and try again."},
    {"secondary with two BEGIN",
     "BEGIN\nREADFILE=part.txt\nEND",
     {{"part.txt", "BEGIN\nBEGIN\nEND"}},
     nullptr,
     "{S}\n\nMore than one matching BEGIN-END statement is found.\nThere can only exist one matching BEGIN-END "
     "statement per script file.\n\nPlease edit the script and try again."},
    {"secondary command holding a keyword's letters",
     "BEGIN\nREADFILE=part.txt\nEND",
     {{"part.txt", "BEGIN\nQIRC=SENDTIME?\nEND"}},
     "BEGIN|READFILE=part.txt|QIRC=SENDTIME?|EREAD=part.txt|END"},  // The checks of ours: EXPECT and ONFAIL. Words that
                                                                    // only start like them,
    // and pieces of them, stay invalid as before.
    {"EXPECT and ONFAIL",
     "ONFAIL=STOP\nBEGIN\nQIRC=POWR1\\r\nEXPECT=Pwr1,800\nexpect=a,b\nonfail=continue\nEND",
     {},
     "ONFAIL=STOP|BEGIN|QIRC=POWR1\\r|EXPECT=Pwr1,800|expect=a,b|onfail=continue|END"},
    {"EXPECT before BEGIN",
     "EXPECT=Pwr1\nBEGIN\nEND",
     {},
     nullptr,
     "'EXPECT=Pwr1'\n\nmust be placed within BEGIN-END statement.\n\nPlease edit the script file and try again."},
    {"EXPECT without text",
     "BEGIN\nEXPECT=,500\nEND",
     {},
     nullptr,
     "'EXPECT=,500'\n\nis incomplete.\n\nEXPECT needs the text to wait for, and may give a time in milliseconds from "
     "1 to 600000 after a comma: EXPECT=text or EXPECT=text,ms.\n\nPlease edit the script file and try again."},
    {"EXPECT time of 0",
     "BEGIN\nEXPECT=Pwr1,0\nEND",
     {},
     nullptr,
     "'EXPECT=Pwr1,0'\n\nis incomplete.\n\nEXPECT needs the text to wait for, and may give a time in milliseconds "
     "from 1 to 600000 after a comma: EXPECT=text or EXPECT=text,ms.\n\nPlease edit the script file and try again."},
    {"ONFAIL with another value",
     "ONFAIL=MAYBE\nBEGIN\nEND",
     {},
     nullptr,
     "'ONFAIL=MAYBE'\n\nis not a correct script command.\n\nONFAIL must be ONFAIL=STOP or ONFAIL=CONTINUE.\n\n"
     "Please edit the script file and try again."},
    {"EXPECTS is no keyword",
     "BEGIN\nEXPECTS=x\nEND",
     {},
     nullptr,
     "EXPECTS=x\n\ncontains invalid script command.  Please edit the script and try again."},
    {"FAIL is no keyword",
     "BEGIN\nFAIL\nEND",
     {},
     nullptr,
     "FAIL\n\ncontains invalid script command.  Please edit the script and try again."},
    // BREAK, an extension of ours: the word alone, any case, within BEGIN-END.
    {"BREAK", "BEGIN\nQIRC=a\nBREAK\nbreak  \nEND", {}, "BEGIN|QIRC=a|BREAK|break  |END"},
    {"BREAK before BEGIN",
     "BREAK\nBEGIN\nEND",
     {},
     nullptr,
     "'BREAK'\n\nmust be placed within BEGIN-END statement.\n\nPlease edit the script file and try again."},
    {"BREAK with a value is no keyword",
     "BEGIN\nBREAK=250\nEND",
     {},
     nullptr,
     "BREAK=250\n\ncontains invalid script command.  Please edit the script and try again."},
    {"BREAKS is no keyword",
     "BEGIN\nBREAKS\nEND",
     {},
     nullptr,
     "BREAKS\n\ncontains invalid script command.  Please edit the script and try again."},
};

// Carries no state; each run takes its whole setup from GetParam().
class ScriptValidatorTable : public ::testing::TestWithParam<Case> {};

TEST_P(ScriptValidatorTable, LinesOrMessage) {
  const Case& c = GetParam();
  TempDir dir;
  // Each run gets a fresh TempDir, so files from one row never leak into another.
  const std::string primary = (dir / c.primaryName).string();
  WriteFile(primary, c.script);
  std::string secondary;
  for (const auto& [name, text] : c.others) WriteFile(dir / name, text);
  // Derives the secondary path from the first "READFILE=" in the script; 9 is the length of that
  // prefix. "BEGIN\nREADFILE=part.txt\nEND" yields "part.txt". If no newline follows, find gives
  // npos and substr keeps the rest of the text.
  if (const char* read = std::strstr(c.script, "READFILE=")) {
    std::string name(read + 9);
    secondary = (dir / name.substr(0, name.find('\n'))).string();
  }
  // Records every question the validator asks; answering yes would let a line through, so the
  // check at the end shows that no table row triggers a question at all.
  std::vector<PromptMessage> asked;
  const ScriptValidation v = ValidateScript(primary, DiskScriptFiles(), [&](const PromptMessage& q) {
    asked.push_back(q);
    return true;
  });
  // On an unexpected refusal the assertion prints the validator's message, or "no message", to
  // show why the script was refused.
  if (c.lines != nullptr) {
    ASSERT_TRUE(v.ok) << (v.message ? v.message->text : "no message");
    EXPECT_EQ(Join(v.lines), c.lines);
  } else {
    ASSERT_FALSE(v.ok);
    // A refusal without a message would make the dereference below invalid, hence ASSERT rather
    // than EXPECT.
    ASSERT_TRUE(v.message);
    EXPECT_EQ(v.message->text, Fill(c.message, primary, secondary));
    EXPECT_EQ(v.message->icon, c.icon);
  }
  // Holds for both branches: table rows must pass or fail without asking anything.
  EXPECT_TRUE(asked.empty());
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_';
// "CR LF line ends" becomes "CR_LF_line_ends". The unsigned char cast keeps std::isalnum defined
// for bytes above 127.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptValidatorTable, ::testing::ValuesIn(kCases), [](const auto& param) {
  std::string name = param.param.name;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

// A CLEAR line in a secondary file asks first; No stops validation without
// a further message, Yes keeps the line.
TEST(ScriptValidator, ClearInSecondaryFileAsks) {
  TempDir dir;
  WriteFile(dir / "main.txt", "BEGIN\nREADFILE=part.txt\nEND\n");
  WriteFile(dir / "part.txt", "BEGIN\nCLEAR\nEND\n");
  const std::string secondary = (dir / "part.txt").string();
  // Validates twice, once answering No and once Yes, reading the same two files each time.
  for (const bool yes : {false, true}) {
    std::vector<PromptMessage> asked;
    const ScriptValidation v =
        ValidateScript((dir / "main.txt").string(), DiskScriptFiles(), [&](const PromptMessage& q) {
          asked.push_back(q);
          return yes;
        });
    // Exactly one question per run: the single CLEAR line in the secondary file.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "'" + secondary +
                                 "'\nis a secondary script file to be sent within a script file.\n\nCLEAR command "
                                 "will clear all the data in buffer.\n\n Do you want to proceed with the command?");
    EXPECT_EQ(asked[0].buttons, PromptButtons::YesNo);
    // The answer alone decides the outcome, and neither answer produces a message, so a No ends
    // quietly.
    EXPECT_EQ(v.ok, yes);
    EXPECT_FALSE(v.message);
    if (yes) {
      // A kept CLEAR sits inside the inlined body, which the validator closes with an EREAD line
      // naming the secondary file.
      EXPECT_EQ(Join(v.lines), "BEGIN|READFILE=part.txt|CLEAR|EREAD=part.txt|END");
    }
  }
}

// With no connection up, a script must open one itself.
TEST(ScriptValidator, NoConnectionNeedsConnectLine) {
  // Aggregate-built validations with no file behind them; the third value is true exactly where
  // the lines hold a CONNECT.
  ScriptValidation withConnect{true, {"BEGIN", "CONNECT:IP=127.0.0.1,23", "END"}, true, std::nullopt, {}};
  ScriptValidation without{true, {"BEGIN", "END"}, false, std::nullopt, {}};
  // An empty optional means no refusal. With a CONNECT line there is none even when the second
  // argument is true.
  EXPECT_FALSE(CheckScriptCanConnect(withConnect, true));
  // With false as the second argument, a script without CONNECT is accepted too; only the
  // combination below is refused.
  EXPECT_FALSE(CheckScriptCanConnect(without, false));
  const auto refusal = CheckScriptCanConnect(without, true);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->text,
            "An error has occurred due to the following reasons:\n\n  a) No active connection is found.\n  b) No "
            "CONNECT command is found in the script.\n  c) CONNECT command must follow after BEGIN statement.\n\n"
            "Please edit the script and try again.");
}

TEST(ScriptValidator, MissingAndUnreadableFiles) {
  TempDir dir;
  const std::string missing = (dir / "none.txt").string();
  // A null prompt callback is passed because no question can arise before the file is read.
  EXPECT_EQ(ValidateScript(missing, DiskScriptFiles(), nullptr).message->text,
            "'" + missing + "' does not exist.\nPlease specify a valid file and try again.");
  // Each thing that is no plain script is refused at once with its cause:
  // a FIFO nobody writes to (an open would block for ever), a device that
  // never ends, a folder, a file over 16 MB.
  ASSERT_EQ(::mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
  // A folder named with a .txt extension, so it likewise passes the extension rule and is refused
  // for its type.
  std::filesystem::create_directory(dir / "folder.txt");
  WriteFile(dir / "huge.txt", "");
  // One byte over the limit; resizing leaves the file sparse, so the test writes no data to disk.
  std::filesystem::resize_file(dir / "huge.txt", DiskScriptFiles::kMaxScriptBytes + 1);  // sparse
  // Creating a character device may fail for want of privilege; `device` records whether the case
  // can run.
  const bool device = ::mknod((dir / "zero.txt").c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;
  const std::pair<const char*, const char*> cases[] = {
      {"fifo.txt", "it is a FIFO (a named pipe), not a file"},
      {"folder.txt", "it is a folder, not a file"},
      {"huge.txt", "it is larger than 16 MB"},
      {"zero.txt", "it is a character device, not a file"},
  };
  for (const auto& [name, reason] : cases) {
    // When mknod failed, the device row is skipped rather than failing the test.
    if (std::string(name) == "zero.txt" && !device) continue;  // mknod needs root
    SCOPED_TRACE(name);
    const std::string path = (dir / name).string();
    // The same text is expected whether the file is named directly or reached through READFILE.
    const std::string expected =
        "Cannot open " + path + ":\n\n" + reason + ".\n\nPlease specify a plain script file and try again.";
    EXPECT_EQ(ValidateScript(path, DiskScriptFiles(), nullptr).message->text, expected);
    // The same as a READFILE target.
    WriteFile(dir / "main.txt", std::string("BEGIN\nREADFILE=") + name + "\nEND\n");
    EXPECT_EQ(ValidateScript((dir / "main.txt").string(), DiskScriptFiles(), nullptr).message->text, expected);
  }
}

TEST(ScriptLines, KeysCommentsAndSplitting) {
  // The key is the upper-cased text before '=', so a lower-case line maps to the same keyword.
  EXPECT_EQ(script::LineKey("qirc=x"), "QIRC");
  EXPECT_EQ(script::LineKey("END"), "END");
  EXPECT_TRUE(script::IsKnownCommand("WAIT"));
  EXPECT_TRUE(script::IsKnownCommand("END"));
  // A leading blank makes a word unknown, which matches the "leading blank" table row.
  EXPECT_FALSE(script::IsKnownCommand(" BEG"));
  EXPECT_FALSE(script::IsKnownCommand("SEND"));
  // The literal is split in two because a hex escape would otherwise swallow the following 'a',
  // which is itself a hex digit. The byte-order mark is dropped; CR LF, a lone CR and LF each end
  // a line, and an empty line stays as an empty element.
  EXPECT_EQ(Join(script::SplitLines("\xEF\xBB\xBF"
                                    "a\r\nb\rc\n\nd")),
            "a|b|c||d");
  script::CommentFilter one;
  // A block comment that opens and closes on one line is skipped and leaves no open block, so the
  // next line is not skipped.
  EXPECT_TRUE(one.Skip("/**/"));
  EXPECT_FALSE(one.Skip("QIRC"));
}

}  // namespace
}  // namespace lintrova
