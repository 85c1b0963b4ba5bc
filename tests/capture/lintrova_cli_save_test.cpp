// lintrova-cli's --save and --save-html against ovalis-sim on loopback: the
// session's record is saved when it ends by SIGTERM, as text and as the HTML
// page of the stored layout; a save that cannot be written is reported with
// the system's reason and the exit code says so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "tests/sim/sim_process.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/run_program.h"
#include "tests/support/running_cli.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

using testing::ReadFile;
using testing::RunningCli;
using testing::SimProcess;

class LintrovaCliSave : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  std::filesystem::path profile_ = dir_ / "Lintrova.conf";
};

TEST_F(LintrovaCliSave, SigtermSavesTheRecordAsTextAndAsTheHtmlPage) {
  SimProcess sim({"--address", "127.0.0.1", "--telnet-port", "0", "--rarura-base", "0", "--no-rarura"});
  ASSERT_TRUE(sim.Ready());
  testing::WriteFile(profile_, "[Settings]\nSplitType=3\n");  // 4 Views
  const std::string text = (dir_ / "job.txt").string(), page = (dir_ / "job.html").string();
  RunningCli cli(
      {"/IP=127.0.0.1," + std::to_string(sim.Port("telnet")), "--for", "30", "--save", text, "--save-html", page},
      profile_);
  ASSERT_TRUE(cli.ErrorShows("Connected to 127.0.0.1")) << cli.Err();
  cli.Type("?\n");
  ASSERT_TRUE(cli.OutputShows("Ver1.00 Ovalis-Sim")) << cli.Err();
  cli.Signal(SIGTERM);
  EXPECT_EQ(cli.Wait(), 0) << cli.Err();
  const std::string saved = ReadFile(text);
  EXPECT_NE(saved.find("\r\nCMD >> ?"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Ver1.00 Ovalis-Sim"), std::string::npos) << saved;
  const std::string html = ReadFile(page);
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<HTML>\n<HEAD>\n<META charset=\"UTF-8\">\n<TITLE>Quoril Lintrova</TITLE>", 0),
            0u)
      << html;
  EXPECT_NE(html.find("<B>Responses in Hex:</B>"), std::string::npos) << "the 4 Views page";
  EXPECT_NE(html.find("Filename: " + page), std::string::npos);
}

TEST_F(LintrovaCliSave, AFailedSaveIsReportedAndSetsTheExitCode) {
  const std::string target = (dir_ / "no-such-folder" / "job.txt").string();
  const auto run = testing::RunProgram(LINTROVA_CLI, {"--save", target}, profile_);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("lintrova-cli: Cannot save " + target +
                         ". The file was left as it was. The system says: No such "
                         "file or directory.\n"),
            std::string::npos)
      << run.err;
  const auto missing = testing::RunProgram(LINTROVA_CLI, {"--save-html"}, profile_);
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("--save-html needs a file name"), std::string::npos) << missing.err;
}

// A save to a FIFO or a character device writes into it and never puts a
// plain file in its place (nodes of the test's own, never ones under /dev).
TEST_F(LintrovaCliSave, AFifoOrADeviceIsWrittenIntoAndNeverReplaced) {
  // The run's serial port is a pseudo-terminal of the test's own.
  testing::PseudoTerminal device;
  testing::WriteFile(profile_, "[Ports]\nCOM1=" + device.SlavePath() + "\n");
  const std::string fifo = (dir_ / "pipe.txt").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  {
    // Nobody reads: refused at once instead of waiting.
    const auto run = testing::RunProgram(LINTROVA_CLI, {"--save", fifo}, profile_);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("it is a FIFO that no program is reading"), std::string::npos) << run.err;
  }
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const auto run = testing::RunProgram(LINTROVA_CLI, {"--save", fifo}, profile_);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  ::close(reader);
  struct stat info {};
  ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO was replaced";

  const std::string full = (dir_ / "full.txt").string(), null = (dir_ / "null.txt").string();
  if (::mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0 ||
      ::mknod(null.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
    GTEST_SKIP() << "making device nodes needs root";
  // The page always has its frame, so its write meets the full device.
  const auto toFull = testing::RunProgram(LINTROVA_CLI, {"--save", null, "--save-html", full}, profile_);
  EXPECT_EQ(toFull.exitCode, 1);
  EXPECT_NE(toFull.err.find("No space left on device"), std::string::npos) << toFull.err;
  for (const std::string& node : {full, null}) {
    ASSERT_EQ(::lstat(node.c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << node << " was replaced";
  }
}

}  // namespace
}  // namespace lintrova
