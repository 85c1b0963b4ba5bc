// The script runner: executes the validated line list on a thread of its
// own. It walks the list from the first line to the last; for each line it
// changes a setting, waits, echoes a marker into the traffic display,
// connects, or hands a QIRC command to the window thread for sending. Timing
// is by the WAIT and GLOBALWAIT delays taken before each QIRC command; a
// delay runs from the moment the previous command's last byte was handed to
// the device (the window thread reports it, CommandSent), so a command that
// went out late is never followed by a shorter gap. EXPECT (an extension of
// ours) waits for the device's answer, with its time-out from the same
// moment; each check is echoed as a marker and kept for the run's report.
//
// The runner sends nothing itself and never shows a message: it posts its
// sends (UM_SEND_SCRIPT_COMMAND), its connects (UM_CONNECT with the line)
// and its display and log changes (UM_SCRIPT_ACTION) to the terminal view's
// queue, and waits for the window thread's answer where the run depends on
// it (a connect, a log file). The message that ends a run travels with the
// end report (UM_SCRIPT_ACTION, kScriptEnded), which the window thread shows
// after it has joined the thread. So the window thread never waits for the
// runner while the runner waits for it.
//
// Every wait (WAIT, GLOBALWAIT, the pause gate, an answer) ends at once when
// the run is stopped; a QIRC command whose delay was cut short is not sent.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/request_queue.h"
#include "platform/user_prompt.h"
#include "scripting/script_checks.h"
#include "scripting/script_flags.h"
#include "scripting/script_login_wait.h"

namespace lintrova {

// wParam of UM_SCRIPT_ACTION: what the window thread is asked to do. lParam
// is the call number that the answer (Acknowledge) names; text is the line.
enum ScriptAction : std::intptr_t {
  kScriptResetDisplay = 1,  // view type ASCII, character maps 0, time stamps off, no script hex log
  kScriptHex = 2,
  kScriptDataFormat = 3,  // text: "low,standard,high"
  kScriptTimeStamp = 4,
  kScriptLogFile = 5,     // text: the LOGFILE line; answered
  kScriptRawLogFile = 6,  // text: the LOGBFILE line; answered
  kScriptEnded = 7,       // lParam: the run's number (RunId)
  kScriptBreak = 8,       // a break on the serial line; answered, with the reason on refusal
};

enum class ScriptOutcome {
  Completed,  // END or the last line was reached
  Stopped,    // Stop (or the program ending) ended the run
  Failed,     // an error message ended the run, or a connect failed
};

// What the runner reaches directly, from its own thread.
class ScriptRunnerHost {
 public:
  virtual ~ScriptRunnerHost() = default;
  // The document's command echo and Clear All (safe from any thread).
  virtual void Echo(std::string_view text) = 0;
  virtual void ClearAll() = 0;
  // The connection-made flag: the pause gate holds only while it is set.
  virtual bool ConnectionMade() const = 0;
};

class ScriptRunner {
 public:
  struct Result {
    ScriptOutcome outcome = ScriptOutcome::Completed;
    std::optional<PromptMessage> message;  // shown by the window thread
    std::vector<ScriptCheck> checks;       // the EXPECT lines, in the order they ran
  };

  ScriptRunner(ScriptFlags& flags, ScriptRunnerHost& host, RequestQueue& requests, ScriptLoginWait& loginWait,
               ScriptAnswers& answers);
  // Stops a run and joins its thread.
  ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // Window thread: starts a run of `lines`; a previous run's thread is
  // joined first. Sets the running flag before it returns.
  // `lineNumbers` (parallel to `lines`, may be empty) name each line's
  // place in the script file for the checks' report.
  void Start(std::vector<std::string> lines, std::vector<int> lineNumbers = {});
  // Window thread, on kScriptEnded: joins the ended thread; the result.
  Result Join();
  // The number of the latest run (window thread); kScriptEnded names it.
  std::intptr_t RunId() const { return runId_; }
  // Window thread: answers call `call` (ok: the connect or log succeeded).
  // `reason` says why a call was refused (kept for the run's message).
  void Acknowledge(std::intptr_t call, bool ok, std::string reason = {});
  // Ends a run as Stop does and joins it (the program is ending).
  void Shutdown();
  // Window thread: one UM_SEND_SCRIPT_COMMAND has been taken and written
  // (or found unsendable); the next delay runs from now. The runner keeps
  // at most kMaxQueuedCommands commands waiting for the window thread, so a
  // LOOP=-1 without delays cannot fill the queue.
  void CommandSent();
  static constexpr int kMaxQueuedCommands = 64;

 private:
  enum class Step { Next, Jump, End };
  struct Run;

  void Main(std::vector<std::string> lines, std::vector<int> lineNumbers, std::intptr_t runId);
  Step Execute(Run& run, const std::string& line, const std::string& key);
  void PauseGate(const std::string& key);
  // Sleeps `ms`; false when the run was stopped meanwhile.
  bool Sleep(int ms);
  bool SleepUntil(ScriptFlags::Clock::time_point deadline);
  // Waits until every posted command has been written; false when stopped.
  bool WaitUntilSent();
  // The moment the last command was written (the epoch when none was).
  ScriptFlags::Clock::time_point LastSentAt() const;
  // Posts a request and waits for its answer; nullopt when stopped.
  std::optional<bool> Call(unsigned message, std::intptr_t wParam, const std::string& text);
  void Post(std::intptr_t action, const std::string& text = {});
  Step Fail(const PromptMessage& message);
  Step FailWith(std::string_view format, std::string_view argument, PromptIcon icon);

  Step Qirc(Run& run, const std::string& line);
  Step Expect(Run& run, const std::string& line);
  Step OnFail(Run& run, const std::string& line);
  Step Break(Run& run, const std::string& line);
  Step GlobalWait(Run& run, const std::string& line);
  Step Wait(Run& run, const std::string& line);
  Step DataFormat(Run& run, const std::string& line);
  Step LogFile(Run& run, const std::string& line, bool raw);
  Step Connect(const std::string& line);
  Step Loop(Run& run, const std::string& line);
  Step Next(Run& run);

  ScriptFlags& flags_;
  ScriptRunnerHost& host_;
  RequestQueue& requests_;
  ScriptLoginWait& loginWait_;
  ScriptAnswers& answers_;

  std::thread thread_;       // window thread only
  std::intptr_t runId_ = 0;  // written by the window thread before the run's thread starts
  std::atomic<bool> shutdown_{false};
  std::atomic<std::intptr_t> nextCall_{0};              // runner thread
  std::atomic<std::intptr_t> answeredCall_{0};          // written by the window thread
  std::atomic<bool> answer_{false};                     // written by the window thread
  std::atomic<int> queuedCommands_{0};                  // posted by the runner, taken by the window thread
  std::atomic<ScriptFlags::Clock::rep> lastSentAt_{0};  // written by the window thread (CommandSent)
  mutable std::mutex resultMutex_;
  Result result_;        // guarded by resultMutex_
  std::string refusal_;  // guarded by resultMutex_; the reason of the last refused call
};

}  // namespace lintrova
