#include "scripting/script_controller.h"

#include <sys/stat.h>

#include <cstdio>

#include "settings/settings_table.h"
#include "connections/messages.h"
#include "scripting/script_connect.h"
#include "scripting/script_lines.h"
#include "scripting/script_messages.h"

namespace lintrova {

namespace m = script_messages;

namespace {

constexpr int kFourViewsSplit = 3;

// The log of a finished run is kept as the run left it.
void MakeReadOnly(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return;
  ::chmod(path.c_str(), st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH));
}

void MakeWritable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) ::chmod(path.c_str(), st.st_mode | S_IWUSR);
}

}  // namespace

ScriptController::ScriptController(const Collaborators& with)
    : with_(with),
      flags_(with.manager.state().scriptRunning),
      loginWait_(flags_),
      answers_(flags_),
      runner_(flags_, *this, with.requests, loginWait_, answers_) {
  with_.doc.SetResponseObserver([this](std::string_view chunk) {
    loginWait_.OnResponse(chunk);
    answers_.OnResponse(chunk);
  });
}

ScriptController::~ScriptController() {
  runner_.Shutdown();
  with_.doc.SetResponseObserver(nullptr);
  if (scriptOpenedLog_ && with_.log.Active()) with_.log.Stop();
}

bool ScriptController::Start(const std::string& path, const ScriptFiles& files) {
  // A run that has just ended but whose end report is still queued is
  // finished now, so that its message and log are not lost.
  if (!flags_.running && endPending_ && !endAfterHeld_) Ended();
  if (Running()) {
    Show(MakePrompt(messages::kScriptRunning, std::string(messages::kScriptRunning.text), PromptIcon::Warning));
    return false;
  }
  const ScriptValidation validation = ValidateScript(path, files, [this](const PromptMessage& question) {
    return with_.ask ? with_.ask(question) : question.defaultAnswer == PromptAnswer::Yes;
  });
  if (!validation.ok) {
    if (validation.message) Show(*validation.message, path);
    return false;
  }
  if (const auto refusal = CheckScriptCanConnect(validation, with_.manager.state().disconnected)) {
    Show(*refusal, path);
    return false;
  }
  lines_ = validation.lines;
  scriptPath_ = path;
  failedCommands_ = 0;
  notSent_ = 0;
  stopAsked_ = false;
  checks_.clear();
  startedAt_ = std::chrono::system_clock::now();
  endPending_ = true;
  runner_.Start(lines_, validation.lineNumbers);
  return true;
}

bool ScriptController::StartLines(std::vector<std::string> lines) {
  if (!flags_.running && endPending_ && !endAfterHeld_) Ended();
  if (Running()) return false;
  lines_ = std::move(lines);
  scriptPath_.clear();
  failedCommands_ = 0;
  notSent_ = 0;
  stopAsked_ = false;
  checks_.clear();
  startedAt_ = std::chrono::system_clock::now();
  endPending_ = true;
  runner_.Start(lines_);
  return true;
}

bool ScriptController::HandleRequest(const Request& request) {
  switch (request.message) {
    case UM_SEND_SCRIPT_COMMAND: SendCommand(request); return true;
    case UM_SCRIPT_ACTION: Act(request); return true;
    case UM_CONNECT:
      if (request.text.empty()) return false;  // not a script's connect
      ScriptConnect(request);
      return true;
    case UM_VIEW_NOTIFY:
      if (request.lParam != kNotifyStopScript) return false;
      stopAsked_ = true;
      flags_.Set(flags_.running, false);
      if (endAfterHeld_) {
        endAfterHeld_ = false;
        Ended();
      }
      return true;
    case UM_SERIAL_DEVICE_BACK:
      if (request.lParam != kDeviceWaitEnded) return false;
      ReleaseHeld();
      return true;
    case WM_HOTKEY:
      if (!flags_.running) return false;
      Show(MakePrompt(messages::kScriptRunning, std::string(messages::kScriptRunning.text), PromptIcon::Warning));
      return true;
    default: return false;
  }
}

void ScriptController::Play() {
  if (flags_.running) flags_.Set(flags_.paused, false);
  else with_.requests.Post(UM_SEND_SCRIPT_FILE);
}

void ScriptController::Pause() {
  if (flags_.running) flags_.Set(flags_.paused, true);
}

void ScriptController::SingleStep() {
  if (flags_.running && flags_.paused) flags_.Set(flags_.singleStep, true);
}

void ScriptController::Stop() {
  flags_.Set(flags_.paused, false);
  with_.requests.Post(UM_VIEW_NOTIFY, 1, kNotifyStopScript);
  with_.requests.Post(UM_VIEW_NOTIFY, 1, kNotifyRefreshViews);
}

void ScriptController::Echo(std::string_view text) { with_.doc.EchoCommand(text.data(), text.size()); }

void ScriptController::ClearAll() { with_.doc.ClearAll(); }

bool ScriptController::ConnectionMade() const { return with_.manager.state().connectionMade; }

// A QIRC line: the command after the first "=", with its escapes. The run
// goes on when it cannot be sent; the message says which line it was.
// The runner's next delay and the command's EXPECT run from the moment the
// last byte was handed to the device (CommandSent after the write).
//
// A line without a command is an incomplete command. A command that could
// not reach the device (no connection, a session being made again, a
// write the device did not take) is counted instead: its text is fine, and
// one message per run says why.
//
// While a serial device that went away is waited for, commands are held in
// order (and the runner with them, as they are not reported sent) until the
// wait ends: with the device back they go out; with the connection closed,
// the run stopped or a CONNECT line reached, they are counted as not sent.
void ScriptController::SendCommand(const Request& request) {
  if (with_.manager.WaitingForDevice() || !held_.empty()) {
    held_.push_back(request);
    return;
  }
  SendNow(request);
}

void ScriptController::ReleaseHeld() {
  while (!held_.empty() && !with_.manager.WaitingForDevice()) {
    const Request next = std::move(held_.front());
    held_.pop_front();
    SendNow(next);
  }
  if (held_.empty() && endAfterHeld_) {
    endAfterHeld_ = false;
    Ended();
  }
}

void ScriptController::DropHeld() {
  for (const Request& request : held_) {
    runner_.CommandSent();  // done with, so that the runner does not wait for it
    ++failedCommands_;
    if (++notSent_ == 1)
      Show(MakePrompt(m::kCommandNotSent, FormatMessage(m::kCommandNotSent.text, request.text), PromptIcon::Error));
  }
  held_.clear();
}

void ScriptController::SendNow(const Request& request) {
  answers_.NewCommand();
  const auto equals = request.text.find('=');
  const std::string_view command =
      equals == std::string::npos ? std::string_view() : std::string_view(request.text).substr(equals + 1);
  if (command.empty()) {
    runner_.CommandSent();
    ++failedCommands_;
    Show(MakePrompt(m::kIncompleteScriptCommand, FormatMessage(m::kIncompleteScriptCommand.text, request.text),
                    PromptIcon::Error));
    return;
  }
  const auto unwritten = with_.manager.UnwrittenBytes();
  const bool sent = !with_.manager.WaitingForDevice() && with_.entry.SendCommandString(command) &&
                    with_.manager.UnwrittenBytes() == unwritten;
  runner_.CommandSent();
  if (sent) return;
  ++failedCommands_;
  if (++notSent_ == 1)
    Show(MakePrompt(m::kCommandNotSent, FormatMessage(m::kCommandNotSent.text, request.text), PromptIcon::Error));
}

void ScriptController::Act(const Request& request) {
  const auto setMaps = [this](int low, int standard, int high) {
    with_.doc.ApplySettings([&](Settings& s) {
      s.lowCharMap = low;
      s.stdCharMap = standard;
      s.highCharMap = high;
    });
  };
  switch (request.wParam) {
    case kScriptResetDisplay:
      with_.doc.ApplySettings([](Settings& s) {
        s.viewType = 0;
        s.lowCharMap = s.stdCharMap = s.highCharMap = 0;
      });
      if (with_.doc.TimeStampOn()) with_.doc.ToggleTimeStamp();
      with_.doc.SetScriptHexLogging(false);
      break;
    case kScriptHex:
      // The 4 Views layout shows hexadecimal beside the text already; there
      // the log takes it instead.
      if (with_.settings.splitType == kFourViewsSplit) with_.doc.SetScriptHexLogging(true);
      else setMaps(1, 1, 1);
      break;
    case kScriptDataFormat: {
      int low = 0, standard = 0, high = 0;
      if (std::sscanf(request.text.c_str(), "%d,%d,%d", &low, &standard, &high) == 3) setMaps(low, standard, high);
      break;
    }
    case kScriptTimeStamp:
      if (!with_.doc.TimeStampOn()) with_.doc.ToggleTimeStamp();
      PutSetting(with_.profile, settings::LfSndBuff, 1);
      PutSetting(with_.profile, settings::LfRcvBuff, 1);
      break;
    case kScriptLogFile:
    case kScriptRawLogFile: {
      const bool raw = request.wParam == kScriptRawLogFile;
      const bool opened = OpenLog(request.text, raw);
      if (opened && raw) setMaps(0, 0, 0);
      runner_.Acknowledge(request.lParam, opened);
      break;
    }
    case kScriptBreak: {
      std::string refused = "the run has ended";
      if (flags_.running) {
        const auto error = with_.manager.DriveModemLine(ConnectionManager::ModemAction::Break);
        refused = error ? error->Message() : std::string();
      }
      runner_.Acknowledge(request.lParam, refused.empty(), refused);
      break;
    }
    case kScriptEnded:
      if (!endPending_ || request.lParam != runner_.RunId()) break;
      // The runner's last commands may still be held for a device that is
      // away: the run ends when they have gone, or when it is stopped.
      if (!held_.empty() && !stopAsked_) {
        endAfterHeld_ = true;
        break;
      }
      Ended();
      break;
    default: break;
  }
}

bool ScriptController::OpenLog(const std::string& line, bool raw) {
  const std::string path = script::AfterLastEquals(line);
  MakeWritable(path);
  if (with_.log.Active()) with_.log.Stop();
  PutSetting(with_.profile, settings::LfSndBuff, 1);
  PutSetting(with_.profile, settings::LfRcvBuff, 1);
  if (!with_.log.Start(path, raw)) return false;
  scriptOpenedLog_ = true;
  return true;
}

// The runner's connect: close the old connection, take the line's target,
// connect, and tell the runner whether the connection came up.
void ScriptController::ScriptConnect(const Request& request) {
  const lintrova::ScriptConnect target = ParseConnectLine(request.text);
  if (!flags_.running || target.kind == ScriptConnect::Kind::Other || target.error) {
    runner_.Acknowledge(request.lParam, false);
    return;
  }
  // Commands still held for a device that went away were meant for it, not
  // for the new connection.
  DropHeld();
  with_.manager.TearDown();
  ConnectionParameters& c = with_.connection;
  if (target.kind == ScriptConnect::Kind::TcpIp) {
    c.address = target.address;
    c.telnetPort = target.port;
    c.password = target.password;
    c.passwordConfirmed = !target.password.empty();
    loginWait_.Arm();
  } else {
    c.comPort = target.comPort;
    c.line = target.line;
  }
  c.label.clear();
  with_.connect(static_cast<int>(request.wParam));
  const ConnectionState& state = with_.manager.state();
  const bool connected = state.connectionMade && !state.disconnected;
  if (!connected) loginWait_.Disarm();
  runner_.Acknowledge(request.lParam, connected);
}

void ScriptController::Ended() {
  endPending_ = false;
  const ScriptRunner::Result result = runner_.Join();
  DropHeld();  // the run ended while the device was away
  checks_ = result.checks;
  lastOutcome_ = result.outcome;
  if (notSent_ > 0) Echo(FormatMessage(m::kEchoNotSent, std::to_string(notSent_)));
  loginWait_.Disarm();
  if (scriptOpenedLog_ && with_.log.Active()) {
    const std::string path = with_.log.Path();
    with_.log.Stop();
    MakeReadOnly(path);
  }
  scriptOpenedLog_ = false;
  if (result.message) Show(*result.message);
  if (ended_) ended_(result.outcome);
}

// The script messages are the program's stored texts, each an error, a
// warning or a note.
void ScriptController::Show(const PromptMessage& message, const std::string& path) {
  const ErrorSeverity severity = message.icon == PromptIcon::Error     ? ErrorSeverity::Error
                                 : message.icon == PromptIcon::Warning ? ErrorSeverity::Warning
                                                                       : ErrorSeverity::Information;
  with_.errors.Report(StoredMessage(message.stringId, message.text, severity, path.empty() ? scriptPath_ : path));
}

}  // namespace lintrova
