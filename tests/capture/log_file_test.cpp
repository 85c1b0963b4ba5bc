// The log file: header, appending, continuation files past the size
// threshold, and the failures (cannot open, cannot write).
#include "capture/log_file.h"

#include "platform/error_prompt.h"
#include "settings/settings_table.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <regex>

#include "tests/support/full_device.h"
#include "tests/support/temp_dir.h"
#include "tests/support/without_root_powers.h"

namespace lintrova {
namespace {

using testing::ReadFile;
using testing::TempDir;

const std::regex kHeader(R"(Lintrova \d+\.\d+\.\d+\.\d+ logged on \d\d-\d\d-\d{4}\r\n\r\n)");

// The long-standing threshold, small enough to make continuation files quickly.
constexpr std::uintmax_t kSmallRollOver = 131072;

class LogFileTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string StripHeader(const std::string& text) {
    std::smatch match;
    EXPECT_TRUE(std::regex_search(text, match, kHeader) && match.position(0) == 0) << text.substr(0, 60);
    return text.substr(static_cast<size_t>(match.length(0)));
  }
  TempDir dir_;
  RecordingPrompt prompt_;
  std::vector<SystemError> warnings_;
  CFileUtil log_{[this](const SystemError& w) { warnings_.push_back(w); }};

  // What the Log to File command does: shows why the file cannot be opened.
  bool Open(const std::string& file, bool appending = false) {
    const auto error = log_.LogOpen(file, appending);
    if (error) prompt_.Show(ToPrompt(*error));
    return !error;
  }
};

TEST_F(LogFileTest, WritesTheHeaderThenTheLinesExactly) {
  ASSERT_TRUE(Open(path("a.log")));
  EXPECT_TRUE(log_.IsOpen());
  log_.LogWrite("\r\nCMD >> x");
  log_.LogWrite(std::string("\0\xFF", 2));
  log_.LogClose();
  log_.Flush();  // the writer thread has written everything
  log_.LogWrite("after close");
  EXPECT_EQ(StripHeader(ReadFile(path("a.log"))), std::string("\r\nCMD >> x\0\xFF", 12));
  EXPECT_EQ(CFileUtil::Header("12-31-2026"), "Lintrova 1.0.0.1 logged on 12-31-2026\r\n\r\n");
}

TEST_F(LogFileTest, ReopeningAppendsANewHeaderAfterTheOldContent) {
  ASSERT_TRUE(Open(path("a.log")));
  log_.LogWrite("one");
  ASSERT_TRUE(Open(path("a.log")));
  log_.LogWrite("two");
  log_.LogClose();
  log_.Flush();  // the writer thread has written everything
  const std::string rest = StripHeader(ReadFile(path("a.log")));
  ASSERT_EQ(rest.substr(0, 3), "one");
  EXPECT_EQ(StripHeader(rest.substr(3)), "two");
}

TEST_F(LogFileTest, AFileThatCannotBeOpenedIsReported) {
  const std::string missing = path("no-such-folder/a.log");
  EXPECT_FALSE(Open(missing));
  EXPECT_FALSE(log_.IsOpen());
  ASSERT_EQ(prompt_.Messages().size(), 1u);
  EXPECT_EQ(prompt_.Messages()[0].text,
            "Access denied.\n\nCannot open " + missing +
                ".\n\nAnother process is using it.\n\nThe system says: No such file or directory.");
  EXPECT_EQ(prompt_.Messages()[0].icon, PromptIcon::Error);
  const auto error = log_.LogOpen(missing);  // the value behind the text
  ASSERT_TRUE(error);
  EXPECT_EQ(error->path, missing);
  EXPECT_EQ(error->error, ENOENT);
  log_.LogWrite("nowhere");  // harmless
}

TEST_F(LogFileTest, ContinuesInNumberedFilesWithoutLosingAByte) {
  log_.SetRollOverSize(kSmallRollOver);
  ASSERT_TRUE(Open(path("site.log")));
  std::string written;
  for (int n = 0; n < 3000; ++n) {  // about 300 KB: two continuation files
    const std::string line = "\r\nRES >> line " + std::to_string(n) + std::string(90, '.');
    log_.LogWrite(line);
    written += line;
  }
  log_.LogClose();
  log_.Flush();  // the writer thread has written everything
  std::string read;
  for (const char* name : {"site.log", "site_1.log", "site_2.log"}) {
    const std::string text = ReadFile(path(name));
    EXPECT_LE(text.size(), kSmallRollOver + 200) << name;
    read += StripHeader(text);
  }
  EXPECT_EQ(read, written);
  EXPECT_FALSE(std::filesystem::exists(path("site_3.log")));
  EXPECT_EQ(log_.Path(0), path("site_2.log")) << "the newest file is the last logged file";
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(LogFileTest, ContinuationNames) {
  EXPECT_EQ(CFileUtil::ContinuationName("/tmp/a/site.log", 1), "/tmp/a/site_1.log");
  EXPECT_EQ(CFileUtil::ContinuationName("/tmp/a_b/log_x.txt", 2), "/tmp/a_b/log_x_2.log");
  EXPECT_EQ(CFileUtil::ContinuationName("/tmp/x", 1), "/tmp/x_1.log");
}

// A write error stops logging (a log with holes misleads) and is told once;
// the callers go on as before.
TEST_F(LogFileTest, AWriteErrorStopsLoggingAndIsReportedOnce) {
  const std::string full = testing::MakeFullDevice(dir_.path());
  if (full.empty()) GTEST_SKIP() << "making a device node needs root";
  std::vector<SystemError> stops;
  log_.SetStopSink([&stops](const SystemError& error) { stops.push_back(error); });
  ASSERT_TRUE(Open(full));
  for (int n = 0; n < 100; ++n) log_.LogWrite("chunk");
  log_.Flush();
  ASSERT_EQ(warnings_.size(), 1u);
  ASSERT_EQ(stops.size(), 1u);
  for (const SystemError& told : {warnings_[0], stops[0]}) {
    EXPECT_EQ(told.path, full);
    EXPECT_EQ(told.error, ENOSPC);
    EXPECT_EQ(told.what, "write");
    EXPECT_EQ(told.severity, ErrorSeverity::Error);
  }
  EXPECT_EQ(warnings_[0].Message(), "cannot write the log file " + full + ": No space left on device; logging stopped");
  EXPECT_EQ(stops[0].Message(), "cannot write the log file " + full + ": No space left on device");
  EXPECT_FALSE(log_.IsOpen());
  EXPECT_TRUE(log_.Failed());
  EXPECT_TRUE(prompt_.Messages().empty());
}

TEST_F(LogFileTest, AppendingPutsALineFeedBeforeTheNewHeader) {
  testing::WriteFile(path("a.log"), "old content");
  ASSERT_TRUE(Open(path("a.log"), true));
  log_.LogWrite("new");
  log_.LogClose();
  log_.Flush();  // the writer thread has written everything
  const std::string text = ReadFile(path("a.log"));
  ASSERT_EQ(text.substr(0, 12), "old content\n");
  EXPECT_EQ(StripHeader(text.substr(12)), "new");
}

TEST_F(LogFileTest, TheRollOverSizeSuitsADayOfLogging) {
  EXPECT_EQ(log_.RollOverSize(), std::uintmax_t{64} << 20);
  ProfileStore profile(dir_ / "p.conf");
  EXPECT_EQ(GetSetting(profile, settings::LfRollOverMB), 64);
}

// Two runs of the same log: the second never writes into a continuation
// file of the first, so reading the files in order never mixes two runs.
TEST_F(LogFileTest, ANewRunStartsAfterTheHighestContinuationFile) {
  log_.SetRollOverSize(kSmallRollOver);
  const std::string line(1000, 'x');
  std::map<std::string, std::string> firstRun;
  ASSERT_TRUE(Open(path("site.log")));
  for (int n = 0; n < 300; ++n) log_.LogWrite(line);  // about 300 KB: site_1 and site_2
  log_.LogClose();
  log_.Flush();  // the writer thread has written everything
  for (const char* name : {"site_1.log", "site_2.log"}) firstRun[name] = ReadFile(path(name));
  testing::WriteFile(path("site_7.log"), "kept");

  ASSERT_TRUE(Open(path("site.log")));  // full already: the first line rolls over
  for (int n = 0; n < 100; ++n) log_.LogWrite(line);
  log_.LogClose();
  log_.Flush();  // the writer thread has written everything
  for (const auto& [name, text] : firstRun) EXPECT_TRUE(ReadFile(path(name)) == text) << name << " was written again";
  EXPECT_EQ(ReadFile(path("site_7.log")), "kept");
  EXPECT_TRUE(std::filesystem::exists(path("site_8.log")));
  EXPECT_EQ(log_.Path(0), path("site_8.log"));
  EXPECT_EQ(CFileUtil::HighestContinuation(path("site.log")), 8);
}

TEST_F(LogFileTest, AFileDeletedWhileLoggingIsStartedAgainAndReportedOnce) {
  ASSERT_TRUE(Open(path("a.log")));
  log_.LogWrite("before");
  log_.Flush();
  std::filesystem::remove(path("a.log"));
  log_.LogWrite("after");
  log_.LogWrite(" and more");
  log_.LogClose();
  log_.Flush();  // the writer thread has written everything
  EXPECT_EQ(StripHeader(ReadFile(path("a.log"))), "after and more");
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0].Message(),
            "the log file " + path("a.log") + " was deleted while logging; it is started again");
  EXPECT_EQ(warnings_[0].path, path("a.log"));
  EXPECT_EQ(warnings_[0].severity, ErrorSeverity::Warning);
}

// A log whose folder went with it cannot be made again: logging stops, told
// once with the system's reason.
TEST_F(LogFileTest, AFileDeletedWithItsFolderStopsLogging) {
  std::filesystem::create_directory(dir_ / "gone");
  const std::string file = path("gone/a.log");
  std::vector<SystemError> stops;
  log_.SetStopSink([&stops](const SystemError& error) { stops.push_back(error); });
  ASSERT_TRUE(Open(file));
  log_.LogWrite("before");
  log_.Flush();
  std::filesystem::remove_all(dir_ / "gone");
  log_.LogWrite("after");
  log_.Flush();
  ASSERT_EQ(warnings_.size(), 1u);
  ASSERT_EQ(stops.size(), 1u);
  for (const SystemError& told : {warnings_[0], stops[0]}) {
    EXPECT_EQ(told.path, file);
    EXPECT_EQ(told.error, ENOENT);
    EXPECT_EQ(told.what, "open");
    EXPECT_EQ(told.severity, ErrorSeverity::Error);
  }
  EXPECT_EQ(stops[0].Message(),
            "the log file " + file + " was deleted and cannot be made again: No such file or directory");
  EXPECT_FALSE(log_.IsOpen());
  EXPECT_TRUE(log_.Failed());
}

TEST_F(LogFileTest, AFolderThatCannotBeWrittenKeepsTheTextAndAddsTheReason) {
  testing::WithoutRootPowers asAUser;
  std::filesystem::create_directory(path("locked"));
  std::filesystem::permissions(path("locked"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const std::string file = path("locked/a.log");
  EXPECT_FALSE(Open(file));
  ASSERT_EQ(prompt_.Messages().size(), 1u);
  const std::string text = prompt_.Messages()[0].text;
  const std::string specified = "Access denied.\n\nCannot open " + file + ".\n\nAnother process is using it.";
  EXPECT_EQ(text.substr(0, specified.size()), specified);
  EXPECT_NE(text.find("Permission denied", specified.size()), std::string::npos) << text;
}

}  // namespace
}  // namespace lintrova
