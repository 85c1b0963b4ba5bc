// The profile file: round trips, the user's lines kept, bad files survived.
#include "platform/profile_store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <unistd.h>

#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Collects each warning the store reports, so a test can count them. The sink captures this, so a
// Warnings object has to be declared before, and so outlive, any store it is handed to.
struct Warnings {
  std::vector<std::string> lines;
  WarningSink sink() {
    return [this](const std::string& w) { lines.push_back(w); };
  }
};

// The inner scope destroys the first store before a second one opens the same path, so every value
// checked below must have reached the file, not just the first store's memory.
TEST(ProfileStore, RoundTripThroughTheFile) {
  TempDir dir;
  const auto file = dir / "sub/Lintrova.conf";
  {
    ProfileStore store(file);
    EXPECT_TRUE(store.WriteProfileInt("Settings", "CommType", 3));
    EXPECT_TRUE(store.WriteProfileString("Settings", "StrFilter1", "OK\\r%0D"));
    EXPECT_TRUE(store.WriteProfileString("Settings", "Odd", "  blanks, \"quotes\"\nand a line\t"));
    EXPECT_TRUE(store.WriteProfileString("LogToFile", "File #1", "/tmp/a b.log"));
    // An empty section name puts the key before any [section] header, which is why the file check
    // below expects Path first.
    EXPECT_TRUE(store.WriteProfileString("", "Path", "/opt/lintrova"));
    // A second write of the same key replaces its value in place: the file ends up with one
    // CommType line, holding 1.
    EXPECT_TRUE(store.WriteProfileInt("Settings", "CommType", 1));
  }
  ProfileStore again(file);
  EXPECT_EQ(again.GetProfileInt("Settings", "CommType", 0), 1);
  // Both the section and the key are looked up without regard to case.
  EXPECT_EQ(again.GetProfileInt("settings", "commtype", 0), 1) << "keys are case-insensitive";
  EXPECT_EQ(again.GetProfileString("Settings", "StrFilter1", ""), "OK\\r%0D");
  // Leading blanks, quotes, a newline and a tab all come back unchanged, so the stored form must
  // carry each of them.
  EXPECT_EQ(again.GetProfileString("Settings", "Odd", ""), "  blanks, \"quotes\"\nand a line\t");
  EXPECT_EQ(again.GetProfileString("LogToFile", "File #1", ""), "/tmp/a b.log");
  EXPECT_EQ(again.GetProfileString("", "Path", ""), "/opt/lintrova");
  // rfind with start 0 is a starts-with test: the sectionless key, then [Settings] with its
  // single, latest CommType.
  EXPECT_EQ(ReadFile(file).rfind("Path=/opt/lintrova\n[Settings]\nCommType=1\n", 0), 0u) << ReadFile(file);
}

TEST(ProfileStore, ReadingNeverWritesAndMissingValuesGiveDefaults) {
  TempDir dir;
  const auto file = dir / "Lintrova.conf";
  ProfileStore store(file);
  EXPECT_EQ(store.GetProfileInt("Settings", "Baudrate", 8), 8);
  EXPECT_EQ(store.GetProfileString("Settings", "ComPortNum", "COM1"), "COM1");
  // Neither the constructor nor a read creates the file.
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(ProfileStore, GarbageIsKeptAndWrongTypesGiveDefaults) {
  TempDir dir;
  const auto file = dir / "Lintrova.conf";
  WriteFile(file,
            "; a comment\n"
            "[Settings]\n"
            "this is garbage\n"
            "Baudrate=fast\n"
            "Parity= 2 \n"
            "Broken=\"unterminated\n"
            "[Other]\n"
            "x=1\n"
            "[Settings]\n"
            "Parity=4\n"
            "Databits=2\n");
  Warnings warnings;
  ProfileStore store(file, warnings.sink());
  // Loading reports only the line with no '=' and the unterminated quote; Baudrate=fast and the
  // blank-padded Parity pass at load.
  EXPECT_EQ(warnings.lines.size(), 2u);  // the garbage line and the broken value
  EXPECT_EQ(store.GetProfileInt("Settings", "Baudrate", 8), 8);
  // A value that does not parse as a number gives the default and is reported when it is read, not
  // when it is loaded.
  EXPECT_EQ(warnings.lines.size(), 3u) << "a value of the wrong type is reported";
  // " 2 " still reads as 2, and the first [Settings] block's Parity wins over the later Parity=4.
  EXPECT_EQ(store.GetProfileInt("Settings", "Parity", 0), 2) << "the first of a section written twice";
  EXPECT_EQ(store.GetProfileInt("Settings", "Databits", 3), 2) << "the second block is still read";

  // The new key lands after Parity, the last key line parsed in the first [Settings] block, ahead
  // of the unparsable Broken line; the garbage lines are rewritten byte for byte.
  ASSERT_TRUE(store.WriteProfileInt("Settings", "Stopbits", 2));
  const std::string text = ReadFile(file);
  EXPECT_NE(text.find("this is garbage\n"), std::string::npos);
  EXPECT_NE(text.find("Broken=\"unterminated\n"), std::string::npos);
  EXPECT_NE(text.find("Parity= 2 \nStopbits=2\nBroken"), std::string::npos) << text;
}

TEST(ProfileStore, AnUnwritableFolderLeavesThePreviousFileWhole) {
  // Root ignores the folder's permission bits, so the write would succeed and the test would prove
  // nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes through permissions";
  TempDir dir;
  const auto file = dir / "Lintrova.conf";
  WriteFile(file, "[Settings]\nCommType=1\n");
  ::chmod(dir.path().c_str(), 0500);
  Warnings warnings;
  ProfileStore store(file, warnings.sink());
  // The file itself is still writable, yet the write fails because nothing can be created in the
  // folder.
  EXPECT_FALSE(store.WriteProfileInt("Settings", "CommType", 2));
  ::chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(ReadFile(file), "[Settings]\nCommType=1\n");
  // A failed write is not kept in memory either: the store still holds 1.
  EXPECT_EQ(store.GetProfileInt("Settings", "CommType", 0), 1) << "memory follows the file";
  ASSERT_FALSE(warnings.lines.empty());
}

TEST(ProfileStore, AWriteThatRunsOutOfSpaceLeavesThePreviousFileWhole) {
  TempDir dir;
  const auto file = dir / "Lintrova.conf";
  const std::string previous = "[Settings]\nCommType=1\n";
  WriteFile(file, previous);
  Warnings warnings;
  ProfileStore store(file, warnings.sink());
  // A file-size limit stands for a full disk, for root as well.
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  // Past the size limit the kernel sends SIGXFSZ, whose default action would kill the test;
  // ignored, the write just fails.
  const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = saved;
  // Sixteen bytes is less than the 22-byte previous file, so writing the new 200-byte value must
  // fail.
  tiny.rlim_cur = 16;
  ::setrlimit(RLIMIT_FSIZE, &tiny);
  const bool written = store.WriteProfileString("Settings", "LastSession", std::string(200, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, savedSignal);
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadFile(file), previous);
  EXPECT_EQ(store.GetProfileString("Settings", "LastSession", "none"), "none") << "memory follows the file";
  EXPECT_FALSE(warnings.lines.empty());
  const auto entries =
      std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator());
  // Only the profile file remains, so the failed write cleaned up whatever it created in the
  // folder.
  EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

TEST(ProfileStore, AnUnreadableFileIsNeverOverwritten) {
  TempDir dir;
  const auto file = dir / "Lintrova.conf";
  // A folder at the profile's path exists but cannot be read as a file.
  std::filesystem::create_directory(file);  // exists, cannot be read as a file
  Warnings warnings;
  ProfileStore store(file, warnings.sink());
  EXPECT_EQ(store.GetProfileInt("Settings", "SplitType", 0), 0);
  EXPECT_FALSE(store.WriteProfileInt("Settings", "SplitType", 3));
  EXPECT_TRUE(std::filesystem::is_directory(file));
  // Two or more warnings come from loading and from the refused write together.
  EXPECT_GE(warnings.lines.size(), 2u);
}

// A write is merged with the file as it stands now: only values that differ from what this copy
// last saw replace the file's values.
TEST(ProfileStore, TwoCopiesKeepEachOthersSettings) {
  TempDir dir;
  const auto file = dir / "Lintrova.conf";
  WriteFile(file, "[Settings]\nSplitType=0\nSendColor=255\n");
  ProfileStore first(file);
  ProfileStore second(file);  // File > New: a second copy reads the same file
  EXPECT_EQ(first.GetProfileInt("Settings", "SplitType", 0), 0);
  EXPECT_EQ(first.GetProfileInt("Settings", "RecvColor", 16711680), 16711680);

  ASSERT_TRUE(second.WriteProfileInt("Settings", "SplitType", 2));
  ASSERT_TRUE(second.WriteProfileInt("Settings", "RecvColor", 0));
  ASSERT_TRUE(second.WriteProfileString("LogToFile", "File #1", "/tmp/second.log"));

  // The first copy exits later: it stores what it changed and writes back
  // what it read unchanged, as the exit writer does.
  ASSERT_TRUE(first.WriteProfileInt("Settings", "SendColor", 128));
  // First read SplitType as 0, so writing 0 back is no change and the 2 written by second stays.
  ASSERT_TRUE(first.WriteProfileInt("Settings", "SplitType", 0));
  // RecvColor was missing, and first saw the default 16711680; writing that default back does not
  // remove second's 0.
  ASSERT_TRUE(first.WriteProfileInt("Settings", "RecvColor", 16711680));

  ProfileStore after(file);
  EXPECT_EQ(after.GetProfileInt("Settings", "SendColor", 0), 128) << "the first copy's change";
  EXPECT_EQ(after.GetProfileInt("Settings", "SplitType", 0), 2) << "the second copy's change survives";
  EXPECT_EQ(after.GetProfileInt("Settings", "RecvColor", 1), 0) << "a value the second copy created survives";
  EXPECT_EQ(after.GetProfileString("LogToFile", "File #1", ""), "/tmp/second.log");

  // A value the first copy really changes wins, as the last word of the user.
  ASSERT_TRUE(first.WriteProfileInt("Settings", "SplitType", 3));
  // Writing 3 differs from what first had seen, so this time its value replaces the file's.
  EXPECT_EQ(ProfileStore(file).GetProfileInt("Settings", "SplitType", 0), 3);
}

// Writes inside a ProfileBatch change memory at once but reach the file only when the batch is
// destroyed, in one merge.
TEST(ProfileStore, ABatchIsMergedOnceAtItsEnd) {
  TempDir dir;
  const auto file = dir / "Lintrova.conf";
  WriteFile(file, "[Settings]\nSplitType=0\n");
  ProfileStore first(file);
  ProfileStore second(file);
  EXPECT_EQ(first.GetProfileInt("Settings", "SplitType", 0), 0);
  {
    ProfileBatch batch(first);
    EXPECT_TRUE(first.WriteProfileInt("Settings", "Baudrate", 12));
    EXPECT_TRUE(first.WriteProfileString("FontSetup", "LintrovaFont", "Mono"));
    EXPECT_TRUE(first.WriteProfileInt("Settings", "SplitType", 0));
    EXPECT_EQ(first.GetProfileInt("Settings", "Baudrate", 8), 12) << "readers see a batch's values at once";
    EXPECT_EQ(ReadFile(file), "[Settings]\nSplitType=0\n") << "the file waits for the batch's end";
    // This write lands while first's batch is still open; the merge at the batch's end must keep
    // it.
    ASSERT_TRUE(second.WriteProfileInt("Settings", "SplitType", 2));
  }
  ProfileStore after(file);
  EXPECT_EQ(after.GetProfileInt("Settings", "Baudrate", 8), 12);
  EXPECT_EQ(after.GetProfileString("FontSetup", "LintrovaFont", ""), "Mono");
  EXPECT_EQ(after.GetProfileInt("Settings", "SplitType", 0), 2) << "the other copy's change survives the batch";
}

TEST(ProfileStore, ConcurrentWritersLoseNoValue) {
  TempDir dir;
  const auto file = dir / "Lintrova.conf";
  constexpr int kKeys = 40;
  // Parent and child write 40 keys each to the same file at the same time, each in its own
  // section; a write that merged against a stale copy would drop the other side's keys.
  const pid_t child = ::fork();
  if (child == 0) {
    // The child's warnings are dropped, since a forked copy cannot report through gtest.
    ProfileStore store(file, [](const std::string&) {});
    bool ok = true;
    // The call comes before && ok, so every write runs even after one has failed.
    for (int n = 0; n < kKeys; ++n) ok = store.WriteProfileInt("Child", "Key" + std::to_string(n), n) && ok;
    ::_exit(ok ? 0 : 1);
  }
  ProfileStore store(file);
  for (int n = 0; n < kKeys; ++n) EXPECT_TRUE(store.WriteProfileInt("Parent", "Key" + std::to_string(n), n));
  int status = 0;
  ::waitpid(child, &status, 0);
  // The child reports failure only through its exit status, which _exit sets without running the
  // forked copy's gtest teardown.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ProfileStore after(file);
  for (int n = 0; n < kKeys; ++n) {
    EXPECT_EQ(after.GetProfileInt("Parent", "Key" + std::to_string(n), -1), n);
    EXPECT_EQ(after.GetProfileInt("Child", "Key" + std::to_string(n), -1), n);
  }
}

TEST(ProfileStore, ASymbolicLinkIsWrittenThroughToItsTarget) {
  TempDir dir;
  std::filesystem::create_directory(dir / "dotfiles");
  const auto target = dir / "dotfiles/Lintrova.conf";
  const auto link = dir / "Lintrova.conf";
  WriteFile(target, "[Settings]\nCommType=1\n");
  ::chmod(target.c_str(), 0644);
  // A relative link target, resolved against the link's own folder.
  std::filesystem::create_symlink("dotfiles/Lintrova.conf", link);
  ProfileStore store(link);
  ASSERT_TRUE(store.WriteProfileInt("Settings", "CommType", 3));
  EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays a link";
  EXPECT_EQ(ReadFile(target), "[Settings]\nCommType=3\n");
  EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all, std::filesystem::perms(0644))
      << "the file keeps its permissions";
}

TEST(ProfileStore, AByteOrderMarkDoesNotHideTheFirstSection) {
  TempDir dir;
  const auto file = dir / "Lintrova.conf";
  // The three bytes at the start are a UTF-8 byte order mark.
  WriteFile(file, "\xEF\xBB\xBF[Settings]\nCommType=1\n");
  Warnings warnings;
  ProfileStore store(file, warnings.sink());
  EXPECT_EQ(store.GetProfileInt("Settings", "CommType", 0), 1);
  EXPECT_TRUE(warnings.lines.empty()) << warnings.lines.front();
  ASSERT_TRUE(store.WriteProfileInt("Settings", "Parity", 2));
  // Only Parity is appended, after the existing key; the mark stays at the front.
  EXPECT_EQ(ReadFile(file), "\xEF\xBB\xBF[Settings]\nCommType=1\nParity=2\n") << "the mark is kept";
}

TEST(ProfileStore, AnOverlongLineIsRefusedByNumberAndTheFileKept) {
  TempDir dir;
  const auto file = dir / "Lintrova.conf";
  const std::string text = "[Settings]\nCommType=1\nLastSession=" + std::string(kMaxProfileLine, 'x') + "\nParity=2\n";
  WriteFile(file, text);
  Warnings warnings;
  ProfileStore store(file, warnings.sink());
  ASSERT_EQ(warnings.lines.size(), 1u);
  // The warning gives the line's number, counting from 1.
  EXPECT_NE(warnings.lines[0].find("line 3 is longer than 65536 bytes"), std::string::npos) << warnings.lines[0];
  EXPECT_EQ(store.GetProfileInt("Settings", "CommType", 0), 1) << "what stands before it is read";
  // A file with a refused line is never rewritten, since rewriting it would lose that line.
  EXPECT_FALSE(store.WriteProfileInt("Settings", "CommType", 2));
  EXPECT_EQ(ReadFile(file), text);

  // A line exactly at the limit is still a profile line.
  WriteFile(file, "[Settings]\nLastSession=" + std::string(kMaxProfileLine - 12, 'y') + "\n");
  ProfileStore fits(file);
  EXPECT_EQ(fits.GetProfileString("Settings", "LastSession", "").size(), kMaxProfileLine - 12);
}

TEST(ProfileStore, ChangesKeptInMemoryNeverReachTheFile) {
  TempDir dir;
  const auto file = dir / "Lintrova.conf";
  WriteFile(file, "[Settings]\nCommType=1\n");
  ProfileStore store(file);
  // After this call, writes report success and show in reads but leave the file untouched.
  store.KeepChangesInMemory();
  EXPECT_TRUE(store.WriteProfileInt("Settings", "CommType", 3));
  EXPECT_TRUE(store.WriteProfileString("Settings", "IPaddress1", "127.0.0.9"));
  EXPECT_EQ(store.GetProfileInt("Settings", "CommType", 0), 3);
  EXPECT_EQ(store.GetProfileString("Settings", "IPaddress1", ""), "127.0.0.9");
  EXPECT_EQ(ReadFile(file), "[Settings]\nCommType=1\n");
}

TEST(ProfileStore, ValueEncoding) {
  // Covers empty, a leading blank, a trailing blank, a quote, a backslash, a newline and control
  // bytes.
  for (const std::string v : {"", "plain", " lead", "trail ", "\"q", "a\\b", "x\ny", "\x01\x7f"}) {
    EXPECT_EQ(DecodeProfileValue(EncodeProfileValue(v)), v) << v;
  }
  // A backslash alone does not make a value get encoded; only values that need it are changed.
  EXPECT_EQ(EncodeProfileValue("C:\\plain"), "C:\\plain") << "plain values are stored as typed";
  // An unknown escape inside quotes makes decoding fail rather than guess.
  EXPECT_FALSE(DecodeProfileValue("\"bad\\q\""));
}

}  // namespace
}  // namespace lintrova
