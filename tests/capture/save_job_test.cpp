// Saving into a file the user keeps: a new file through a temporary file
// and a rename, an append in place, and the failures (an unwritable folder,
// a full disk, a cancel), none of which may cost the good file that was
// there.
#include "capture/save_job.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "capture/kept_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/without_root_powers.h"

namespace lintrova {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

SaveRecord RecordOf(size_t entries, size_t bytes) {
  SaveRecord r;
  for (size_t n = 0; n < entries; ++n) {
    auto e = std::make_shared<const TrafficRecord>(TrafficRecord{{}, Side::Response, std::string(bytes, 'r')});
    r.responses.push_back(e);
    r.all.push_back(e);
  }
  return r;
}

SaveRequest TextRequest() {
  SaveRequest request;
  request.content = SaveContent::Both;
  return request;
}

size_t FilesIn(const std::filesystem::path& folder) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(SaveJob, ReplacesWholeAndAppendsInPlace) {
  TempDir dir;
  const auto file = dir / "a.txt";
  WriteFile(file, "old");
  const SaveRecord record = RecordOf(2, 3);
  ASSERT_TRUE(SaveCapture(TextRequest(), record, file.string(), false).ok);
  EXPECT_EQ(ReadFile(file), "\r\nRES >> rrr\r\nRES >> rrr");
  ASSERT_TRUE(SaveCapture(TextRequest(), record, file.string(), true).ok);
  EXPECT_EQ(ReadFile(file), "\r\nRES >> rrr\r\nRES >> rrr\r\nRES >> rrr\r\nRES >> rrr") << "no header on append";
  EXPECT_EQ(FilesIn(dir.path()), 1u) << "no temporary file left";
}

TEST(SaveJob, ASymbolicLinkIsWrittenThroughToItsTarget) {
  TempDir dir;
  WriteFile(dir / "real.txt", "old");
  std::filesystem::create_symlink(dir / "real.txt", dir / "link.txt");
  ASSERT_TRUE(SaveCapture(TextRequest(), RecordOf(1, 1), (dir / "link.txt").string(), false).ok);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.txt"));
  EXPECT_EQ(ReadFile(dir / "real.txt"), "\r\nRES >> r");
}

TEST(SaveJob, AnUnwritableFolderIsReportedWithItsReasonAndTheGoodFileStays) {
  TempDir dir;
  const auto folder = dir / "locked";
  std::filesystem::create_directory(folder);
  WriteFile(folder / "a.txt", "good");
  std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  testing::WithoutRootPowers asAUser;
  const SaveOutcome outcome = SaveCapture(TextRequest(), RecordOf(1, 10), (folder / "a.txt").string(), false);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.reason, "Permission denied");
  EXPECT_EQ(ReadFile(folder / "a.txt"), "good");
  EXPECT_EQ(SaveFailureText("/x/a.txt", outcome.reason),
            "Cannot save /x/a.txt.\n\nThe file was left as it was.\n\nThe system says: Permission denied.");
}

TEST(SaveJob, ACancelledSaveLeavesTheOldFileAsItWas) {
  TempDir dir;
  const auto file = dir / "a.txt";
  WriteFile(file, "good");
  std::atomic<bool> cancel{false};
  const SaveRecord record = RecordOf(4000, 1000);  // about 4 MB: several chunks
  const auto cancelHalfWay = [&cancel](size_t done, size_t total) {
    if (done * 2 > total) cancel = true;
  };
  for (const bool append : {false, true}) {
    cancel = false;
    const SaveOutcome outcome = SaveCapture(TextRequest(), record, file.string(), append, &cancel, cancelHalfWay);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(ReadFile(file), "good") << (append ? "append" : "replace");
    EXPECT_EQ(FilesIn(dir.path()), 1u);
  }
}

// A full disk, made as a small tmpfs in a mount namespace of a child
// process: the save fails with the system's reason, and neither a replaced
// nor an appended file loses its good content.
TEST(SaveJob, AFullDiskFailsTheSaveAndKeepsTheGoodFile) {
  TempDir dir;
  const auto reportFile = dir / "report";
  const pid_t child = ::fork();
  if (child == 0) {
    std::string report;
    const int flags = ::geteuid() == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS;
    if (::unshare(flags) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=256k") != 0)
      ::_exit(77);
    const auto file = dir / "job.txt";
    WriteFile(file, "good");
    const SaveRecord record = RecordOf(1000, 1000);  // 1 MB into 256 KB
    for (const bool append : {false, true}) {
      const SaveOutcome outcome = SaveCapture(TextRequest(), record, file.string(), append);
      if (outcome.ok) report += "saved although the disk is full; ";
      if (outcome.reason != "No space left on device") report += "reason: " + outcome.reason + "; ";
      if (ReadFile(file) != "good") report += "the good file changed; ";
    }
    if (FilesIn(dir.path()) != 1) report += "a temporary file was left; ";
    // The report goes outside the tmpfs: the parent cannot see into it.
    ::umount(dir.path().c_str());
    WriteFile(reportFile, report.empty() ? "ok" : report);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace for a small tmpfs";
  EXPECT_EQ(ReadFile(reportFile), "ok");
}

}  // namespace
}  // namespace lintrova
