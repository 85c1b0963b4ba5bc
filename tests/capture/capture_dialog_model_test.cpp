// The "Log to File" and "Save To File" dialogs' logic without widgets: the
// day's default name, bare names into the data folder, the extension rules,
// the folder questions, the replace question, what is stored.
#include "capture/capture_dialog_model.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "settings/settings_table.h"
#include "tests/support/shown_errors.h"
#include "tests/support/temp_dir.h"
#include "tests/support/without_root_powers.h"

namespace lintrova {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
namespace s = settings;

// Builds CaptureDialogModel with a fixed date string, so default names are predictable. The data
// folder is created only by tests that need it.
class CaptureDialogModelTest : public ::testing::Test {
 protected:
  // maker turns on maker mode, the only mode in which Ok keeps bothForms.
  CaptureDialogModel Model(CaptureKind kind, bool maker = false) {
    return CaptureDialogModel(kind, profile_, errors_, AskThrough(prompt_), data_, maker, "12-31-2026");
  }
  // Controls with both the commands and responses boxes ticked, so OK is enabled.
  CaptureControls Both(std::string path) {
    CaptureControls c;
    c.commands = c.responses = true;
    c.path = std::move(path);
    return c;
  }
  // The texts of every prompt shown so far, in order; prompt_.Clear() empties them between steps.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& m : prompt_.Messages()) texts.push_back(m.text);
    return texts;
  }
  TempDir dir_;
  std::filesystem::path data_ = dir_ / "data";
  ProfileStore profile_{dir_ / "profile.conf"};
  RecordingPrompt prompt_;
  // Reported errors are shown through prompt_, so a reported error's message also appears in
  // Texts().
  testing::ShownErrors errors_{prompt_};
};

// With no stored history, the log proposes "log" plus the date and ".log", and the save proposes
// the date plus ".txt", both in the data folder. Both boxes start clear.
TEST_F(CaptureDialogModelTest, AnEmptyHistoryProposesTheDaysFileInTheDataFolder) {
  EXPECT_EQ(Model(CaptureKind::Log).Load().path, (data_ / "log12-31-2026.log").string());
  EXPECT_EQ(Model(CaptureKind::Save).Load().path, (data_ / "12-31-2026.txt").string());
  const CaptureControls opened = Model(CaptureKind::Log).Load();
  EXPECT_FALSE(opened.commands || opened.responses);
  // OptionsEnabled needs at least one of commands or responses ticked.
  EXPECT_FALSE(CaptureDialogModel::OptionsEnabled(opened)) << "OK is disabled with both boxes clear";
  CaptureControls one = opened;
  one.responses = true;
  EXPECT_TRUE(CaptureDialogModel::OptionsEnabled(one));
}

// A name with no folder and no point goes into the data folder with the kind's extension, so
// "site" becomes data/site.log.
TEST_F(CaptureDialogModelTest, OkPlacesABareNameInTheDataFolderAndStoresTheChoice) {
  std::filesystem::create_directories(data_);
  auto model = Model(CaptureKind::Log);
  CaptureControls c = Both("site");
  c.dataOnly = true;
  const auto choice = model.Ok(c, {});
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->path, (data_ / "site.log").string());
  // Both boxes give content 2; commands alone gives 0, as checked below.
  EXPECT_EQ(choice->content, 2);
  EXPECT_TRUE(choice->dataOnly);
  EXPECT_TRUE(prompt_.Messages().empty());
  // Stored: the boxes, the options and the history, which the next dialog shows.
  EXPECT_EQ(GetSetting(profile_, s::LfSndBuff), 1);
  EXPECT_EQ(GetSetting(profile_, s::DataOnly), 1);
  // A new model reads back the stored path, boxes and options, so the choice outlives the dialog.
  const CaptureControls next = Model(CaptureKind::Log).Load();
  EXPECT_EQ(next.path, (data_ / "site.log").string());
  EXPECT_TRUE(next.commands && next.responses && next.dataOnly);

  CaptureControls commandsOnly = Both((dir_ / "x.txt").string());
  commandsOnly.responses = false;
  // A full path with an extension is kept exactly as typed.
  EXPECT_EQ(model.Ok(commandsOnly, {})->content, 0) << "a path with a point keeps its extension";
  EXPECT_EQ(model.Ok(commandsOnly, {})->path, (dir_ / "x.txt").string());
}

// An empty path shows an error prompt and Ok returns nothing, which keeps the dialog open.
TEST_F(CaptureDialogModelTest, AnEmptyPathKeepsTheDialogOpen) {
  auto model = Model(CaptureKind::Save);
  EXPECT_FALSE(model.Ok(Both(""), {}));
  ASSERT_EQ(Texts(), std::vector<std::string>{"Please provide a valid file name."});
  EXPECT_EQ(prompt_.Messages()[0].icon, PromptIcon::Error);
}

// A missing folder triggers a question. No leaves the dialog open and creates nothing; Yes creates
// the whole chain, two levels here, and OK succeeds.
TEST_F(CaptureDialogModelTest, AMissingFolderIsCreatedWhenTheUserSaysSo) {
  auto model = Model(CaptureKind::Log);
  const auto folder = dir_ / "jobs" / "site";
  prompt_.QueueAnswer(PromptAnswer::No);
  EXPECT_FALSE(model.Ok(Both((folder / "a.log").string()), {}));
  EXPECT_FALSE(std::filesystem::exists(folder));
  prompt_.QueueAnswer(PromptAnswer::Yes);
  EXPECT_TRUE(model.Ok(Both((folder / "a.log").string()), {}));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(Texts()[0],
            "The folder:\n\n" + folder.string() + "\n\ndoes not exist. Do you want the folder to be created?");

  // A file where the folder should be.
  WriteFile(dir_ / "plain", "x");
  prompt_.Clear();
  // When a path component is a regular file, the folder is refused without a question and reported
  // as an ENOTDIR warning.
  EXPECT_FALSE(model.Ok(Both((dir_ / "plain" / "a.log").string()), {}));
  EXPECT_EQ(Texts(), std::vector<std::string>{"The folder:\n\n" + (dir_ / "plain").string() +
                                              "\n\nis invalid. Please reenter."});
  const auto reported = errors_.Errors();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].path, (dir_ / "plain").string());
  EXPECT_EQ(reported[0].error, ENOTDIR);
  EXPECT_EQ(reported[0].severity, ErrorSeverity::Warning);
}

// Root powers are dropped first, since root could create folders inside the read-only one. Two
// prompts follow, the create question and the failure, but only the failure is reported as an
// error.
TEST_F(CaptureDialogModelTest, AFolderThatCannotBeCreatedSaysWhy) {
  testing::WithoutRootPowers asAUser;
  std::filesystem::create_directory(dir_ / "locked");
  std::filesystem::permissions(dir_ / "locked",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  auto model = Model(CaptureKind::Save);
  const auto folder = dir_ / "locked" / "new";
  EXPECT_FALSE(model.Ok(Both((folder / "a.txt").string()), {}));
  ASSERT_EQ(Texts().size(), 2u);
  EXPECT_EQ(Texts()[1], "The folder:\n\n" + folder.string() +
                            "\n\ncan not be created. Please double check.\n\nThe system says: Permission denied.");
  const auto reported = errors_.Errors();
  ASSERT_EQ(reported.size(), 1u) << "the question is no error";
  EXPECT_EQ(reported[0].path, folder.string());
  EXPECT_EQ(reported[0].error, EACCES);
  EXPECT_EQ(reported[0].what, "create");
  EXPECT_EQ(reported[0].Message(), Texts()[1]);
}

// The replace question has three outcomes. No with no other name keeps the dialog open and leaves
// the file intact; No followed by another name uses that name; Yes empties a log at once. Append
// skips the question.
TEST_F(CaptureDialogModelTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
  const auto file = dir_ / "a.log";
  WriteFile(file, "old log");
  auto model = Model(CaptureKind::Log);
  // No, and no other name chosen: the dialog stays, the file is untouched.
  prompt_.QueueAnswer(PromptAnswer::No);
  // Ok calls its second argument after a No to get another name; nullopt means none was chosen.
  EXPECT_FALSE(model.Ok(Both(file.string()), [] { return std::nullopt; }));
  EXPECT_EQ(ReadFile(file), "old log");
  EXPECT_EQ(Texts()[0], "File " + file.string() + " already exists.  Do you want to replace it?");
  // No, then another name.
  prompt_.QueueAnswer(PromptAnswer::No);
  const auto other = model.Ok(Both(file.string()), [&] { return std::optional((dir_ / "b.log").string()); });
  ASSERT_TRUE(other);
  EXPECT_EQ(other->path, (dir_ / "b.log").string());
  // Yes: a log is emptied now, since logging writes into it.
  prompt_.QueueAnswer(PromptAnswer::Yes);
  EXPECT_TRUE(model.Ok(Both(file.string()), {}));
  EXPECT_EQ(ReadFile(file), "");
  // Appending asks nothing.
  WriteFile(file, "old log");
  prompt_.Clear();
  CaptureControls append = Both(file.string());
  append.append = true;
  EXPECT_TRUE(model.Ok(append, {}));
  EXPECT_TRUE(prompt_.Messages().empty());
}

// For a save, Yes only accepts the name: Ok leaves the old file untouched and stores the HTML
// option.
TEST_F(CaptureDialogModelTest, ASaveThatReplacesKeepsTheOldFileUntilTheNewOneIsWritten) {
  const auto file = dir_ / "a.html";
  WriteFile(file, "good page");
  auto model = Model(CaptureKind::Save);
  CaptureControls c = Both(file.string());
  c.html = true;
  prompt_.QueueAnswer(PromptAnswer::Yes);
  const auto choice = model.Ok(c, {});
  ASSERT_TRUE(choice);
  EXPECT_EQ(ReadFile(file), "good page");
  EXPECT_EQ(GetSetting(profile_, s::SfOptSaveHtml), 1);
}

// With html on, the rule replaces any extension, or appends one, with .html. With html off, it
// turns only .html into .txt and leaves other extensions such as .log alone. A point in a folder
// name like /a.b is ignored.
TEST_F(CaptureDialogModelTest, SaveExtensionRules) {
  struct Case {
    const char* path;
    bool html;
    const char* result;
  };
  const Case cases[] = {
      {"/a/site.txt", true, "/a/site.html"},  {"/a/site", true, "/a/site.html"},
      {"/a/site.html", false, "/a/site.txt"}, {"/a/site.log", false, "/a/site.log"},
      {"/a/site.log", true, "/a/site.html"},  {"/a.b/site", true, "/a.b/site.html"},
  };
  for (const Case& c : cases) EXPECT_EQ(CaptureDialogModel::HtmlExtensionRule(c.path, c.html), c.result) << c.path;
  // OK with "Save as HTML" writes the typed ".txt" name as ".html".
  CaptureControls html = Both((dir_ / "job.txt").string());
  html.html = true;
  // Ok applies the rule, so a typed job.txt is written as job.html.
  EXPECT_EQ(Model(CaptureKind::Save).Ok(html, {})->path, (dir_ / "job.html").string());
  // A bare name gets the extension of the kind.
  std::filesystem::create_directories(data_);
  EXPECT_EQ(Model(CaptureKind::Save).Ok(Both("job"), {})->path, (data_ / "job.txt").string());
}

// TakeBrowsedName adds the kind's extension when it is missing and stores the folder as
// SaveFilePath for the next browse. With html it applies the HTML rule.
TEST_F(CaptureDialogModelTest, BrowsedNames) {
  auto log = Model(CaptureKind::Log);
  EXPECT_EQ(log.TakeBrowsedName("/srv/jobs/site", false), "/srv/jobs/site.log");
  EXPECT_EQ(log.TakeBrowsedName("/srv/jobs/site.log", false), "/srv/jobs/site.log");
  EXPECT_EQ(GetSetting(profile_, s::SaveFilePath), "/srv/jobs");
  EXPECT_EQ(log.BrowseFolder(), "/srv/jobs");
  // A name without a folder returns nothing and shows the invalid-path prompt.
  EXPECT_FALSE(log.TakeBrowsedName("site", false));
  EXPECT_EQ(Texts(), std::vector<std::string>{"The path name is invalid.  Please try again."});
  EXPECT_EQ(Model(CaptureKind::Save).TakeBrowsedName("/srv/a.txt", true), "/srv/a.html");
}

// Ok keeps bothForms only in maker mode and clears it otherwise.
TEST_F(CaptureDialogModelTest, MakerModeOffersBothFormsInsteadOfDataOnly) {
  CaptureControls c = Both((dir_ / "m.log").string());
  c.bothForms = true;
  EXPECT_TRUE(Model(CaptureKind::Log, true).Ok(c, {})->bothForms);
  EXPECT_FALSE(Model(CaptureKind::Log, false).Ok(c, {})->bothForms);
}

// After LogOpenFailed both stored boxes read 0, so the next dialog, which loads them, does not
// start ticked.
TEST_F(CaptureDialogModelTest, AFailedLogStoresTheBoxesAsOff) {
  auto model = Model(CaptureKind::Log);
  ASSERT_TRUE(model.Ok(Both((dir_ / "a.log").string()), {}));
  model.LogOpenFailed();
  EXPECT_EQ(GetSetting(profile_, s::LfSndBuff), 0);
  EXPECT_EQ(GetSetting(profile_, s::LfRcvBuff), 0);
}

}  // namespace
}  // namespace lintrova
