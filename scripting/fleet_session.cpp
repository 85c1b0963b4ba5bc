/*
 * Drives one telnet session to an interface without blocking: it connects, answers the login,
 * sends the login query and reads its reply, then interprets the script lines and records the
 * EXPECT checks. The loop calls Start once, then OnWritable, OnReadable and OnTime as the socket
 * and the clock allow, and reads Deadline, Fd and WantsWrite between calls. phase_ moves from Idle
 * through Connecting, LoggingIn, QuitReply and Running to Done, and each step sets deadline_ to
 * the next moment OnTime must act. The script's position, loop and wait state live in Run, created
 * when the script starts. End closes the socket and fixes the outcome, and TakeResult then hands
 * the result over.
 */
#include "scripting/fleet_session.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "connections/password.h"
#include "connections/telnet_protocol.h"
#include "scripting/script_connect.h"
#include "scripting/script_lines.h"
#include "scripting/script_login_wait.h"
#include "scripting/script_messages.h"
#include "settings/escapes.h"
#include "settings/messages.h"

namespace lintrova {

namespace m = script_messages;
using script::Contains;
using std::chrono::milliseconds;

namespace {

// The range, in milliseconds, accepted for WAIT and GLOBALWAIT values.
constexpr int kMinWait = 1;
constexpr int kMaxWait = 30000;
constexpr milliseconds kQuitReplyWait{5000};

// strtol reads a leading number, giving 0 for text that does not start with one. The clamp makes
// an oversized value such as "99999999999" INT_MAX, which the callers' range checks then refuse.
int LeadingInt(const std::string& text) {
  const long value = std::strtol(text.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

}  // namespace

const char* FleetOutcomeName(FleetOutcome outcome) {
  switch (outcome) {
    case FleetOutcome::Passed: return "passed";
    case FleetOutcome::Failed: return "failed";
    case FleetOutcome::Error: return "error";
    case FleetOutcome::Stopped: return "stopped";
  }
  // Reached only for a value outside the four enumerators.
  return "error";
}

// Script state for one session. position indexes script_.lines. jumpTo is 0 when no jump is
// pending, which is safe because a jump always lands at least one line after the LOOP line.
struct FleetSession::Run {
  std::size_t position = 0;
  std::size_t jumpTo = 0;
  bool insideBegin = false;
  bool globalSet = false;
  int globalWait = 0;
  int waitValue = 0;
  bool waitPending = false;
  bool loopActive = false;
  std::size_t loopStart = 0;
  bool nextSeen = false;
  int passes = 0;
  int loopCount = 0;
  bool forever = false;
  std::string lastCommand;
  bool onFailStop = false;
  // What the line in hand waits for.
  Wait wait = Wait::None;
  Clock::time_point waitUntil{};
  // The EXPECT in hand.
  ExpectLine expect;
  Clock::time_point expectReached{};
  Clock::time_point expectDeadline{};
  bool delayDone = false;  // the QIRC in hand has had its delay
};

FleetSession::FleetSession(FleetHost host, const FleetScript& script, const FleetSessionOptions& options)
    : script_(script), options_(options) {
  result_.host = std::move(host);
}

FleetSession::~FleetSession() { CloseSocket(); }

void FleetSession::CloseSocket() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void FleetSession::Log(Clock::time_point now, std::string_view mark, std::string_view text) {
  // Once the log reaches maxLogBytes nothing more is added; the entry that crosses the limit is
  // kept whole, and the notice is appended once because every later call returns here.
  if (!options_.keepLog || result_.log.size() >= options_.maxLogBytes) return;
  char stamp[32];
  const double seconds = std::chrono::duration<double>(now - startedAt_).count();
  std::snprintf(stamp, sizeof stamp, "[%8.3f] ", seconds);
  result_.log += stamp;
  result_.log += mark;
  result_.log += text;
  result_.log += '\n';
  if (result_.log.size() >= options_.maxLogBytes) result_.log += "[the log of this interface stops here: it is full]\n";
}

void FleetSession::Start(Clock::time_point now) {
  startedAt_ = now;
  result_.started = std::chrono::system_clock::now();
  Log(now, "", "Connecting " + result_.host.Name() + "...");
  sockaddr_storage address{};
  socklen_t length = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
  // The address is tried as IPv4 first and then as IPv6; the hosts list stores it without
  // brackets.
  if (::inet_pton(AF_INET, result_.host.address.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<std::uint16_t>(result_.host.port));
    length = sizeof *v4;
  } else if (::inet_pton(AF_INET6, result_.host.address.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<std::uint16_t>(result_.host.port));
    length = sizeof *v6;
  } else {
    return Fault("\"" + result_.host.address + "\" is not a numeric IP address", now);
  }
  fd_ = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return Fault(std::string("cannot make a socket: ") + std::strerror(errno), now);
  const int yes = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  phase_ = Phase::Connecting;
  deadline_ = now + milliseconds(options_.connectTimeoutMs);
  // A non-blocking connect may finish at once, for example to a local address; EINPROGRESS means
  // the outcome arrives as writability, checked in OnWritable, or as the connect time-out in
  // OnTime.
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0) return Connected(now);
  if (errno == EINPROGRESS) return;
  const int error = errno;
  Fault(error == ECONNREFUSED ? std::string("connection refused")
                              : std::string("cannot connect: ") + std::strerror(error),
        now);
}

// While connecting, writability is the signal that the connect has finished; after that it is
// needed only while bytes are queued.
bool FleetSession::WantsWrite() const { return phase_ == Phase::Connecting || !out_.empty(); }

void FleetSession::OnWritable(Clock::time_point now) {
  if (phase_ == Phase::Connecting) {
    int error = 0;
    socklen_t length = sizeof error;
    // SO_ERROR holds the connect's result; a still-pending state leaves the session waiting.
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error == EINPROGRESS || error == EALREADY) return;
    if (error != 0)
      return Fault(error == ECONNREFUSED ? std::string("connection refused")
                                         : std::string("cannot connect: ") + std::strerror(error),
                   now);
    return Connected(now);
  }
  Flush(now);
  if (phase_ == Phase::Running) Advance(now);
}

void FleetSession::Connected(Clock::time_point now) {
  Log(now, "", "connected");
  phase_ = Phase::LoggingIn;
  lastChunkAt_ = now;
  // If the device says nothing, OnTime starts the script at this deadline, as long as the login
  // time-out has not passed.
  deadline_ = now + ScriptLoginWait::kSilentDevice;
}

void FleetSession::OnReadable(Clock::time_point now) {
  if (phase_ == Phase::Connecting) return OnWritable(now);  // a refused connect reports readable too
  char buffer[4096];
  // At most 16 reads per wake, so one busy interface cannot hold up the others; level-triggered
  // epoll reports the socket again if bytes remain.
  for (int reads = 0; reads < 16 && fd_ >= 0; ++reads) {
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
    if (got > 0) {
      OnBytes(std::string_view(buffer, static_cast<std::size_t>(got)), now);
      if (Done()) return;
      continue;
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    const std::string why = got == 0 ? "the interface closed the connection"
                                     : std::string("the connection was lost: ") + std::strerror(errno);
    Log(now, "", why);
    CloseSocket();
    // A connection lost while an EXPECT waits still records that check from what arrived before
    // the loss, and the fault that follows keeps the check's failure as the first reason.
    if (phase_ == Phase::Running && run_ && run_->wait == Wait::Answer) {
      FinishExpect(now, true);
      if (Done()) return;
    }
    return Fault(why, now);
  }
}

void FleetSession::OnBytes(std::string_view bytes, Clock::time_point now) {
  anyBytes_ = true;
  switch (phase_) {
    case Phase::LoggingIn: return LoginBytes(bytes, now);
    case Phase::QuitReply: {
      // The interface's one short reply to "**q" is read and not shown.
      const auto end = bytes.find('\n');
      // The reply ends at its first newline or at kQuitReplyMax bytes in all, whichever comes
      // first. With "OK\r\nready" the first four bytes are consumed, the script starts, and
      // "ready" is handled again as an answer in the Running phase.
      const std::size_t taken =
          std::min(end == std::string_view::npos ? bytes.size() : end + 1, telnet::kQuitReplyMax - quitReplyBytes_);
      quitReplyBytes_ += taken;
      if (end == std::string_view::npos && quitReplyBytes_ < telnet::kQuitReplyMax) return;
      StartScript(now);
      if (taken < bytes.size()) OnBytes(bytes.substr(taken), now);
      return;
    }
    case Phase::Running:
      Log(now, "< ", VisibleText(bytes));
      answers_.OnResponse(bytes);
      // Bytes that come while no EXPECT waits are only collected in answers_ for a later check.
      if (run_->wait == Wait::Answer) Advance(now);
      return;
    default: return;
  }
}

void FleetSession::LoginBytes(std::string_view bytes, Clock::time_point now) {
  lastChunkAt_ = now;
  const LoginContext context{.scriptRunning = true, .passwordConfirmed = false, .timeoutAtStartup = false};
  const LoginStep step = login_.OnChunk(bytes, context);
  if (!step.shown.empty()) Log(now, "< ", VisibleText(step.shown));
  greeting_ += bytes;
  // Only the last 256 bytes are kept, enough to find the banner words even when they arrive split
  // across chunks.
  if (greeting_.size() > 256) greeting_.erase(0, greeting_.size() - 256);
  for (const LoginAction action : step.actions) {
    if (action == LoginAction::SendPassword) {
      if (result_.host.password.empty()) return Fault("the interface asks for a password and none is given", now);
      // A second password request after one was sent means the first was refused.
      if (passwordSent_) return Fault("the interface refused the password", now);
      Log(now, "", "password sent");
      Send(PasswordAnswer(result_.host.password), now, false);
      passwordSent_ = true;
    } else if (action == LoginAction::SendQuit) {
      Log(now, "", "logged in");
      // After the login the quit command is sent, and its one reply is consumed in QuitReply
      // before any script line runs.
      Send(telnet::kQuitCommand, now, false);
      phase_ = Phase::QuitReply;
      quitReplyBytes_ = 0;
      deadline_ = now + kQuitReplyWait;
      return;
    }
  }
  if (Done()) return;
  // A device that greets with no interface's words is ready at once.
  const bool greeting = greeting_.find(telnet::kBannerCopyright) != std::string::npos ||
                        greeting_.find(telnet::kBannerMaker) != std::string::npos ||
                        greeting_.find(telnet::kPasswordPrompt) != std::string::npos;
  if (!greeting) return StartScript(now);
  // A password prompt in the last 40 bytes means the device still waits for input, so it gets the
  // full login time. Otherwise the script starts after a quiet spell, and never later than the
  // login time-out.
  const bool promptLast = std::string_view(greeting_)
                              .substr(greeting_.size() > 40 ? greeting_.size() - 40 : 0)
                              .find(telnet::kPasswordPrompt) != std::string_view::npos;
  deadline_ = promptLast ? startedAt_ + milliseconds(options_.loginTimeoutMs)
                         : std::min(now + ScriptLoginWait::kQuietAfterGreeting,
                                    startedAt_ + milliseconds(options_.loginTimeoutMs));
}

void FleetSession::OnTime(Clock::time_point now) {
  // deadline_ means something different in each phase, and only a passed deadline acts.
  if (now < deadline_ || Done()) return;
  switch (phase_) {
    case Phase::Connecting:
      return Fault("no connection within " + std::to_string(options_.connectTimeoutMs) + " ms", now);
    case Phase::LoggingIn:
      if (now >= startedAt_ + milliseconds(options_.loginTimeoutMs))
        return Fault("not logged in within " + std::to_string(options_.loginTimeoutMs) + " ms", now);
      // Silent, or quiet after a greeting that asked for nothing.
      return StartScript(now);
    case Phase::QuitReply: return Fault("no reply to the login query " + std::string(telnet::kQuitCommand), now);
    case Phase::Running: return Advance(now);
    default: return;
  }
}

void FleetSession::StartScript(Clock::time_point now) {
  phase_ = Phase::Running;
  // No deadline until a script line sets one; run_ exists from here on, so the Running phase
  // always has it.
  deadline_ = Clock::time_point::max();
  greeting_.clear();
  run_ = std::make_unique<Run>();
  Advance(now);
}

void FleetSession::Send(std::string_view bytes, Clock::time_point now, bool command) {
  out_.append(bytes);
  // A command's lastSentAt_ is set only when its last byte has left, in Flush, since delays and
  // EXPECT time-outs count from then.
  if (command) commandUnsent_ = true;
  Flush(now);
}

void FleetSession::Flush(Clock::time_point now) {
  while (!out_.empty() && fd_ >= 0) {
    const ssize_t sent = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
      const std::string why = std::string("the connection was lost: ") + std::strerror(errno);
      CloseSocket();
      return Fault(why, now);
    }
    // A partial send drops the bytes already sent; the rest waits for EPOLLOUT, which WantsWrite
    // asks for while out_ is not empty.
    out_.erase(0, static_cast<std::size_t>(sent));
  }
  if (out_.empty() && commandUnsent_) {
    commandUnsent_ = false;
    lastSentAt_ = now;
  }
}

// Runs lines until one must wait. A line that returns false is run again from the same position on
// the next wake, and only a finished line moves the position on. While an EXPECT waits, position
// stays on the EXPECT line, so the check reports that line's number.
void FleetSession::Advance(Clock::time_point now) {
  Run& run = *run_;
  while (!Done()) {
    if (run.wait == Wait::Answer) {
      if (!FinishExpect(now, false)) return;
    } else if (run.position >= script_.lines.size()) {
      return End(FleetOutcome::Passed, {}, now);
    } else {
      const std::string& line = script_.lines[run.position];
      if (!Execute(line, now)) return;
    }
    if (Done()) return;
    if (run.wait != Wait::None) continue;
    // A NEXT that loops back sets jumpTo; clearing delayDone lets the next QIRC compute its own
    // delay.
    run.position = run.jumpTo != 0 ? run.jumpTo : run.position + 1;
    run.jumpTo = 0;
    run.delayDone = false;
  }
}

// The keys are tested in the runner's order and the first match wins.
bool FleetSession::Execute(const std::string& line, Clock::time_point now) {
  Run& run = *run_;
  const std::string key = script::LineKey(line);
  // Both lambdas report a fault and return true; Advance checks Done before moving on.
  const auto outside = [&] { return Fault(OneLine(FormatMessage(m::kMustBeWithinBeginEnd.text, line)), now), true; };
  const auto waitRange = [&] { return Fault(OneLine(std::string(m::kWaitRange.text)), now), true; };
  // Lines such as READ, LOGF, CLEA, HEX or PAUS are accepted and have no effect in a run on many
  // interfaces; READ, like WAIT, QIRC, LOOP and EXPECT, must still stand inside BEGIN and END.
  if (Contains(key, "READ")) return run.insideBegin ? true : outside();
  if (Contains(key, "LOGF") || Contains(key, "LOGB")) return true;
  if (Contains(key, "COMM")) return Log(now, "", line), true;
  if (Contains(key, "QIRC")) return run.insideBegin ? Qirc(line, now) : outside();
  if (Contains(key, "CLEA")) return true;
  if (Contains(key, "GLOB")) {
    if (!Contains(line, "=")) return Fault(OneLine(FormatMessage(m::kIncompleteScriptCommand.text, line)), now), true;
    const int value = LeadingInt(script::AfterLastEquals(line));
    if (value < kMinWait || value > kMaxWait) return waitRange();
    run.globalWait = value;
    run.globalSet = true;
    return true;
  }
  if (Contains(key, "HEX") || Contains(key, "DATA") || Contains(key, "TIME")) return true;
  if (Contains(key, "WAIT")) {
    if (!run.insideBegin) return outside();
    if (!Contains(line, "=")) return Fault(OneLine(FormatMessage(m::kIncompleteScriptCommand.text, line)), now), true;
    // Skips the letters of WAIT and the '=' before the number: "WAIT=250" gives 250.
    const auto start = line.find_first_not_of("WAITwait=");
    const int value = LeadingInt(start == std::string::npos ? std::string() : line.substr(start));
    if (value < kMinWait || value > kMaxWait) return waitRange();
    run.waitValue = value;
    run.waitPending = true;
    return true;
  }
  if (Contains(key, "BEGI")) return run.insideBegin = true, true;
  // An END line ends the session as passed; End turns that into failed if any check failed.
  if (Contains(key, "END")) return End(FleetOutcome::Passed, {}, now), true;
  if (Contains(key, "EREA")) return true;
  if (Contains(key, "CONN")) {
    // Connection lines are skipped because the hosts list names the target; only those parsed as a
    // connect are logged.
    if (ParseConnectLine(line).kind != ScriptConnect::Kind::Other)
      Log(now, "", "passed over (the hosts list names the interface): " + line);
    return true;
  }
  if (Contains(key, "LOOP")) {
    if (!run.insideBegin) return outside();
    const int count = LeadingInt(script::AfterLastEquals(line));
    // A count of -1 loops forever; any other count must be at least 2.
    if (count == -1) run.forever = true;
    else if (count < 2) return Fault(OneLine(std::string(m::kLoopCount.text)), now), true;
    // Only the first LOOP sets the loop's start; looping back jumps to the line after LOOP, so it
    // does not run again.
    if (!run.loopActive) {
      run.loopStart = run.position;
      run.loopCount = count;
      run.loopActive = true;
    }
    return true;
  }
  if (Contains(key, "NEXT")) {
    if (!run.loopActive) return true;
    run.nextSeen = true;
    if (!run.insideBegin) return true;
    // With a count of 3, NEXT jumps back after the first and second passes and falls through after
    // the third, so the body runs three times.
    if (run.forever || ++run.passes < run.loopCount) {
      run.jumpTo = run.loopStart + 1;
      return true;
    }
    run.passes = 0;
    run.loopActive = false;
    run.nextSeen = false;
    return true;
  }
  if (Contains(key, "PAUS")) return true;
  if (script::IsExtension(line, "EXPECT")) return run.insideBegin ? Expect(line, now) : outside();
  if (script::IsExtension(line, "ONFAIL")) {
    const auto stop = ParseOnFailLine(line);
    if (!stop) return Fault(OneLine(FormatMessage(m::kOnFailValue.text, line)), now), true;
    run.onFailStop = *stop;
  }
  return true;
}

// GLOBALWAIT comes before every command unless a WAIT is pending, which
// then applies once; without GLOBALWAIT the last WAIT applies to every
// command. The delay runs from the later of this line and the previous
// command's last byte.
bool FleetSession::Qirc(const std::string& line, Clock::time_point now) {
  Run& run = *run_;
  // The delay is computed once per line, because Qirc runs again on each wake while the delay
  // lasts; Advance clears delayDone when the position moves.
  if (!run.delayDone) {
    int delay = run.waitValue;
    if (run.globalSet && !run.waitPending) delay = run.globalWait;
    else run.waitPending = false;
    run.delayDone = true;
    if (delay > 0) {
      run.wait = Wait::Delay;
      run.waitUntil = std::max(now, lastSentAt_) + milliseconds(delay);
    }
  }
  if (run.wait == Wait::Delay) {
    // While the previous command is still being sent, no deadline is set; Flush sets lastSentAt_,
    // and OnWritable then calls Advance again.
    if (commandUnsent_) return deadline_ = Clock::time_point::max(), false;  // the delay starts once it is out
    if (now < run.waitUntil) return deadline_ = run.waitUntil, false;
    run.wait = Wait::None;
  }
  const auto equals = line.find('=');
  const std::string_view command =
      equals == std::string::npos ? std::string_view() : std::string_view(line).substr(equals + 1);
  if (command.empty()) return Fault(OneLine(FormatMessage(m::kIncompleteScriptCommand.text, line)), now), true;
  // Escapes are expanded only when the command holds '%' or a backslash; otherwise its text is
  // sent as written.
  const std::string bytes =
      command.find_first_of("%\\") == std::string_view::npos ? std::string(command) : ExpandEscapes(command);
  run.lastCommand = line;
  // The answer gathering is reset before the command goes out, so a later EXPECT looks only at
  // what followed this command.
  answers_.NewCommand();
  Log(now, "> ", VisibleText(bytes));
  Send(bytes, now, true);
  deadline_ = Clock::time_point::max();
  return true;
}

bool FleetSession::Expect(const std::string& line, Clock::time_point now) {
  Run& run = *run_;
  const auto expect = ParseExpectLine(line);
  if (!expect) return Fault(OneLine(FormatMessage(m::kExpectIncomplete.text, line)), now), true;
  run.expect = *expect;
  // The time the EXPECT was reached is where its time-out starts when no command has been sent
  // yet.
  run.expectReached = now;
  run.wait = Wait::Answer;
  return FinishExpect(now, false) || run.wait == Wait::None;
}

// The EXPECT in hand: true when it has its result (passed, or failed at
// its time-out or because the connection ended).
bool FleetSession::FinishExpect(Clock::time_point now, bool closed) {
  Run& run = *run_;
  // While the command is still going out the time-out has not started; a closed connection decides
  // the check at once.
  if (commandUnsent_ && !closed)
    return deadline_ = Clock::time_point::max(), false;  // the time-out starts once it is out
  const bool afterCommand = !run.lastCommand.empty();
  const auto from = afterCommand ? lastSentAt_ : run.expectReached;
  // With a 2000 ms time-out and the command's last byte out at 10.0 s, the deadline is 12.0 s.
  run.expectDeadline = from + milliseconds(run.expect.timeoutMs);
  auto found = answers_.Found(run.expect.bytes);
  if (!found && !closed && now < run.expectDeadline) return deadline_ = run.expectDeadline, false;
  run.wait = Wait::None;
  deadline_ = Clock::time_point::max();
  // A match found after the deadline counts as not found, even though it was seen before this
  // call.
  if (found && *found > run.expectDeadline) found.reset();
  ScriptCheck check;
  check.line = run.position < script_.lineNumbers.size() ? script_.lineNumbers[run.position] : 0;
  const auto equals = run.lastCommand.find('=');
  check.command = equals == std::string::npos ? run.lastCommand : run.lastCommand.substr(equals + 1);
  check.expected = run.expect.text;
  check.timeoutMs = run.expect.timeoutMs;
  check.passed = found.has_value();
  // Elapsed time runs from the earlier of the last byte and answers_.CommandAt(), up to the match
  // or to now, and is clamped at 0.
  const auto counted = afterCommand ? std::min(from, answers_.CommandAt()) : run.expectReached;
  const auto end = found ? *found : now;
  check.elapsedMs = std::max<long long>(0, std::chrono::duration_cast<milliseconds>(end - counted).count());
  if (!check.passed) check.got = answers_.Answer();
  std::string marker = CheckMarker(check);
  while (!marker.empty() && (marker.back() == '\n' || marker.back() == '\r')) marker.pop_back();
  Log(now, "", marker.substr(marker.find_first_not_of("\r\n")));
  result_.checks.push_back(check);
  // Only the first failed check becomes the result's failure, with the answer cut to 60
  // characters.
  if (!check.passed && result_.failure.empty()) {
    std::string got = VisibleText(check.got);
    if (got.size() > 60) got = got.substr(0, 60) + "...";
    result_.failure = "line " + std::to_string(check.line) + ": expected \"" + check.expected + "\" within " +
                      std::to_string(check.timeoutMs) + " ms, got " +
                      (anyBytes_ ? "\"" + got + "\"" : std::string("nothing (the interface never answered)"));
  }
  // ONFAIL stop ends the session at once as failed; when the connection closed, OnReadable raises
  // the fault instead.
  if (!check.passed && run.onFailStop && !closed) End(FleetOutcome::Failed, result_.failure, now);
  return true;
}

void FleetSession::End(FleetOutcome outcome, std::string failure, Clock::time_point now) {
  // End acts once; later calls, from a fault after End or from Stop, change nothing.
  if (phase_ == Phase::Done) return;
  // A script that ran to its end with a failed check has failed; a fault
  // keeps its own reason, after the first failed check's.
  if (outcome == FleetOutcome::Passed) {
    for (const auto& check : result_.checks)
      if (!check.passed) outcome = FleetOutcome::Failed;
  }
  result_.outcome = outcome;
  if (result_.failure.empty()) result_.failure = std::move(failure);
  else if (outcome == FleetOutcome::Error && !failure.empty()) result_.failure += "; then " + failure;
  // Only a passed session tries to send its remaining queued bytes before the socket closes.
  if (outcome == FleetOutcome::Passed) Flush(now);
  Log(now, "",
      std::string("session ") + FleetOutcomeName(result_.outcome) +
          (result_.failure.empty() ? std::string() : ": " + result_.failure) + " (" + CheckSummary(result_.checks) +
          ")");
  result_.seconds = std::chrono::duration<double>(now - startedAt_).count();
  phase_ = Phase::Done;
  deadline_ = Clock::time_point::max();
  CloseSocket();
}

void FleetSession::Stop(Clock::time_point now) {
  // A session stopped before Start gets a start time of now, so its seconds come out as 0.
  if (phase_ == Phase::Idle) startedAt_ = now;
  End(FleetOutcome::Stopped, "stopped before it ended", now);
}

// The result is moved out, so it is meant to be taken once, after the session is done.
FleetResult FleetSession::TakeResult() { return std::move(result_); }

}  // namespace lintrova
