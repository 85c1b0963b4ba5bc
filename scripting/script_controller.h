// The terminal view's side of scripts, on the window thread: Send Script
// File (validate, then start the runner), Play, Pause, Single step and Stop
// with the state the menus show, and the requests the runner posts: the
// QIRC sends (UM_SEND_SCRIPT_COMMAND), its connects (UM_CONNECT with the
// CONNECT line), its display and log changes and the end of a run
// (UM_SCRIPT_ACTION), and Stop (UM_VIEW_NOTIFY 768).
//
// While a script runs, shortcut keys (WM_HOTKEY) are refused with the
// script message, as typed characters are by command entry.
//
// Both front ends use it: the window with its dialogs, lintrova-cli for
// --script. It shows nothing itself: what the user is to be told goes to the
// error sink (the program's stored text in the value), and its one question
// (a CLEAR line in a secondary file) goes to the front end's AskUser. Everything here runs on the window thread, except
// what the runner and the document's response observer call.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_entry.h"
#include "connections/connection_manager.h"
#include "platform/error_sink.h"
#include "platform/profile_store.h"
#include "platform/request_queue.h"
#include "platform/user_prompt.h"
#include "scripting/script_checks.h"
#include "scripting/script_flags.h"
#include "scripting/script_log.h"
#include "scripting/script_login_wait.h"
#include "scripting/script_runner.h"
#include "scripting/script_validator.h"
#include "traffic/lintrova_doc.h"

namespace lintrova {

class ScriptController final : private ScriptRunnerHost {
 public:
  struct Collaborators {
    ConnectionParameters& connection;  // a CONNECT line's target goes here
    ConnectionManager& manager;
    CommandEntry& entry;
    CLintrovaDoc& doc;
    const Settings& settings;  // the document's (read on the window thread)
    ScriptLog& log;
    ErrorSink& errors;  // the messages of the runs, on the window thread
    RequestQueue& requests;
    ProfileStore& profile;
    // The front end's connect (UM_CONNECT with a kind), run after the
    // controller has closed the old connection and set the new target.
    std::function<void(int kind)> connect;
    // Answers the validation's question; none: the question's default.
    AskUser ask = {};
  };

  explicit ScriptController(const Collaborators& with);
  ~ScriptController() override;
  ScriptController(const ScriptController&) = delete;
  ScriptController& operator=(const ScriptController&) = delete;

  // Send Script File after the file was chosen: validates and starts the
  // run, or reports why not (false).
  bool Start(const std::string& path, const ScriptFiles& files = DiskScriptFiles());
  // Runs lines made by the program itself (the loop generator's Start Loop)
  // without validation; false while a script runs.
  bool StartLines(std::vector<std::string> lines);
  // A connection is being made outside a script (lintrova-cli's switches):
  // a run started meanwhile holds until the device's login is over.
  void ExpectLogin() { loginWait_.Arm(); }
  // The script requests and Stop; false for any other request.
  bool HandleRequest(const Request& request);

  // The Script menu and tool bar.
  void Play();
  void Pause();
  void SingleStep();
  void Stop();
  // A run whose last commands are held for a serial device that is away
  // is still running.
  bool Running() const { return flags_.running || endAfterHeld_; }
  bool Paused() const { return flags_.paused; }
  bool Stepping() const { return flags_.singleStep; }

  // Called on the window thread when a run has ended, with its outcome.
  void SetEndedHandler(std::function<void(ScriptOutcome)> ended) { ended_ = std::move(ended); }
  // Commands of the last run that could not be sent (an incomplete command,
  // or one that could not reach the device).
  int FailedCommands() const { return failedCommands_; }
  // Of those, the commands with text that could not reach the device.
  int NotSentCommands() const { return notSent_; }
  // The checks (EXPECT) of the last run that has ended, and when it started
  // (wall clock).
  const std::vector<ScriptCheck>& Checks() const { return checks_; }
  std::chrono::system_clock::time_point StartedAt() const { return startedAt_; }
  ScriptOutcome LastOutcome() const { return lastOutcome_; }
  // The validated lines of the last run and its script path.
  const std::vector<std::string>& Lines() const { return lines_; }
  const std::string& ScriptPath() const { return scriptPath_; }

 private:
  // ScriptRunnerHost, on the runner thread.
  void Echo(std::string_view text) override;
  void ClearAll() override;
  bool ConnectionMade() const override;

  void SendCommand(const Request& request);
  void SendNow(const Request& request);
  // Commands held while the device was away: sent once the wait is over,
  // or counted as not sent when the run ends first.
  void ReleaseHeld();
  void DropHeld();
  void Act(const Request& request);
  void ScriptConnect(const Request& request);
  bool OpenLog(const std::string& line, bool raw);
  void Ended();
  // Reports a message about the script at `path` (empty: the current run's).
  void Show(const PromptMessage& message, const std::string& path = {});

  Collaborators with_;
  ScriptFlags flags_;
  ScriptLoginWait loginWait_;
  ScriptAnswers answers_;
  ScriptRunner runner_;
  std::function<void(ScriptOutcome)> ended_;
  std::vector<std::string> lines_;
  std::string scriptPath_;
  bool scriptOpenedLog_ = false;
  bool endPending_ = false;  // a run was started and its end not taken yet
  int failedCommands_ = 0;
  int notSent_ = 0;
  bool endAfterHeld_ = false;  // the runner has ended; the run ends when held_ has gone
  bool stopAsked_ = false;     // Stop came in this run
  std::deque<Request> held_;   // commands held while a serial device is waited for (window thread)
  ScriptOutcome lastOutcome_ = ScriptOutcome::Completed;
  std::vector<ScriptCheck> checks_;
  std::chrono::system_clock::time_point startedAt_{};
};

}  // namespace lintrova
