// Save Session, Open Session, the recent list, the session a program starts
// with, and lintrova-cli opening a session.
#include "app/session_commands.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "persistence/session_file.h"
#include "settings/settings_table.h"
#include "tests/support/run_program.h"
#include "tests/support/without_root_powers.h"

namespace lintrova {
namespace {

namespace s = settings;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A minimal session file with the Timestamp and HexMode options and a TCP/IP device. The tests
// below expect HexMode to appear as viewType 1 and the port as telnetPort 2001.
constexpr const char* kTcpSession =
    "<?xml version=\"1.0\"?>\n<SessionSettings><Options Timestamp='true' HexMode='true'/>"
    "<Device ConnectionType='TCP/IP' Address='127.0.0.7' TelnetPort='2001'/></SessionSettings>";

// Wires a CLintrovaApp to a temporary profile, a RecordingPrompt and a RequestQueue. The
// SessionHooks only record what SessionCommands asks of the front end.
class SessionCommandsTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so dir exists before profile takes its path, and
  // prompt and requests exist before app is given them.
  SessionCommandsTest() : profile(dir / "p.conf"), app(profile, prompt, requests) {
    // The hooks read and set the fixture's timeStamp and count disconnect and opened calls; tests
    // check these after Save or Open.
    hooks.timeStamp = [this] { return timeStamp; };
    hooks.setTimeStamp = [this](bool on) { timeStamp = on; };
    hooks.disconnect = [this] { ++disconnects; };
    hooks.opened = [this] { ++openedCalls; };
  }
  // Drains every request posted so far. Taken requests leave the queue, so a later call returns
  // only newer ones.
  std::vector<Request> Requests() {
    std::vector<Request> all;
    while (auto r = requests.TryTake()) all.push_back(*r);
    return all;
  }

  TempDir dir;
  ProfileStore profile;
  RecordingPrompt prompt;
  RequestQueue requests;
  CLintrovaApp app;
  SessionHooks hooks;
  bool timeStamp = false;
  int disconnects = 0;
  int openedCalls = 0;
};

// Saving "site" writes "site.qts": the extension is appended, the full path becomes LastSession
// and the only recent entry, and the connection label becomes the file name.
TEST_F(SessionCommandsTest, SaveAddsTheExtensionAndRemembersThePath) {
  SessionCommands commands(app, hooks);
  // Save returns an empty optional on success and an error description on failure.
  ASSERT_FALSE(commands.Save((dir / "site").string()));
  const std::string path = (dir / "site.qts").string();
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(GetSetting(profile, s::LastSession), path);
  EXPECT_EQ(commands.RecentSessions(), std::vector<std::string>{path});
  EXPECT_EQ(app.connection.label, "site.qts");
  // A successful save shows no prompt.
  EXPECT_TRUE(prompt.Messages().empty());
}

// Two failure causes. A missing parent folder gives ENOENT; a folder with read and execute
// permission but no write permission gives EACCES.
TEST_F(SessionCommandsTest, FailedSaveSaysWhyAndIsNotRemembered) {
  std::filesystem::create_directory(dir / "locked");
  std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const struct {
    std::string path;
    int error;
  } cases[] = {
      {(dir / "no-folder" / "site.qts").string(), ENOENT},
      {(dir / "locked" / "site.qts").string(), EACCES},
  };
  SessionCommands commands(app, hooks);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Root powers are dropped for each case, since root could write into the locked folder and the
    // EACCES case would then succeed.
    testing::WithoutRootPowers asUser;
    const auto error = commands.Save(c.path);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->path, c.path);
    EXPECT_EQ(error->error, c.error);
    EXPECT_FALSE(error->what.empty());
    EXPECT_EQ(error->severity, ErrorSeverity::Error);
    // The message is the fixed heading, then "Cannot", the operation held in what, the path, and
    // the strerror text for the errno.
    EXPECT_EQ(error->Message(), "The session could not be saved.\n\nCannot " + error->what + " " + c.path + ": " +
                                    std::strerror(c.error));
  }
  // Errors are returned, not shown. A failed save leaves LastSession, the recent list and the
  // opened hook untouched.
  EXPECT_TRUE(prompt.Messages().empty()) << "the front end shows the error";
  EXPECT_EQ(GetSetting(profile, s::LastSession), "");
  EXPECT_TRUE(commands.RecentSessions().empty());
  EXPECT_EQ(openedCalls, 0);
}

// Open disconnects first, then applies the file's settings, then posts exactly one UM_CONNECT
// request with wParam 1.
TEST_F(SessionCommandsTest, OpenReadsThenReconnects) {
  WriteFile(dir / "a.qts", kTcpSession);
  SessionCommands commands(app, hooks);
  // Passing true enforces the .qts name check; the last line of the next test opens the same wrong
  // name with false and succeeds.
  ASSERT_FALSE(commands.Open((dir / "a.qts").string(), true));
  EXPECT_EQ(disconnects, 1);
  EXPECT_EQ(app.connection.type, CommType::TcpIp);
  EXPECT_EQ(app.connection.address, "127.0.0.7");
  EXPECT_EQ(app.settings.viewType, 1);
  // Timestamp='true' in the file reaches the front end through the setTimeStamp hook.
  EXPECT_TRUE(timeStamp);
  EXPECT_EQ(app.connection.label, "a.qts");
  EXPECT_EQ(app.settings.lastSession, (dir / "a.qts").string());
  const auto posted = Requests();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message, UM_CONNECT);
  EXPECT_EQ(posted[0].wParam, 1);
}

// Three refusals, each before anything changes: a wrong extension, a file cut to its first 80
// bytes so its XML is incomplete, and a path that does not exist.
TEST_F(SessionCommandsTest, OpenRefusesWrongNamesAndUnreadableFiles) {
  WriteFile(dir / "a.txt", kTcpSession);
  WriteFile(dir / "bad.qts", std::string(kTcpSession).substr(0, 80));
  SessionCommands commands(app, hooks);
  const auto wrongName = commands.Open((dir / "a.txt").string(), true);
  const auto damaged = commands.Open((dir / "bad.qts").string(), true);
  const auto missing = commands.Open((dir / "none.qts").string(), true);
  ASSERT_TRUE(wrongName && damaged && missing);
  EXPECT_EQ(wrongName->Message(),
            (dir / "a.txt").string() + " is not a valid Lintrova session file.\n\nPlease choose a valid session file.");
  // A wrong name is reported as a warning rather than an error.
  EXPECT_EQ(wrongName->severity, ErrorSeverity::Warning);
  EXPECT_EQ(damaged->path, (dir / "bad.qts").string());
  // A damaged file has no errno, so error is 0. Its message only has to start with the path and
  // "cannot be opened" and say the settings are unchanged.
  EXPECT_EQ(damaged->error, 0);
  EXPECT_EQ(damaged->Message().rfind((dir / "bad.qts").string() + "\n\ncannot be opened", 0), 0u);
  EXPECT_NE(damaged->Message().find("unchanged"), std::string::npos);
  EXPECT_EQ(missing->path, (dir / "none.qts").string());
  EXPECT_EQ(missing->error, ENOENT);
  EXPECT_EQ(missing->Message(), (dir / "none.qts").string() +
                                    "\n\ncannot be opened as a Lintrova session file: No such file or directory.\n\n"
                                    "The current settings are unchanged.");
  EXPECT_TRUE(prompt.Messages().empty());
  // No refusal disconnects or posts a request, and the connection keeps the Rs232 type it started
  // with.
  EXPECT_EQ(disconnects, 0) << "the connection stays as it was";
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(app.connection.type, CommType::Rs232);
  EXPECT_TRUE(commands.RecentSessions().empty());
  // A recent entry or a path handed to the program skips the name check.
  EXPECT_FALSE(commands.Open((dir / "a.txt").string(), false));
}

// Adding a path already in the list moves it to the front instead of duplicating it, and only four
// entries are kept. After 1, 2, 3, 4, 2, 5 the list is 5, 2, 4, 3, and 1 has dropped off.
TEST_F(SessionCommandsTest, RecentListKeepsFourNewestFirst) {
  for (const char* name : {"1.qts", "2.qts", "3.qts", "4.qts", "2.qts", "5.qts"}) AddRecentSession(profile, name);
  EXPECT_EQ(LoadRecentSessions(profile), (std::vector<std::string>{"5.qts", "2.qts", "4.qts", "3.qts"}));
}

// Twenty copies of the program on one profile, each opening its own session
// and storing its last session at exit, as the exit writer does: the stored
// last session is always the newest entry of the recent list.
TEST(SessionRecentList, ConcurrentCopiesKeepLastSessionAndTheRecentListInStep) {
  // Three rounds, each with a fresh profile file, give an interleaving of the twenty writers more
  // chances to appear.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    TempDir dir;
    const auto file = dir / "shared.conf";
    std::vector<pid_t> children;
    for (int copy = 0; copy < 20; ++copy) {
      // Each child works through its own ProfileStore on the shared file. It leaves with _exit, so
      // no atexit handlers or static destructors run in the child.
      const pid_t child = ::fork();
      if (child == 0) {
        ProfileStore store(file, [](const std::string&) {});
        const std::string path = "/sessions/s" + std::to_string(copy) + ".qts";
        AddRecentSession(store, path);
        // Each copy updates the recent list before writing LastSession. The check below therefore
        // needs the last LastSession written to belong to the copy whose path ended up newest in
        // the list.
        PutSetting(store, s::LastSession, path);  // the exit writer
        ::_exit(0);
      }
      children.push_back(child);
    }
    for (pid_t child : children) {
      int status = 0;
      ::waitpid(child, &status, 0);
      // A child that crashed or exited non-zero fails the round.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ProfileStore store(file);
    const auto recent = LoadRecentSessions(store);
    // Twenty distinct paths always fill the list to its limit of four.
    ASSERT_EQ(recent.size(), 4u);
    // LastSession must equal the front of the list, so one copy's two writes must not be split by
    // another copy's writes.
    EXPECT_EQ(GetSetting(store, s::LastSession), recent.front());
    EXPECT_EQ(std::set<std::string>(recent.begin(), recent.end()).size(), 4u) << "no path twice";
  }
}

// With LoadLastSession set to 1 and LastSession naming a readable file, InitInstance with no
// arguments opens that session at start-up.
TEST_F(SessionCommandsTest, StartUpLoadsTheLastSession) {
  WriteFile(dir / "last.qts", kTcpSession);
  PutSetting(profile, s::LoadLastSession, 1);
  PutSetting(profile, s::LastSession, (dir / "last.qts").string());
  ASSERT_TRUE(app.InitInstance(""));
  EXPECT_EQ(app.connection.type, CommType::TcpIp);
  EXPECT_EQ(app.connection.telnetPort, 2001);
  EXPECT_EQ(app.connection.label, "last.qts");
  // A session loaded at start suppresses the start-up dialog, and sessionTimeStamp holds the
  // file's Timestamp option.
  EXPECT_TRUE(app.startupDialogSuppressed);
  EXPECT_EQ(app.sessionTimeStamp, std::optional<bool>(true));
  EXPECT_EQ(app.settings.viewType, 1);
}

// A missing session does not stop start-up. InitInstance still returns true, sets sessionFailed,
// keeps the start-up dialog and shows exactly one prompt.
TEST_F(SessionCommandsTest, StartUpWithAnUnreadableSessionSaysSoAndGoesOn) {
  app.sessionPath = (dir / "gone.qts").string();
  ASSERT_TRUE(app.InitInstance(""));
  EXPECT_TRUE(app.sessionFailed);
  EXPECT_FALSE(app.startupDialogSuppressed);
  ASSERT_EQ(prompt.Messages().size(), 1u);
  EXPECT_NE(prompt.Messages()[0].text.find("cannot be opened"), std::string::npos);
}

// A path ending in .QTS counts as the session even though it starts with "/" and does not exist.
// An existing file counts without any extension, and a serial switch stays a switch. The remaining
// switches are joined by single spaces in their original order.
TEST(ProgramArguments, SessionPathsAreNotReadAsSwitches) {
  TempDir dir;
  WriteFile(dir / "plain", "x");
  const auto split = SplitProgramArguments({"/nopopup", "/home/u/composer/site.QTS", "/quoril"});
  EXPECT_EQ(split.switches, "/nopopup /quoril");
  EXPECT_EQ(split.sessionPath, "/home/u/composer/site.QTS");
  EXPECT_EQ(SplitProgramArguments({(dir / "plain").string()}).sessionPath, (dir / "plain").string());
  EXPECT_EQ(SplitProgramArguments({"/COM1,9600,N,8,1,N"}).switches, "/COM1,9600,N,8,1,N");
}

// Runs the LINTROVA_CLI program with its profile inside the test's temporary folder.
class LintrovaCliSession : public ::testing::Test {
 protected:
  testing::ProgramRun Run(const std::vector<std::string>& args) {
    return testing::RunProgram(LINTROVA_CLI, args, dir_ / "Lintrova.conf");
  }
  TempDir dir_;
};

// The dry run prints the device attributes in a fixed order: the type with its number, the source
// naming the session file, the serial port followed by the Rarura port, then speed, parity
// initial, data bits and stop bits joined by dashes, followed by the flow control.
TEST_F(LintrovaCliSession, DryRunPrintsTheSessionsConnection) {
  WriteFile(dir_ / "site.qts",
            "<SessionSettings><Device ConnectionType='Rarura RS-232' SerialPort='COM3' SerialSpeed='19200' "
            "SerialParity='EVEN' SerialBits='7' SerialStopBits='2' SerialFlowCtrl='RTS/CTS' Rarura='COM4'/>"
            "</SessionSettings>");
  auto run = Run({"--dry-run", "--session", (dir_ / "site.qts").string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "connection: Rarura RS-232 (2)\nsource: session site.qts\nserial port: COM3, COM4\n"
            "line settings: 19200-E-7-2 RTS/CTS\n");
  // --session is optional; a bare path argument is also taken as the session.
  run = Run({"--dry-run", (dir_ / "site.qts").string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("source: session site.qts"), std::string::npos);
}

// A cut-off session file ends the run with status 1, nothing on stdout and the open error on
// stderr. --session without a path ends with status 2.
TEST_F(LintrovaCliSession, UnreadableSessionEndsWithAMessageAndStatusOne) {
  WriteFile(dir_ / "cut.qts", "<SessionSettings><Options");
  const auto run = Run({"--dry-run", "--session", (dir_ / "cut.qts").string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("cannot be opened as a Lintrova session file"), std::string::npos) << run.err;
  EXPECT_EQ(Run({"--session"}).exitCode, 2);
}

}  // namespace
}  // namespace lintrova
