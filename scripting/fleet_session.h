// One interface's session of a run on many interfaces (an extension of
// ours), as an event-driven state machine over one non-blocking socket: it
// connects, logs in (its own password, the interface's "**q" query), runs
// the validated script lines and its EXPECT checks, and closes. It never
// blocks and never starts a thread: the fleet runner's event loop (a single
// thread for every session) tells it when its socket is ready and when its
// deadline has come, and asks it what to wait for next. So a thousand
// interfaces cost a thousand small objects, never a thousand threads.
//
// The script means what it means in a run on one device: the keywords are
// tested in the runner's order, WAIT and GLOBALWAIT delays run from the
// previous command's last byte, an EXPECT's time-out runs from the same
// moment and its answer is matched by ScriptAnswers, ONFAIL=STOP ends the
// session at a failed check, LOOP and NEXT repeat. What belongs to the
// window alone (the display settings, LOGFILE, PAUSE, CLEAR) is passed
// over; a CONNECT line is passed over too, since the hosts list names the
// interface. The login follows the interface's rules (connections/
// telnet_login.h) and the script's wait for the device (ScriptLoginWait's
// times): the script starts once the interface has logged it in, at once
// on a device that answers with no greeting, and after kSilentDevice on
// one that says nothing.
//
// A session that cannot connect, is refused, is not logged in, loses its
// connection or fails a check ends with its own result and never touches
// another session.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "connections/telnet_login.h"
#include "scripting/fleet_hosts.h"
#include "scripting/script_checks.h"
#include "scripting/script_flags.h"

namespace lintrova {

// The validated script every session runs.
struct FleetScript {
  std::string path;
  std::vector<std::string> lines;
  std::vector<int> lineNumbers;  // parallel to lines
};

struct FleetSessionOptions {
  int connectTimeoutMs = 5000;
  int loginTimeoutMs = 10000;  // from the connection to the end of the login
  bool keepLog = false;        // keep a transcript for the log folder
  std::size_t maxLogBytes = 256 * 1024;
};

enum class FleetOutcome {
  Passed,   // the script ran to its end and every check passed
  Failed,   // a check failed
  Error,    // no session: refused, no connection, no login, lost, a script fault
  Stopped,  // the run was cancelled before this session ended (or began)
};
const char* FleetOutcomeName(FleetOutcome outcome);  // "passed", "failed", "error", "stopped"

struct FleetResult {
  FleetHost host;
  FleetOutcome outcome = FleetOutcome::Stopped;
  std::vector<ScriptCheck> checks;
  std::string failure;  // the first failure in one line; empty when passed
  std::chrono::system_clock::time_point started{};
  double seconds = 0;
  std::string log;  // the transcript (keepLog)
};

class FleetSession {
 public:
  using Clock = std::chrono::steady_clock;

  FleetSession(FleetHost host, const FleetScript& script, const FleetSessionOptions& options);
  ~FleetSession();
  FleetSession(const FleetSession&) = delete;
  FleetSession& operator=(const FleetSession&) = delete;

  // Opens the socket and starts the connect; the session may be done at
  // once (no socket, an address refused by the system).
  void Start(Clock::time_point now);
  // The socket (-1 when there is none) and what to wait for on it.
  int Fd() const { return fd_; }
  bool WantsWrite() const;
  void OnReadable(Clock::time_point now);
  void OnWritable(Clock::time_point now);
  // Carries on with whatever was waiting for `now` (a delay, a time-out).
  void OnTime(Clock::time_point now);
  // When OnTime is next needed (Clock::time_point::max() when only the
  // socket can move it on).
  Clock::time_point Deadline() const { return deadline_; }
  bool Done() const { return phase_ == Phase::Done; }
  // Ends the session as stopped (the run was cancelled).
  void Stop(Clock::time_point now);
  // The result, once Done (it moves out).
  FleetResult TakeResult();

 private:
  enum class Phase { Idle, Connecting, LoggingIn, QuitReply, Running, Done };
  enum class Wait { None, Delay, Sent, Answer };
  struct Run;

  void Connected(Clock::time_point now);
  void OnBytes(std::string_view bytes, Clock::time_point now);
  void LoginBytes(std::string_view bytes, Clock::time_point now);
  void StartScript(Clock::time_point now);
  // Runs lines until one has to wait or the script ends.
  void Advance(Clock::time_point now);
  bool Execute(const std::string& line, Clock::time_point now);  // false: wait
  bool Qirc(const std::string& line, Clock::time_point now);
  bool Expect(const std::string& line, Clock::time_point now);
  bool FinishExpect(Clock::time_point now, bool closed);
  void Send(std::string_view bytes, Clock::time_point now, bool command);
  void Flush(Clock::time_point now);
  void End(FleetOutcome outcome, std::string failure, Clock::time_point now);
  void Fault(const std::string& failure, Clock::time_point now) { End(FleetOutcome::Error, failure, now); }
  void Log(Clock::time_point now, std::string_view mark, std::string_view text);
  void CloseSocket();

  FleetResult result_;
  const FleetScript& script_;
  FleetSessionOptions options_;
  Phase phase_ = Phase::Idle;
  int fd_ = -1;
  Clock::time_point startedAt_{};
  Clock::time_point deadline_ = Clock::time_point::max();
  std::string out_;             // not yet written
  bool commandUnsent_ = false;  // a QIRC command's bytes are still in out_
  Clock::time_point lastSentAt_{};
  bool anyBytes_ = false;  // the interface has said anything at all
  // The login.
  TelnetLogin login_;
  std::string greeting_;  // the end of what arrived before the login ended
  Clock::time_point lastChunkAt_{};
  bool passwordSent_ = false;
  std::size_t quitReplyBytes_ = 0;
  // The script: ScriptAnswers is shared with the window's runner; here
  // only this session's thread (the fleet loop) touches it.
  std::atomic<bool> running_{true};
  ScriptFlags flags_{running_};
  ScriptAnswers answers_{flags_};
  std::unique_ptr<Run> run_;
};

}  // namespace lintrova
