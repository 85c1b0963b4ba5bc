// lintrova-cli against ovalis-sim floods on loopback: a log on a medium read
// slowly never holds the console or the end of the session; --save holds the
// whole session (every record, as the log has it), far beyond the record
// lists; a run killed during a flood leaves its journal, which the next
// start names and --recover saves; a log that stops on a write error fails
// the run.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

#include "tests/sim/sim_process.h"
#include "tests/support/run_program.h"
#include "tests/support/running_cli.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

using testing::ReadFile;
using testing::RunningCli;
using testing::SimProcess;

std::vector<std::string> Sim(std::vector<std::string> more) {
  std::vector<std::string> args{"--address", "127.0.0.1", "--telnet-port", "0", "--rarura-base", "0", "--no-rarura"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

std::string Ip(int port) { return "/IP=127.0.0.1," + std::to_string(port); }

// The log without its header line and the blank line after it.
std::string WithoutHeader(const std::string& log) {
  const size_t at = log.find("\r\n\r\n");
  return at == std::string::npos ? log : log.substr(at + 4);
}

class LintrovaCliJournal : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  std::filesystem::path profile_ = dir_ / "Lintrova.conf";
  std::filesystem::path journals_ = dir_ / "cache" / "Quoril" / "Lintrova";
};

// The log is a FIFO that the test does not read until the session is over:
// the whole flood still reaches the console, and --for ends the session on
// time; only then is the rest of the log written, and nothing of it is lost.
TEST_F(LintrovaCliJournal, ASlowLogNeverHoldsTheConsoleOrTheEndOfTheSession) {
  constexpr size_t kFlood = 2'000'000;
  SimProcess sim(Sim({"--flood", std::to_string(kFlood), "--flood-wait", "0"}));
  ASSERT_TRUE(sim.Ready());
  const std::string fifo = (dir_ / "slow.log").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  RunningCli cli({Ip(sim.Port("telnet")), "--for", "3", "--log", fifo}, profile_);
  // Nothing of the log has been read: the session still ends on time (the
  // console's output is read all the while, as a terminal would).
  bool ended = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!ended && std::chrono::steady_clock::now() < until) {
    cli.ReadOutput();
    cli.ReadErrors();
    ended = cli.Err().find("writing the rest of the log") != std::string::npos;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  cli.ReadOutput();
  const size_t shownBeforeTheLogWasRead = cli.Out().size();
  std::string log;
  char buffer[65536];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
  while (std::chrono::steady_clock::now() < deadline) {
    const ssize_t n = ::read(reader, buffer, sizeof buffer);
    if (n == 0) break;  // the program closed the log
    if (n > 0) log.append(buffer, static_cast<size_t>(n));
    cli.ReadOutput();
    if (n < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::close(reader);
  EXPECT_EQ(cli.Wait(), 0) << cli.Err();
  EXPECT_TRUE(ended) << "the session waited for the log: " << cli.Err();
  EXPECT_GE(shownBeforeTheLogWasRead, kFlood) << "the flood reached the console before the log was read";
  EXPECT_TRUE(WithoutHeader(log) == cli.Out())
      << "the log holds every line the console showed (" << log.size() << " and " << cli.Out().size() << " bytes)";
}

// 3 MB of traffic is far more than the record lists hold (400 chunks): the
// saved text still holds every record from the login banner and the first
// command on, exactly as the log has them, and the HTML page holds the end.
TEST_F(LintrovaCliJournal, TheSaveHoldsTheWholeSessionAsTheLogHasIt) {
  SimProcess sim(Sim({"--flood", "3000000", "--flood-wait", "60000"}));
  ASSERT_TRUE(sim.Ready());
  const std::string log = (dir_ / "job.log").string(), text = (dir_ / "job.txt").string(),
                    page = (dir_ / "job.html").string();
  RunningCli cli(
      {Ip(sim.Port("telnet")), "--for", "60", "--send", "?\\r", "--log", log, "--save", text, "--save-html", page},
      profile_);
  ASSERT_TRUE(cli.ErrorShows("Connected to 127.0.0.1")) << cli.Err();
  // The last bytes of the flood: ...FD FE FF, then 3'000'000 % 256 = 192 more.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  size_t shown = 0;
  while (shown < 3'000'000 && std::chrono::steady_clock::now() < deadline) {
    cli.ReadOutput();
    shown = cli.Out().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the last chunks
  cli.Signal(SIGTERM);
  EXPECT_EQ(cli.Wait(), 0) << cli.Err();
  const std::string saved = ReadFile(text);
  EXPECT_GT(saved.size(), 3'000'000u);
  EXPECT_TRUE(saved == WithoutHeader(ReadFile(log)))
      << "the save and the log differ (" << saved.size() << " and " << ReadFile(log).size() << " bytes)";
  EXPECT_NE(saved.find("Copyright"), std::string::npos) << "the login banner";
  EXPECT_NE(saved.find("\r\nCMD >> ?"), std::string::npos) << "the first command";
  const std::string html = ReadFile(page);
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<HTML>", 0), 0u);
  EXPECT_NE(html.find("Copyright"), std::string::npos);
  EXPECT_GT(html.size(), 3'000'000u);
  EXPECT_TRUE(std::filesystem::is_empty(journals_)) << "the journal is removed at the end";
}

// SIGKILL during a flood: the journal stays; the next start names it and
// says how to save it; --recover saves what passed up to the kill.
TEST_F(LintrovaCliJournal, AKilledRunLeavesItsJournalForTheNextStart) {
  SimProcess sim(Sim({"--flood", "1000000", "--flood-wait", "60000"}));
  ASSERT_TRUE(sim.Ready());
  std::string shown;
  {
    RunningCli cli({Ip(sim.Port("telnet")), "--for", "60", "--send", "?\\r", "--save", (dir_ / "never.txt").string()},
                   profile_);
    ASSERT_TRUE(cli.ErrorShows("Connected to 127.0.0.1")) << cli.Err();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (cli.Out().size() < 1'000'000 && std::chrono::steady_clock::now() < deadline) {
      cli.ReadOutput();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The journal's writer catches up with what the console showed: its
    // files pass the flood's size and stop growing.
    std::uintmax_t onDisk = 0, before = 1;
    while ((onDisk < 1'000'000 || onDisk != before) && std::chrono::steady_clock::now() < deadline) {
      before = onDisk;
      onDisk = 0;
      std::error_code ec;
      for (const auto& e : std::filesystem::recursive_directory_iterator(journals_, ec))
        if (e.is_regular_file(ec)) onDisk += e.file_size(ec);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    cli.Signal(SIGKILL);
    EXPECT_EQ(cli.Wait(), 128 + SIGKILL);
    shown = cli.Out();
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "never.txt"));
  RunningCli next({Ip(sim.Port("telnet")), "--for", "0.5"}, profile_);
  next.Wait();
  const std::string& told = next.Err();
  const size_t at = told.find("left its session journal ");
  ASSERT_NE(at, std::string::npos) << told;
  const std::string journal = told.substr(at + 25, told.find('\n', at) - at - 25);
  EXPECT_NE(told.find("lintrova-cli --recover " + journal + " --save FILE"), std::string::npos) << told;

  const std::string text = (dir_ / "recovered.txt").string();
  const auto recovered = testing::RunProgram(LINTROVA_CLI, {"--recover", journal, "--save", text}, profile_);
  EXPECT_EQ(recovered.exitCode, 0) << recovered.err;
  const std::string saved = ReadFile(text);
  EXPECT_GE(saved.size(), 900'000u);
  EXPECT_EQ(shown.compare(0, saved.size(), saved), 0) << "the recovered text is what the console showed";
  EXPECT_NE(saved.find("\r\nCMD >> ?"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(journal)) << "removed once saved";
}

// A log on a full device (a node of the test's own, like /dev/full) stops
// with its message, and the run ends with 1.
TEST_F(LintrovaCliJournal, ALogThatStoppedFailsTheRun) {
  const std::string full = (dir_ / "full").string();
  if (::mknod(full.c_str(), S_IFCHR | 0600, ::makedev(1, 7)) != 0) GTEST_SKIP() << "mknod needs root";
  SimProcess sim(Sim({}));
  ASSERT_TRUE(sim.Ready());
  RunningCli cli({Ip(sim.Port("telnet")), "--quiet-time", "0.3", "--log", full}, profile_);
  cli.Type("?\n");
  cli.CloseInput();
  EXPECT_EQ(cli.Wait(), 1) << cli.Err();
  EXPECT_NE(cli.Err().find("logging stopped"), std::string::npos) << cli.Err();
}

}  // namespace
}  // namespace lintrova
