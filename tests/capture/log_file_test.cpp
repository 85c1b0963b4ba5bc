// The log file: header, appending, continuation files past the size
// threshold, and the failures (cannot open, cannot write).
#include "capture/log_file.h"

#include <gtest/gtest.h>

#include <regex>

#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

using testing::ReadFile;
using testing::TempDir;

const std::regex kHeader(R"(Lintrova \d+\.\d+\.\d+\.\d+ logged on \d\d-\d\d-\d{4}\r\n\r\n)");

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
  std::vector<std::string> warnings_;
  CFileUtil log_{prompt_, [this](const std::string& w) { warnings_.push_back(w); }};
};

TEST_F(LogFileTest, WritesTheHeaderThenTheLinesExactly) {
  ASSERT_TRUE(log_.LogOpen(path("a.log")));
  EXPECT_TRUE(log_.IsOpen());
  log_.LogWrite("\r\nCMD >> x");
  log_.LogWrite(std::string("\0\xFF", 2));
  log_.LogClose();
  log_.LogWrite("after close");
  EXPECT_EQ(StripHeader(ReadFile(path("a.log"))), std::string("\r\nCMD >> x\0\xFF", 12));
  EXPECT_EQ(CFileUtil::Header("12-31-2026"), "Lintrova 1.0.0.1 logged on 12-31-2026\r\n\r\n");
}

TEST_F(LogFileTest, ReopeningAppendsANewHeaderAfterTheOldContent) {
  ASSERT_TRUE(log_.LogOpen(path("a.log")));
  log_.LogWrite("one");
  ASSERT_TRUE(log_.LogOpen(path("a.log")));
  log_.LogWrite("two");
  log_.LogClose();
  const std::string rest = StripHeader(ReadFile(path("a.log")));
  ASSERT_EQ(rest.substr(0, 3), "one");
  EXPECT_EQ(StripHeader(rest.substr(3)), "two");
}

TEST_F(LogFileTest, AFileThatCannotBeOpenedIsReported) {
  const std::string missing = path("no-such-folder/a.log");
  EXPECT_FALSE(log_.LogOpen(missing));
  EXPECT_FALSE(log_.IsOpen());
  ASSERT_EQ(prompt_.Messages().size(), 1u);
  EXPECT_EQ(prompt_.Messages()[0].text, "Access denied.\n\nCannot open " + missing + ".\n\nAnother process is using it.");
  EXPECT_EQ(prompt_.Messages()[0].icon, PromptIcon::Error);
  log_.LogWrite("nowhere");  // harmless
}

TEST_F(LogFileTest, ContinuesInNumberedFilesWithoutLosingAByte) {
  ASSERT_TRUE(log_.LogOpen(path("site.log")));
  std::string written;
  for (int n = 0; n < 3000; ++n) {  // about 300 KB: two continuation files
    const std::string line = "\r\nRES >> line " + std::to_string(n) + std::string(90, '.');
    log_.LogWrite(line);
    written += line;
  }
  log_.LogClose();
  std::string read;
  for (const char* name : {"site.log", "site_1.log", "site_2.log"}) {
    const std::string text = ReadFile(path(name));
    EXPECT_LE(text.size(), CFileUtil::kRollOverSize + 200) << name;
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

TEST_F(LogFileTest, WriteErrorsAreReportedOnceAndNeverStopTheCaller) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ASSERT_TRUE(log_.LogOpen("/dev/full"));
  for (int n = 0; n < 100; ++n) log_.LogWrite("chunk");
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("/dev/full"), std::string::npos);
  EXPECT_NE(warnings_[0].find("No space left on device"), std::string::npos);
  EXPECT_TRUE(prompt_.Messages().empty());
}

}  // namespace
}  // namespace lintrova
