#include "cli/script_console.h"

namespace lintrova {

bool ConsoleScriptLog::Start(const std::string& path, bool /*raw*/) {
  file_.LogClose();
  return file_.LogOpen(path);
}

ScriptConsole::ScriptConsole(const ScriptController::Collaborators& with, std::string path)
    : controller_(with), path_(std::move(path)) {
  controller_.SetEndedHandler([this](ScriptOutcome outcome) {
    if (interrupted_)
      exitCode_ = kInterrupted;
    else
      exitCode_ = outcome == ScriptOutcome::Completed && controller_.FailedCommands() == 0 && !connectionLost_ ? 0 : 1;
  });
}

bool ScriptConsole::Start() {
  if (controller_.Start(path_)) return true;
  exitCode_ = kValidationFailed;
  return false;
}

void ScriptConsole::Interrupt() {
  interrupted_ = true;
  if (controller_.Running())
    controller_.Stop();
  else if (!exitCode_)
    exitCode_ = kInterrupted;
}

void ScriptConsole::ConnectionLost() {
  connectionLost_ = true;
  if (controller_.Running())
    controller_.Stop();
  else if (!exitCode_)
    exitCode_ = 1;
}

}  // namespace lintrova
