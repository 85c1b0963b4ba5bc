// lintrova-cli --script FILE: plays a script without a window. The console
// session hands it the terminal view's requests first; it validates and
// starts the run, and turns the run's end into the exit code:
//
//   0    the run reached END or its last line, every command was sent and
//        every check (EXPECT) passed
//   1    an error message ended the run, a command could not be sent, a
//        check failed, the connection failed or was lost, or the report
//        could not be written
//   2    the script did not pass validation (the message is on standard
//        error), or it cannot run without a connection
//   130  SIGINT stopped the run
//
// "-" reads the script from standard input. With --report the run's checks
// are written as JUnit XML or JSON when it ends (also when it failed or was
// interrupted), and the summary ("3 of 4 checks passed") goes to standard
// error.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "capture/log_file.h"
#include "scripting/script_controller.h"
#include "scripting/script_log.h"

namespace lintrova {

// The script's log file beside the console's printed lines, which stay as
// they are: the lines go to the file as well while it is open. A file that
// cannot be opened is reported through `prompt`.
class ConsoleScriptLog final : public ScriptLog {
 public:
  ConsoleScriptLog(CFileUtil& file, UserPrompt& prompt) : file_(file), prompt_(prompt) {}
  bool Start(const std::string& path, bool raw) override;
  bool Active() const override { return file_.IsOpen(); }
  void Stop() override { file_.LogClose(); }
  std::string Path() const override { return file_.Path(0); }

 private:
  CFileUtil& file_;
  UserPrompt& prompt_;
};

class ScriptConsole {
 public:
  static constexpr int kValidationFailed = 2;
  static constexpr int kInterrupted = 130;

  ScriptConsole(const ScriptController::Collaborators& with, std::string path, std::string reportPath = {});

  // Validates and starts the run; false (the reason shown) when it cannot.
  bool Start();
  bool HandleRequest(const Request& request) { return controller_.HandleRequest(request); }
  // The switches' connection is about to be made.
  void ExpectLogin() { controller_.ExpectLogin(); }
  // SIGINT: stops the run; the exit code becomes 130.
  void Interrupt();
  // The connection was lost: the run stops; the exit code becomes 1.
  void ConnectionLost();
  // Set once the run has ended (or could not start).
  std::optional<int> ExitCode() const { return exitCode_; }
  bool Running() const { return controller_.Running(); }

 private:
  void Report(ScriptOutcome outcome);
  std::string Device() const;

  ScriptController::Collaborators with_;
  ScriptController controller_;
  std::string path_;
  std::string reportPath_;
  bool reportFailed_ = false;
  bool interrupted_ = false;
  bool connectionLost_ = false;
  std::optional<int> exitCode_;
};

}  // namespace lintrova
