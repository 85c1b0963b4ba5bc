/*
 * ConsoleScriptLog copies the script's lines into the console's CFileUtil log. ScriptConsole
 * starts a ScriptController and, through the controller's ended handler, writes the report and
 * sets exitCode_. Interrupt and ConnectionLost set flags that the handler reads, and they stop a
 * running controller so that it ends through that same handler.
 */
#include "cli/script_console.h"

#include <chrono>
#include <cstdio>

#include "platform/error_prompt.h"
#include "scripting/script_report.h"
#include "settings/host_address.h"

namespace lintrova {

bool ConsoleScriptLog::Start(const std::string& path, bool /*raw*/) {
  // Any log that is already open is closed first, so a second Start moves the log to the new path.
  file_.LogClose();
  const auto error = file_.LogOpen(path);
  if (error) prompt_.Show(ToPrompt(*error));
  return !error;
}

ScriptConsole::ScriptConsole(const ScriptController::Collaborators& with, std::string path, std::string reportPath)
    : with_(with), controller_(with), path_(std::move(path)), reportPath_(std::move(reportPath)) {
  controller_.SetEndedHandler([this](ScriptOutcome outcome) {
    Report(outcome);
    bool checksPassed = true;
    for (const auto& check : controller_.Checks()) checksPassed = checksPassed && check.passed;
    // Report runs before this, so a report that could not be written has already set reportFailed_
    // and makes the code 1.
    if (interrupted_) exitCode_ = kInterrupted;
    else
      exitCode_ = outcome == ScriptOutcome::Completed && controller_.FailedCommands() == 0 && !connectionLost_ &&
                          checksPassed && !reportFailed_
                      ? 0
                      : 1;
  });
}

std::string ScriptConsole::Device() const {
  const ConnectionParameters& c = with_.connection;
  switch (c.type) {
    case CommType::TcpIp:
    case CommType::RaruraTcpIp: return ShownAddress(c.address) + ":" + std::to_string(c.telnetPort);
    case CommType::Usb: return "USB";
    default: return c.comPort;
  }
}

void ScriptConsole::Report(ScriptOutcome outcome) {
  if (controller_.NotSentCommands() > 0)
    std::fprintf(stderr, "lintrova-cli: %d of the run's commands could not be sent\n", controller_.NotSentCommands());
  const auto& checks = controller_.Checks();
  if (!checks.empty()) std::fprintf(stderr, "lintrova-cli: %s\n", CheckSummary(checks).c_str());
  if (reportPath_.empty()) return;
  ScriptReport report;
  report.script = path_;
  report.device = Device();
  report.started = controller_.StartedAt();
  report.seconds = std::chrono::duration<double>(std::chrono::system_clock::now() - controller_.StartedAt()).count();
  // An interrupted run counts as "stopped" even when its outcome is Completed; any outcome other
  // than Stopped or Completed counts as "failed".
  report.outcome = interrupted_ || outcome == ScriptOutcome::Stopped ? "stopped"
                   : outcome == ScriptOutcome::Completed             ? "completed"
                                                                     : "failed";
  report.checks = checks;
  if (const auto error = WriteScriptReport(reportPath_, report)) {
    reportFailed_ = true;
    std::fprintf(stderr, "lintrova-cli: %s\n", error->c_str());
  }
}

bool ScriptConsole::Start() {
  if (controller_.Start(path_)) return true;
  exitCode_ = kValidationFailed;
  return false;
}

void ScriptConsole::Interrupt() {
  interrupted_ = true;
  if (controller_.Running()) controller_.Stop();
  else if (!exitCode_) exitCode_ = kInterrupted;
}

void ScriptConsole::ConnectionLost() {
  connectionLost_ = true;
  if (controller_.Running()) controller_.Stop();
  else if (!exitCode_) exitCode_ = 1;
}

}  // namespace lintrova
