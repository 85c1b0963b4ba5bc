#include "scripting/script_runner.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "connections/messages.h"
#include "scripting/script_connect.h"
#include "scripting/script_lines.h"
#include "scripting/script_messages.h"

namespace lintrova {

namespace m = script_messages;
using script::Contains;

namespace {

constexpr int kMinWait = 1;
constexpr int kMaxWait = 30000;
constexpr int kCommentPause = 50;
constexpr int kEndPause = 500;
constexpr int kConnectPause = 500;
constexpr auto kGatePoll = std::chrono::milliseconds(50);

// The number at the start of the text as atoi reads it (0 when none),
// clamped to the int range.
int LeadingInt(const std::string& text) {
  errno = 0;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// A whole field that is a decimal number (blanks around it allowed).
std::optional<int> WholeInt(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(begin, &end, 10);
  if (end == begin || errno == ERANGE) return std::nullopt;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0' || value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

struct ScriptRunner::Run {
  std::vector<std::string> lines;
  size_t jumpTo = 0;
  bool insideBegin = false;
  bool globalSet = false;
  int globalWait = 0;
  int waitValue = 0;
  bool waitPending = false;
  bool loopActive = false;
  size_t loopStart = 0;
  size_t nextPosition = 0;
  bool nextSeen = false;
  int passes = 0;
  int loopCount = 0;
  bool forever = false;
  bool rawLog = false;
  size_t position = 0;
  std::vector<int> lineNumbers;  // parallel to lines; may be empty
  std::string lastCommand;       // the last QIRC line posted
  bool onFailStop = false;       // ONFAIL=STOP
};

ScriptRunner::ScriptRunner(ScriptFlags& flags, ScriptRunnerHost& host, RequestQueue& requests,
                           ScriptLoginWait& loginWait, ScriptAnswers& answers)
    : flags_(flags), host_(host), requests_(requests), loginWait_(loginWait), answers_(answers) {}

ScriptRunner::~ScriptRunner() { Shutdown(); }

void ScriptRunner::Start(std::vector<std::string> lines, std::vector<int> lineNumbers) {
  if (thread_.joinable()) thread_.join();
  {
    std::lock_guard lock(resultMutex_);
    result_ = {};
  }
  flags_.paused = false;
  flags_.singleStep = false;
  flags_.connecting = false;
  queuedCommands_ = 0;
  loginWait_.HoldIfArmed();
  flags_.Set(flags_.running, true);
  const std::intptr_t runId = ++runId_;
  thread_ = std::thread([this, runId, lines = std::move(lines), numbers = std::move(lineNumbers)]() mutable {
    Main(std::move(lines), std::move(numbers), runId);
  });
}

ScriptRunner::Result ScriptRunner::Join() {
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(resultMutex_);
  return result_;
}

void ScriptRunner::Acknowledge(std::intptr_t call, bool ok, std::string reason) {
  {
    std::lock_guard lock(resultMutex_);
    refusal_ = std::move(reason);
  }
  answer_ = ok;
  answeredCall_ = call;
  flags_.Notify();
}

void ScriptRunner::CommandSent() {
  lastSentAt_ = ScriptFlags::Clock::now().time_since_epoch().count();
  if (queuedCommands_ > 0) --queuedCommands_;
  flags_.Notify();
}

ScriptFlags::Clock::time_point ScriptRunner::LastSentAt() const {
  return ScriptFlags::Clock::time_point(ScriptFlags::Clock::duration(lastSentAt_.load()));
}

void ScriptRunner::Shutdown() {
  shutdown_ = true;
  flags_.Set(flags_.running, false);
  if (thread_.joinable()) thread_.join();
  shutdown_ = false;
}

void ScriptRunner::Main(std::vector<std::string> lines, std::vector<int> lineNumbers, std::intptr_t runId) {
  Run run;
  run.lines = std::move(lines);
  run.lineNumbers = std::move(lineNumbers);
  Post(kScriptResetDisplay);
  bool stopped = false;
  while (run.position < run.lines.size()) {
    const std::string& line = run.lines[run.position];
    const std::string key = script::LineKey(line);
    PauseGate(key);
    // Stopped while held at the gate: the line in hand is not carried out,
    // so that nothing more reaches the device after Stop.
    const Step step = flags_.running ? Execute(run, line, key) : Step::Next;
    if (!flags_.running) {
      stopped = true;
      break;
    }
    if (step == Step::End) break;
    run.position = step == Step::Jump ? run.jumpTo : run.position + 1;
  }
  if (stopped) {
    std::lock_guard lock(resultMutex_);
    if (result_.outcome == ScriptOutcome::Completed) result_.outcome = ScriptOutcome::Stopped;
  }
  if (stopped && !shutdown_) host_.Echo(m::kEchoTerminate);
  std::vector<ScriptCheck> checks;
  {
    std::lock_guard lock(resultMutex_);
    checks = result_.checks;
  }
  if (!checks.empty() && !shutdown_) host_.Echo("\r\n" + CheckSummary(checks) + "\r\n");
  loginWait_.Disarm();
  flags_.paused = false;
  flags_.singleStep = false;
  flags_.connecting = false;
  flags_.Set(flags_.running, false);
  if (shutdown_) return;
  Request ended;
  ended.message = UM_SCRIPT_ACTION;
  ended.wParam = kScriptEnded;
  ended.lParam = runId;
  requests_.Post(std::move(ended));
}

// Holds before a line while the run is paused (by PAUSE, Pause or a
// CONNECT:IP waiting for the device) and a connection is up. Single step
// lets the lines up to the next QIRC command through; GLOBALWAIT and WAIT
// lines always pass, so they take effect even while paused.
void ScriptRunner::PauseGate(const std::string& key) {
  if (Contains(key, "GLOB") || Contains(key, "WAIT")) return;
  const auto holding = [this] {
    return host_.ConnectionMade() && flags_.paused && flags_.running && !flags_.singleStep;
  };
  while (holding()) {
    if (flags_.connecting) loginWait_.CheckSilence();
    flags_.WaitUntil(ScriptFlags::Clock::now() + kGatePoll,
                     [this] { return !flags_.paused || !flags_.running || flags_.singleStep; });
  }
}

bool ScriptRunner::Sleep(int ms) {
  if (ms <= 0) return flags_.running;
  return SleepUntil(ScriptFlags::Clock::now() + std::chrono::milliseconds(ms));
}

// A condition variable may wake early; the loop makes the deadline a
// minimum whatever the wake-ups.
bool ScriptRunner::SleepUntil(ScriptFlags::Clock::time_point deadline) {
  while (flags_.running && ScriptFlags::Clock::now() < deadline)
    flags_.WaitUntil(deadline, [this] { return !flags_.running; });
  return flags_.running;
}

bool ScriptRunner::WaitUntilSent() {
  flags_.WaitUntil(ScriptFlags::Clock::time_point::max(), [this] { return queuedCommands_ == 0 || !flags_.running; });
  return flags_.running;
}

std::optional<bool> ScriptRunner::Call(unsigned message, std::intptr_t wParam, const std::string& text) {
  const std::intptr_t call = ++nextCall_;
  Request request;
  request.message = message;
  request.wParam = wParam;
  request.lParam = call;
  request.text = text;
  requests_.Post(std::move(request));
  flags_.WaitUntil(ScriptFlags::Clock::time_point::max(), [&] { return answeredCall_ >= call || !flags_.running; });
  if (answeredCall_ < call) return std::nullopt;
  return answer_.load();
}

void ScriptRunner::Post(std::intptr_t action, const std::string& text) {
  Request request;
  request.message = UM_SCRIPT_ACTION;
  request.wParam = action;
  request.text = text;
  requests_.Post(std::move(request));
}

ScriptRunner::Step ScriptRunner::Fail(const PromptMessage& message) {
  std::lock_guard lock(resultMutex_);
  result_.outcome = ScriptOutcome::Failed;
  result_.message = message;
  return Step::End;
}

ScriptRunner::Step ScriptRunner::FailWith(std::string_view format, std::string_view argument, PromptIcon icon) {
  return Fail(MakePrompt(MessageText{0, format}, FormatMessage(format, argument), icon));
}

// The keys are tested in this order and the first match wins.
ScriptRunner::Step ScriptRunner::Execute(Run& run, const std::string& line, const std::string& key) {
  if (Contains(key, "READ")) {
    if (!run.insideBegin) return FailWith(m::kMustBeWithinBeginEnd.text, line, PromptIcon::Error);
    if (run.globalSet && !run.waitPending && !Sleep(run.globalWait)) return Step::Next;
    host_.Echo(FormatMessage(m::kEchoBeginFile, script::FileNameOf(script::AfterLastEquals(line))));
    return Step::Next;
  }
  if (Contains(key, "LOGF")) return LogFile(run, line, false);
  if (Contains(key, "LOGB")) return LogFile(run, line, true);
  if (Contains(key, "COMM")) {
    if (Sleep(kCommentPause)) host_.Echo(line);
    return Step::Next;
  }
  if (Contains(key, "QIRC")) return Qirc(run, line);
  if (Contains(key, "CLEA")) {
    host_.ClearAll();
    return Step::Next;
  }
  if (Contains(key, "GLOB")) return GlobalWait(run, line);
  if (Contains(key, "HEX")) {
    Post(kScriptHex);
    return Step::Next;
  }
  if (Contains(key, "DATA")) return DataFormat(run, line);
  if (Contains(key, "TIME")) {
    Post(kScriptTimeStamp);
    return Step::Next;
  }
  if (Contains(key, "WAIT")) return Wait(run, line);
  if (Contains(key, "BEGI")) {
    run.insideBegin = true;
    host_.Echo(m::kEchoBegin);
    return Step::Next;
  }
  if (Contains(key, "END")) {
    if (Sleep(kEndPause)) host_.Echo(m::kEchoEnd);
    return Step::End;
  }
  if (Contains(key, "EREA")) {
    if (Sleep(kEndPause)) host_.Echo(FormatMessage(m::kEchoEndFile, script::AfterLastEquals(line)));
    return Step::Next;
  }
  if (Contains(key, "CONN")) return Connect(line);
  if (Contains(key, "LOOP")) return Loop(run, line);
  if (Contains(key, "NEXT")) return Next(run);
  if (Contains(key, "PAUS")) flags_.Set(flags_.paused, true);
  // Extensions of ours; their keys match none of the keywords above.
  if (script::IsExtension(line, "EXPECT")) return Expect(run, line);
  if (script::IsExtension(line, "ONFAIL")) return OnFail(run, line);
  if (script::IsBareExtension(line, "BREAK")) return Break(run, line);
  return Step::Next;
}

// GLOBALWAIT comes before every command unless a WAIT is pending, which
// then applies once; without GLOBALWAIT the last WAIT applies to every
// command. A delay cut short by Stop sends nothing.
ScriptRunner::Step ScriptRunner::Qirc(Run& run, const std::string& line) {
  if (!run.insideBegin) return FailWith(m::kMustBeWithinBeginEnd.text, line, PromptIcon::Error);
  int delay = run.waitValue;
  if (run.globalSet && !run.waitPending) {
    delay = run.globalWait;
  } else {
    run.waitPending = false;
  }
  if (delay > 0) {
    // The gap runs from the later of this line and the previous command's
    // last byte, so it is never shorter than asked at the device.
    const auto reached = ScriptFlags::Clock::now();
    if (!WaitUntilSent()) return Step::Next;
    const auto from = std::max(reached, LastSentAt());
    if (!SleepUntil(from + std::chrono::milliseconds(delay))) return Step::Next;
  }
  flags_.WaitUntil(ScriptFlags::Clock::time_point::max(),
                   [this] { return queuedCommands_ < kMaxQueuedCommands || !flags_.running; });
  if (!flags_.running) return Step::Next;
  ++queuedCommands_;
  run.lastCommand = line;
  Request send;
  send.message = UM_SEND_SCRIPT_COMMAND;
  send.text = line;
  requests_.Post(std::move(send));
  flags_.Set(flags_.singleStep, false);
  return Step::Next;
}

// EXPECT=text[,ms]: waits until the answer to the last command holds the
// text, at most ms from the moment that command went out (from now when
// none went out in this run). The result is echoed and kept; with
// ONFAIL=STOP a failure ends the run.
ScriptRunner::Step ScriptRunner::Expect(Run& run, const std::string& line) {
  if (!run.insideBegin) return FailWith(m::kMustBeWithinBeginEnd.text, line, PromptIcon::Error);
  const auto expect = ParseExpectLine(line);
  if (!expect) return FailWith(m::kExpectIncomplete.text, line, PromptIcon::Error);
  const auto reached = ScriptFlags::Clock::now();
  if (!WaitUntilSent()) return Step::Next;
  const auto from = run.lastCommand.empty() ? reached : LastSentAt();
  const auto deadline = from + std::chrono::milliseconds(expect->timeoutMs);
  std::optional<ScriptFlags::Clock::time_point> found;
  while (flags_.running) {
    found = answers_.Found(expect->bytes);
    if (found || ScriptFlags::Clock::now() >= deadline) break;
    flags_.WaitUntil(deadline, [&] { return !flags_.running || answers_.Found(expect->bytes).has_value(); });
  }
  if (!flags_.running && !found) return Step::Next;
  ScriptCheck check;
  check.line = run.position < run.lineNumbers.size() ? run.lineNumbers[run.position] : 0;
  const auto equals = run.lastCommand.find('=');
  check.command = equals == std::string::npos ? run.lastCommand : run.lastCommand.substr(equals + 1);
  check.expected = expect->text;
  check.timeoutMs = expect->timeoutMs;
  // An answer that came after the time-out (seen late by a busy runner)
  // does not pass.
  if (found && *found > deadline) found.reset();
  check.passed = found.has_value();
  // The time taken counts from the command's first byte (an answer may
  // come before the window thread has noted the last one); the time-out
  // from its last byte, so that the device always has all of it.
  const auto counted = run.lastCommand.empty() ? reached : std::min(from, answers_.CommandAt());
  const auto end = found ? *found : ScriptFlags::Clock::now();
  check.elapsedMs =
      std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(end - counted).count());
  if (!check.passed) check.got = answers_.Answer();
  host_.Echo(CheckMarker(check));
  {
    std::lock_guard lock(resultMutex_);
    result_.checks.push_back(check);
    if (!check.passed && run.onFailStop) {
      result_.outcome = ScriptOutcome::Failed;
      return Step::End;
    }
  }
  return Step::Next;
}

ScriptRunner::Step ScriptRunner::OnFail(Run& run, const std::string& line) {
  const auto stop = ParseOnFailLine(line);
  if (!stop) return FailWith(m::kOnFailValue.text, line, PromptIcon::Error);
  run.onFailStop = *stop;
  return Step::Next;
}

// BREAK: once the commands before it are out, the window thread sends a
// break on the serial line. A connection that has none (TCP/IP, USB, none
// open) or a driver that refuses ends the run with the reason: the commands
// after it would otherwise go to a device that was not woken.
ScriptRunner::Step ScriptRunner::Break(Run& run, const std::string& line) {
  if (!run.insideBegin) return FailWith(m::kMustBeWithinBeginEnd.text, line, PromptIcon::Error);
  if (!WaitUntilSent()) return Step::Next;
  const auto sent = Call(UM_SCRIPT_ACTION, kScriptBreak, line);
  if (!sent) return Step::Next;  // stopped
  if (!*sent) {
    std::string reason;
    {
      std::lock_guard lock(resultMutex_);
      reason = refusal_;
    }
    const std::string text = FormatMessage(FormatMessage(m::kBreakNotSent.text, line), reason);
    return Fail(MakePrompt(m::kBreakNotSent, text, PromptIcon::Error));
  }
  host_.Echo(m::kEchoBreak);
  return Step::Next;
}

ScriptRunner::Step ScriptRunner::GlobalWait(Run& run, const std::string& line) {
  if (!Contains(line, "=")) return FailWith(m::kIncompleteScriptCommand.text, line, PromptIcon::Error);
  const int value = LeadingInt(script::AfterLastEquals(line));
  if (value < kMinWait || value > kMaxWait)
    return Fail(MakePrompt(m::kWaitRange, std::string(m::kWaitRange.text), PromptIcon::Information));
  run.globalWait = value;
  run.globalSet = true;
  return Step::Next;
}

ScriptRunner::Step ScriptRunner::Wait(Run& run, const std::string& line) {
  if (!run.insideBegin) return FailWith(m::kMustBeWithinBeginEnd.text, line, PromptIcon::Error);
  if (!Contains(line, "=")) return FailWith(m::kIncompleteScriptCommand.text, line, PromptIcon::Error);
  const auto start = line.find_first_not_of("WAITwait=");
  const int value = LeadingInt(start == std::string::npos ? std::string() : line.substr(start));
  if (value < kMinWait || value > kMaxWait)
    return Fail(MakePrompt(m::kWaitRange, std::string(m::kWaitRange.text), PromptIcon::Information));
  run.waitValue = value;
  run.waitPending = true;
  return Step::Next;
}

// "DATAFORMAT=low,standard,high", read from the right.
ScriptRunner::Step ScriptRunner::DataFormat(Run& run, const std::string& line) {
  if (run.rawLog) return Step::Next;
  const auto notCorrect = [&] { return FailWith(m::kNotCorrectCommand.text, line, PromptIcon::Information); };
  const auto lastComma = line.rfind(',');
  const auto equals = line.rfind('=');
  if (lastComma == std::string::npos || lastComma == 0 || equals == std::string::npos) return notCorrect();
  const auto middleComma = line.rfind(',', lastComma - 1);
  if (middleComma == std::string::npos || equals > middleComma) return notCorrect();
  const auto high = WholeInt(line.substr(lastComma + 1));
  const auto standard = WholeInt(line.substr(middleComma + 1, lastComma - middleComma - 1));
  const auto low = WholeInt(line.substr(equals + 1, middleComma - equals - 1));
  for (const auto& value : {low, standard, high})
    if (!value || *value < 0 || *value > 3) return notCorrect();
  Post(kScriptDataFormat, std::to_string(*low) + "," + std::to_string(*standard) + "," + std::to_string(*high));
  return Step::Next;
}

// The window thread opens the log (and shows why it cannot); the echo
// follows, so that it is the first line of the new log.
ScriptRunner::Step ScriptRunner::LogFile(Run& run, const std::string& line, bool raw) {
  const auto opened = Call(UM_SCRIPT_ACTION, raw ? kScriptRawLogFile : kScriptLogFile, line);
  if (!opened) return Step::Next;  // stopped
  if (!*opened) {
    std::lock_guard lock(resultMutex_);
    result_.outcome = ScriptOutcome::Failed;
    return Step::End;
  }
  if (raw) run.rawLog = true;
  host_.Echo(FormatMessage(m::kEchoLogFile, script::FileNameOf(script::AfterLastEquals(line))));
  return Step::Next;
}

// The window thread closes the old connection and opens the new one; the
// run learns whether it came up. After CONNECT:IP the run holds at the
// pause gate until the device has logged the program in.
ScriptRunner::Step ScriptRunner::Connect(const std::string& line) {
  const ScriptConnect connect = ParseConnectLine(line);
  if (connect.kind == ScriptConnect::Kind::Other) return Step::Next;
  if (connect.error) return Fail(*connect.error);
  if (!Sleep(kConnectPause)) return Step::Next;
  host_.Echo(ConnectingEcho(connect));
  const bool tcpip = connect.kind == ScriptConnect::Kind::TcpIp;
  if (tcpip) {
    flags_.connecting = true;
    flags_.Set(flags_.paused, true);
  }
  const auto connected = Call(UM_CONNECT, tcpip ? 1 : 0, line);
  if (!connected) return Step::Next;  // stopped
  if (*connected) return Step::Next;
  flags_.connecting = false;
  flags_.Set(flags_.paused, false);
  if (!tcpip) {
    // The connection manager has said why; the run cannot go on without it.
    std::lock_guard lock(resultMutex_);
    result_.outcome = ScriptOutcome::Failed;
    return Step::End;
  }
  return Fail(MakePrompt(m::kTcpIpUnsuccessful, std::string(m::kTcpIpUnsuccessful.text), PromptIcon::Warning));
}

ScriptRunner::Step ScriptRunner::Loop(Run& run, const std::string& line) {
  if (!run.insideBegin) return FailWith(m::kMustBeWithinBeginEnd.text, line, PromptIcon::Error);
  const int count = LeadingInt(script::AfterLastEquals(line));
  if (count == -1) {
    run.forever = true;
  } else if (count < 2) {
    return Fail(MakePrompt(m::kLoopCount, std::string(m::kLoopCount.text), PromptIcon::Error));
  }
  if (!run.loopActive) {
    run.loopStart = run.position;
    run.loopCount = count;
    run.loopActive = true;
  }
  return Step::Next;
}

// The lines between LOOP and NEXT run exactly `count` times, or until Stop
// with LOOP=-1.
ScriptRunner::Step ScriptRunner::Next(Run& run) {
  if (!run.loopActive) return Step::Next;
  if (!run.nextSeen) {
    run.nextPosition = run.position;
    run.nextSeen = true;
  }
  if (!run.insideBegin) return Step::Next;
  run.jumpTo = run.loopStart + 1;
  if (run.forever) return Step::Jump;
  if (++run.passes < run.loopCount) return Step::Jump;
  run.passes = 0;
  run.loopActive = false;
  run.nextSeen = false;
  return Step::Next;
}

}  // namespace lintrova
