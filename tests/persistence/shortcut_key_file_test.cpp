// Shortcut-key files: export, import of the XML form and of the older text
// form (never rewritten), and the files that are refused.
#include "persistence/shortcut_key_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <csignal>
#include <filesystem>

#include "commands/command_aid_messages.h"
#include "platform/error_prompt.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Twenty records "label:command" with LF; `change` edits one before joining.
std::string TextForm(const std::function<void(std::vector<std::string>&)>& change = {}) {
  std::vector<std::string> lines;
  for (int n = 1; n <= 10; ++n) lines.push_back("Ctl " + std::to_string(n) + ":C" + std::to_string(n));
  for (int n = 1; n <= 10; ++n) lines.push_back("Sh " + std::to_string(n) + ":S" + std::to_string(n));
  if (change) change(lines);
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class KeyFileTest : public ::testing::Test {
 protected:
  // Writes `content` under `name` in the test's own folder and imports that path, so the extension
  // given in `name` decides which form the importer is asked to read.
  std::optional<ShortcutKeySet> Import(const std::string& name, const std::string& content) {
    WriteFile(dir_ / name, content);
    return ImportPath((dir_ / name).string());
  }
  // What the dialog does with the result: shows the notes and the failure.
  std::optional<ShortcutKeySet> ImportPath(const std::string& path) {
    // The warnings are shown before the result is checked, so on a failed import any notes come
    // before the error in the recorded messages.
    const auto keys = ImportShortcutKeyFile(path);
    ShowErrors(prompt_, keys.warnings);
    if (!keys) {
      // The error becomes a prompt message here, so the tests judge a refusal by its shown text
      // and icon rather than by the error value.
      prompt_.Show(ToPrompt(keys.error()));
      return std::nullopt;
    }
    return *keys;
  }
  // Returns only the texts, in the order shown; the tests check icons through prompt_.Messages()
  // instead.
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const PromptMessage& m : prompt_.Messages()) texts.push_back(m.text);
    return texts;
  }
  // Each test gets a fresh folder and a fresh recorder; tests call Clear() between steps so that
  // counts start from zero.
  TempDir dir_;
  RecordingPrompt prompt_;
};

TEST_F(KeyFileTest, ExportWritesTheSessionFamilysKeySectionAndImportReadsItBack) {
  // The extension is added only when the name lacks it: the check ignores case, so ".LK" is kept,
  // and it looks only at the last extension, so "keys.lk.old" still gets ".lk" appended.
  EXPECT_EQ(WithKeyFileExtension("keys"), "keys.lk");
  EXPECT_EQ(WithKeyFileExtension("/a/site.LK"), "/a/site.LK");
  EXPECT_EQ(WithKeyFileExtension("/a/keys.lk.old"), "/a/keys.lk.old.lk");

  // The whole set is compared after the round trip, so every key left by Cleared() must also
  // survive export and import unchanged.
  ShortcutKeySet keys = ShortcutKeySet::Cleared();
  keys.ctrl[0] = {"Power", "PWR%0D"};
  keys.shift[9] = {"Mute <&>", "MUTE\"1\""};  // markup is escaped in the file
  const std::string path = (dir_ / WithKeyFileExtension("keys")).string();
  // Export returns nothing on success and an error value on failure, hence ASSERT_FALSE here and
  // ASSERT_TRUE for the failed export below.
  ASSERT_FALSE(ExportShortcutKeyFile(path, keys));
  const std::string text = ReadFile(path);
  // rfind with position 0 is a prefix test: it gives 0 only when the text starts with the XML
  // declaration followed by the SessionSettings element and its Guid attribute.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>\n<SessionSettings Guid=\"", 0), 0u) << text;
  // The first Ctrl key is written with Id F1, the lists open right after a newline, and each
  // element sits on a line of its own.
  const auto list =
      text.find("\n<ShortcutKeyList>\n<ControlKeyList>\n<ControlKey Id=\"F1\" Name=\"Power\" Command=\"PWR%0D\"/>\n");
  EXPECT_NE(list, std::string::npos) << text;
  EXPECT_NE(
      text.find("<ShiftKey Id=\"F10\" Name=\"Mute &lt;&amp;&gt;\" Command=\"MUTE&quot;1&quot;\"/>\n</ShiftKeyList>\n"
                "</ShortcutKeyList>\n</SessionSettings>"),
      std::string::npos)
      << text;
  EXPECT_EQ(text.find("Options"), std::string::npos);  // nothing but the keys

  const auto back = ImportPath(path);
  ASSERT_TRUE(back);
  // On import a double quote in a command comes back as %22, so the expected set is edited before
  // comparing; the %0D already in the Ctrl command is left as it is.
  keys.shift[9].command = "MUTE%221%22";  // commands come in clean
  EXPECT_EQ(*back, keys);
  // Exactly one message follows this import, the restricted-shortcut notice.
  EXPECT_EQ(Shown(), std::vector<std::string>{std::string(messages::kShortcutRestricted.text)});

  // A failed export names the file and the system's reason under the
  // dialog's text, and keeps the error number.
  const std::string nowhere = (dir_ / "no-folder" / "keys.lk").string();
  // The parent folder does not exist, so the export fails while opening and keeps ENOENT as its
  // error number.
  const auto failed = ExportShortcutKeyFile(nowhere, keys);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->error, ENOENT);
  EXPECT_EQ(failed->severity, ErrorSeverity::Error);
  // The message is the dialog's text, a blank line, then "Cannot " followed by the path and the
  // system's reason.
  EXPECT_EQ(failed->Message().rfind("The shortcut keys could not be exported.\n\nCannot ", 0), 0u) << failed->Message();
  EXPECT_NE(failed->Message().find(": No such file or directory"), std::string::npos) << failed->Message();
}

TEST_F(KeyFileTest, XmlListsAreTakenByPositionTenAtMost) {
  // Ids run from F12 down to F1, yet keys land by element order: k1 goes to ctrl[0] although its
  // Id is F12, and k11 and k12 are dropped.
  std::string ctrl;
  for (int i = 1; i <= 12; ++i)
    ctrl += "<ControlKey Id='F" + std::to_string(13 - i) + "' Name='k" + std::to_string(i) + "' Command='c" +
            std::to_string(i) + "'/>";
  const auto keys =
      Import("many.lk", "<?xml version=\"1.0\"?>\n<SessionSettings><ShortcutKeyList><ControlKeyList>" + ctrl +
                            "</ControlKeyList><ShiftKeyList><ShiftKey Command='a;b'/>"
                            "<ShiftKey Name='Two'/></ShiftKeyList></ShortcutKeyList></SessionSettings>");
  ASSERT_TRUE(keys);
  EXPECT_EQ(keys->ctrl[0].label, "k1");
  EXPECT_EQ(keys->ctrl[9].command, "c10");
  EXPECT_EQ(keys->shift[0].label, "");  // a missing Name is empty
  // A semicolon in a command is encoded as %3B on the way in.
  EXPECT_EQ(keys->shift[0].command, "a%3Bb");
  // A ShiftKey element with no Command attribute gives an empty command.
  EXPECT_EQ(keys->shift[1].command, "");
  // Keys the file lacks come in empty, not with a "Shift+Fn" label.
  for (size_t i = 2; i < keys->shift.size(); ++i) EXPECT_EQ(keys->shift[i], ShortcutKey{}) << i;
  // A file with no ShiftKeyList at all is still accepted, and every Shift key comes in empty.
  const auto shiftless = Import("ctrl-only.lk",
                                "<?xml version=\"1.0\"?>\n<SessionSettings><ShortcutKeyList>"
                                "<ControlKeyList><ControlKey Name='A' Command='a'/></ControlKeyList>"
                                "</ShortcutKeyList></SessionSettings>");
  ASSERT_TRUE(shiftless);
  EXPECT_EQ(shiftless->ctrl[0], (ShortcutKey{"A", "a"}));
  EXPECT_EQ(shiftless->ctrl[1], ShortcutKey{});
  for (const auto& key : shiftless->shift) EXPECT_EQ(key, ShortcutKey{});
  // The prompt is not cleared between the two imports, and together they leave exactly two
  // messages: the notice first, then the note that only ten keys were taken.
  const auto shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], messages::kShortcutRestricted.text);
  EXPECT_NE(shown[1].find("Only the first ten"), std::string::npos);
}

TEST_F(KeyFileTest, TextFormIsImportedAndTheUsersFileStaysAsItWas) {
  const std::string path = (dir_ / "old.txt").string();
  // lines[0] and lines[1] are Ctrl records, and lines[12] is the third Shift record, which shows
  // up as shift[2].
  const auto keys = Import("old.txt", TextForm([](auto& lines) {
                             lines[0] = "Power:PWR%0D";
                             lines[1] = "Time 2:T=1230";
                             lines[12] = "In+2:SEL&2\r";  // a CR before the LF is no part of it
                           }));
  ASSERT_TRUE(keys);
  EXPECT_EQ(keys->ctrl[0].label, "Power");
  EXPECT_EQ(keys->ctrl[0].command, "PWR%0D");
  EXPECT_EQ(keys->ctrl[1].label, "Time 2");
  EXPECT_EQ(keys->ctrl[1].command, "T=1230");
  EXPECT_EQ(keys->shift[2].label, "In+2");
  // An ampersand in a text-form command becomes %26, the same kind of encoding the XML form gets.
  EXPECT_EQ(keys->shift[2].command, "SEL%262");
  // Records left unchanged keep their generated values; the last one is "Sh 10:S10".
  EXPECT_EQ(keys->shift[9].command, "S10");
  EXPECT_EQ(Shown(), std::vector<std::string>{std::string(messages::kShortcutRestricted.text)});

  // The file is not rewritten, nothing is written beside it, and it reads
  // the same again.
  const std::string before = ReadFile(path);
  // The file still begins with the first record exactly as it was written.
  EXPECT_EQ(before.rfind("Power:PWR%0D\n", 0), 0u);
  prompt_.Clear();
  // A second import of the untouched file gives the same set as the first.
  EXPECT_EQ(ImportPath(path), keys);
  EXPECT_EQ(ReadFile(path), before);
  // Only old.txt is left in the folder, so no converted copy or backup was made beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

TEST_F(KeyFileTest, LinesAfterTheTwentyRecordsAreReportedAsNotTaken) {
  const std::string path = (dir_ / "notes.txt").string();
  // Five lines follow the twenty records. Only "more notes" and "and more:x" hold text, so the
  // count is 2; a line shaped like a record is not taken either.
  const std::string text = TextForm() + "\nmore notes\n\n  \nand more:x\n";
  ASSERT_TRUE(Import("notes.txt", text));
  ASSERT_EQ(Shown().size(), 1u);
  // This note is the only message: the path, a blank line, then the count.
  EXPECT_EQ(Shown()[0], path + "\n\nholds 2 more lines after the twenty shortcut keys.  They were not imported.");
  // The note uses the information icon and the import still succeeds, unlike the refusals, which
  // show warnings.
  EXPECT_EQ(prompt_.Messages()[0].icon, PromptIcon::Information);
  EXPECT_EQ(ReadFile(path), text);
  // Trailing blank lines are nothing to report.
  prompt_.Clear();
  // An empty line and a line holding only CR both count as blank.
  ASSERT_TRUE(Import("blank.txt", TextForm() + "\n\r\n"));
  EXPECT_TRUE(Shown().empty());
}

TEST_F(KeyFileTest, AFifoOrADeviceIsRefusedAtOnceWithTheReason) {
  // A FIFO nobody writes to would block an ordinary open for ever.
  const std::string fifo = (dir_ / "keys.txt").string();
  // Nothing ever opens this FIFO for writing, so the refusal has to come from checking the file
  // type before reading.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(ImportPath(fifo));
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0], fifo + "\n\ncannot be imported: it is a FIFO (a named pipe), not a file.");
  // A folder, and a device like /dev/zero made here (never one under /dev).
  prompt_.Clear();
  // A ".lk" name does not make a folder importable.
  std::filesystem::create_directory(dir_ / "folder.lk");
  EXPECT_FALSE(ImportPath((dir_ / "folder.lk").string()));
  const std::string zero = (dir_ / "zero.txt").string();
  // mknod of a device may be refused without privilege; in that case only the folder's message is
  // checked.
  if (::mknod(zero.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0) {
    EXPECT_FALSE(ImportPath(zero));
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_NE(Shown()[1].find("it is a character device, not a file"), std::string::npos) << Shown()[1];
  }
  // at(0) is the folder's message in both branches because the prompt was cleared just before the
  // folder import.
  EXPECT_NE(Shown().at(0).find("it is a folder, not a file"), std::string::npos) << Shown()[0];
}

TEST_F(KeyFileTest, BadTextFormsAreRefusedAndLeaveTheFileAsItWas) {
  const std::string notFormat(messages::kNotAKeyFile.text);
  // Set numbers count all twenty records from 1, so l[4] is set 5 and l[19] is set 20. With two
  // colons the label becomes "Time:T=12", which is refused like "a_b". Nineteen records, a line
  // over 300 bytes, an empty file or binary content get only the general refusal.
  struct Case {
    const char* what;
    std::string content;
    std::string message;
  } cases[] = {
      {"label of eleven", TextForm([](auto& l) { l[4] = "ElevenChars:x"; }),
       "The label of command set 5 in the file being imported exceeds the maximum limit of 10 characters."},
      {"line without colon", TextForm([](auto& l) { l[13] = "no colon here"; }), notFormat},
      {"command of 256", TextForm([](auto& l) { l[19] = "L:" + std::string(256, 'c'); }),
       "The command strings of command set 20 in the file being imported exceeds the maximum limit of 255"},
      {"invalid label", TextForm([](auto& l) { l[10] = "a_b:x"; }),
       "Command set 11 in the file being imported contains"},
      // The last colon separates: a colon in a command leaves one in the label.
      {"two colons", TextForm([](auto& l) { l[1] = "Time:T=12:30"; }),
       "Command set 2 in the file being imported contains"},
      {"nineteen lines", TextForm([](auto& l) { l.pop_back(); }), notFormat},
      {"line over 300 bytes", TextForm([](auto& l) { l[0] = "L:" + std::string(400, 'c'); }), notFormat},
      {"empty file", "", notFormat},
      {"binary", std::string("\x00\x01\x02\xff", 4), notFormat},
  };
  // Each case rewrites bad.lk, a ".lk" name holding text, so the text form is tried under that
  // extension too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompt_.Clear();
    EXPECT_FALSE(Import("bad.lk", c.content));
    ASSERT_EQ(Shown().size(), 1u);
    // Each expected message is a prefix of what is shown, so a reason that names a set only has to
    // match its start.
    EXPECT_EQ(Shown()[0].rfind(c.message, 0), 0u) << Shown()[0];
    // Every refusal uses the warning icon.
    EXPECT_EQ(prompt_.Messages()[0].icon, PromptIcon::Warning);
    // A refused file is left byte for byte as it was written.
    EXPECT_EQ(ReadFile(dir_ / "bad.lk"), c.content);
  }
  // A command of exactly 255 characters is taken.
  EXPECT_TRUE(Import("edge.lk", TextForm([](auto& l) { l[19] = "TenCharsXY:" + std::string(255, 'c'); })));
}

TEST_F(KeyFileTest, FilesThatAreNeitherFormOrCannotBeReadAreRefused) {
  // The content is a valid text form, but ".xml" is neither accepted extension.
  EXPECT_FALSE(Import("keys.xml", TextForm()));  // neither ".lk" nor ".txt" in the name
  // Well-formed XML without a ShortcutKeyList, and XML that is cut off, both get the general
  // refusal, the same as the wrong extension.
  EXPECT_FALSE(Import("other.lk", "<?xml version=\"1.0\"?>\n<SessionSettings><Options/></SessionSettings>"));
  EXPECT_FALSE(Import("broken.lk", "<?xml version=\"1.0\"?>\n<SessionSettings><ShortcutKeyList>"));
  EXPECT_EQ(Shown(), std::vector<std::string>(3, std::string(messages::kNotAKeyFile.text)));
  prompt_.Clear();
  EXPECT_FALSE(ImportPath((dir_ / "missing.lk").string()));
  // A missing file is reported as the path, a blank line, "cannot be imported: " and the system's
  // reason, not with the general refusal.
  EXPECT_EQ(Shown().at(0), (dir_ / "missing.lk").string() + "\n\ncannot be imported: No such file or directory.");
}

TEST_F(KeyFileTest, ImportingTheTextFormWritesNothingEvenWhenNothingCouldBeWritten) {
  const std::string text = TextForm();
  WriteFile(dir_ / "keys.txt", text);
  {
    // A file-size limit that would make any write fail (for root as well).
    rlimit saved{};
    // The current limits are saved so they can be put back right after the import.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the test
    // process.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // With a soft limit of one byte, any write of more than one byte would fail.
    small.rlim_cur = 1;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The import succeeds under this limit, which shows it writes nothing.
    EXPECT_TRUE(ImportPath((dir_ / "keys.txt").string()));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
  }
  // The file is unchanged, and the folder check below finds no other file made.
  EXPECT_EQ(ReadFile(dir_ / "keys.txt"), text);
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

}  // namespace
}  // namespace lintrova
