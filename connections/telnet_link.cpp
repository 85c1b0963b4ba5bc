#include "connections/telnet_link.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "settings/settings_table.h"
#include "connections/connection_timeout.h"
#include "connections/connection_error.h"
#include "connections/messages.h"
#include "connections/password.h"
#include "connections/telnet_messages.h"
#include "connections/telnet_protocol.h"

namespace lintrova {

TelnetLink::TelnetLink(ConnectionParameters& parameters, const Collaborators& with)
    : parameters_(parameters),
      with_(with),
      first_(0, with.state.reader1Running, *this),
      second_(1, with.state.reader2Running, *this) {}

TelnetLink::~TelnetLink() { Close(); }

// ---- Connect (window thread) ----

bool TelnetLink::Connect(CommType kind) {
  Close();  // the sockets of an earlier connection
  kind_ = kind;
  address_ = parameters_.address;
  ports_[0] = parameters_.telnetPort;
  ports_[1] = parameters_.raruraTelnetPort;
  {
    std::lock_guard lock(passwordMutex_);
    password_ = parameters_.password;
    passwordConfirmed_ = parameters_.passwordConfirmed;
    reusablePassword_ = parameters_.passwordConfirmed ? parameters_.password : std::string();
  }
  holdsPassword_ = true;
  takenPassword_ = parameters_.password;
  takenConfirmed_ = parameters_.passwordConfirmed;
  login_.Reset();
  loginAnnounced_ = false;
  timeoutSettingRead_ = false;
  passwordSent_ = false;
  refusals_ = 0;
  loginOver_ = kind == CommType::RaruraTcpIp;  // the Rarura ports carry no login
  ending_ = false;
  closedByPeer_ = false;
  reconnectFailed_ = false;
  SetStatusAndTitle(FormatAddressMessage(messages::kConnectingTo.text, address_));
  return kind == CommType::RaruraTcpIp ? ConnectRarura() : ConnectSingle();
}

bool TelnetLink::ConnectSingle() {
  const MadeSocket made = MakeTelnetSocket(address_, ports_[0], -1);
  if (made.outcome != SocketOutcome::Connected) return Failed(made, ports_[0]);
  const std::string text = FormatAddressMessage(messages::kConnectedOnPort.text, address_, {ports_[0]});
  connectedStatus_ = ConnectedText(text);
  SetStatusAndTitle(connectedStatus_);
  with_.traffic.ShowMarker(text);
  StartReaders(made.fd, -1);
  return true;
}

// In Rarura the first port is passed over silently when it does not
// connect; the second decides. The first port's bytes wait in the kernel
// until both readers start.
bool TelnetLink::ConnectRarura() {
  const MadeSocket made1 = MakeTelnetSocket(address_, ports_[0], -1);
  if (made1.outcome == SocketOutcome::NonBlockingFailed || made1.outcome == SocketOutcome::LingerFailed)
    return Failed(made1, ports_[0]);
  const int fd1 = made1.outcome == SocketOutcome::Connected ? made1.fd : -1;
  const MadeSocket made2 = MakeTelnetSocket(address_, ports_[1], -1);
  if (made2.outcome != SocketOutcome::Connected) {
    if (fd1 >= 0) ::close(fd1);
    return Failed(made2, ports_[1]);
  }
  const std::string text = FormatAddressMessage(messages::kConnectedOnPorts.text, address_, {ports_[0], ports_[1]});
  connectedStatus_ = ConnectedText(text);
  SetStatusAndTitle(connectedStatus_);
  with_.traffic.ShowMarker(text);
  StartReaders(fd1, made2.fd);
  return true;
}

// The connection manager sets the same flags when Connect returns; they are
// set here already because the readers start now and the document drops
// command-side traffic while the connection counts as disconnected.
void TelnetLink::StartReaders(int fd1, int fd2) {
  noAnswerShown_ = false;
  first_.SetFirstDataHint(noAnswerHintDelay_);
  with_.state.telnetConnectionMade = true;
  with_.state.connectionMade = true;
  with_.state.disconnected = false;
  if (fd1 >= 0) first_.Start(fd1);
  if (fd2 >= 0) second_.Start(fd2);
}

std::string TelnetLink::ConnectedText(const std::string& text) const {
  return parameters_.label.empty() ? text : parameters_.label;
}

// A socket that cannot even be made (no descriptors left, say) is reported
// like one that does not connect: ending the attempt without a word would
// leave "Connecting to ..." standing. The status line adds the port and the
// system's reason to the specified text, which the message box keeps.
bool TelnetLink::Failed(const MadeSocket& made, int port) {
  if (made.outcome == SocketOutcome::LingerFailed) {
    with_.errors.Report(Error(messages::kCouldNotEstablish, std::string(messages::kCouldNotEstablish.text),
                              ErrorSeverity::Warning, port, "connect to", made.error));
    SetStatusAndTitle(std::string(messages::kStatusDisconnected.text));
    TearDownHere();
    with_.requests.Post(UM_CONNECTION_SETUP);
    return false;
  }
  TearDownHere();
  const std::string text = FormatAddressMessage(messages::kFailedToConnect.text, address_);
  SetStatusAndTitle(FormatAddressMessage(messages::kFailedToConnectBecause.text, address_, {port}) + made.reason);
  with_.errors.Report(Error(messages::kFailedToConnect, text, ErrorSeverity::Warning, port, "connect to", made.error));
  parameters_.address.clear();  // the settings keep it; Reconnect is not offered
  with_.state.connectionMade = false;
  with_.requests.Post(UM_CONNECTION_SETUP);
  return false;
}

// The teardown of the sockets, as the connection manager's teardown does it.
void TelnetLink::TearDownHere() {
  with_.state.ResetPerConnectionFlags();
  with_.state.disconnected = true;
  Close();
}

// ---- Write path and teardown (window thread) ----

bool TelnetLink::SendOnFirstSocket(const char* data, size_t length) { return first_.Send(data, length); }

bool TelnetLink::FirstSocketValid() const { return first_.Valid(); }

void TelnetLink::Close() { CloseSockets(false); }

void TelnetLink::CloseInOrder() { CloseSockets(true); }

void TelnetLink::CloseSockets(bool orderly) {
  EndQuestions();  // a reader waiting for an answer can then end
  first_.Stop(orderly);
  second_.Stop(orderly);
  {
    std::lock_guard lock(askMutex_);
    closing_ = false;
  }
  const bool changedMeanwhile =
      parameters_.password != takenPassword_ || parameters_.passwordConfirmed != takenConfirmed_;
  if (holdsPassword_ && !changedMeanwhile) {
    std::lock_guard lock(passwordMutex_);
    parameters_.password = password_;
    // A password the interface accepted (or the user confirmed) is used
    // again by Reconnect without asking.
    parameters_.passwordConfirmed =
        passwordConfirmed_ || (!reusablePassword_.empty() && password_ == reusablePassword_);
  }
  holdsPassword_ = false;
  if (reconnectFailed_.exchange(false)) parameters_.address.clear();
}

void TelnetLink::DrainSockets(std::chrono::milliseconds quiet, std::chrono::milliseconds limit, bool orderly) {
  EndQuestions();
  first_.DrainAndStop(quiet, limit, orderly);
  second_.DrainAndStop(quiet, limit, orderly);
}

size_t TelnetLink::Unsent() const { return first_.Unsent() + second_.Unsent(); }

// The set-up dialog is offered only after the message was shown, so that it
// never opens over (or before) the message that says why.
bool TelnetLink::EndFromReader(EndReport report, bool offerSetup) {
  if (ending_.exchange(true)) return false;
  report.offerSetup = offerSetup;
  {
    std::lock_guard lock(reportMutex_);
    endReport_ = std::move(report);
  }
  PostDisconnect();
  return true;
}

void TelnetLink::ShowEndReport() {
  std::optional<EndReport> report;
  {
    std::lock_guard lock(reportMutex_);
    report.swap(endReport_);
  }
  if (!report) return;
  if (!report->status.empty()) SetStatusAndTitle(report->status);
  if (report->message) with_.errors.Report(*report->message);
  if (report->offerSetup) with_.requests.Post(UM_CONNECTION_SETUP);
}

// ---- Reader threads ----

// The first socket's reader: the interface has said nothing since the
// connect. The status line says so (the title keeps the connection).
void TelnetLink::OnNoAnswerYet(int slot) {
  if (slot != 0 || ending_) return;
  noAnswerShown_ = true;
  with_.status.SetStatusText(0, messages::kNoAnswerYet.text);
}

void TelnetLink::OnChunk(int slot, const char* data, size_t length) {
  if (slot == 0 && noAnswerShown_.exchange(false)) with_.status.SetStatusText(0, connectedStatus_);
  if (slot == 1) {
    with_.traffic.ShowResponse(data, length);
  } else if (kind_ == CommType::RaruraTcpIp) {
    with_.traffic.EchoCommand(data, length);
  } else {
    LoginStepAndShow(data, length);
  }
}

void TelnetLink::LoginStepAndShow(const char* data, size_t length) {
  const LoginContext context{
      .scriptRunning = with_.state.scriptRunning,
      .passwordConfirmed =
          [&] {
            std::lock_guard lock(passwordMutex_);
            return passwordConfirmed_;
          }(),
      .timeoutAtStartup = TimeoutAtStartup(),
  };
  const LoginStep step = login_.OnChunk(std::string_view(data, length), context);
  with_.state.bannerSeen = login_.BannerSeen();
  for (const LoginAction action : step.actions) {
    switch (action) {
      case LoginAction::ClearStoredPassword: {
        std::lock_guard lock(passwordMutex_);
        // Asked again after a password went out: the interface refused it,
        // so it is not used again after a reset either.
        if (passwordSent_ && reusablePassword_ == sentPassword_) reusablePassword_.clear();
        password_.clear();
        break;
      }
      case LoginAction::SendPassword:
        if (!SendPassword()) {
          with_.state.ResetPerConnectionFlags();  // this reader ends; nothing of the chunk is shown
          return;
        }
        break;
      case LoginAction::SendQuit:
        loginAnnounced_ = true;
        if (passwordSent_) {
          std::lock_guard lock(passwordMutex_);
          reusablePassword_ = sentPassword_;  // the interface accepted it
        }
        passwordSent_ = false;
        ExchangeQuit();
        loginOver_ = true;
        break;
      case LoginAction::SendTimeoutCommand: SendTimeoutCommand(); break;
    }
  }
  if (!step.shown.empty()) with_.traffic.ShowResponse(step.shown.data(), step.shown.size());
  if (AutomaticTimeoutDue()) SendTimeoutCommand();
}

// Sent at most once per connection, and only once the interface has
// announced the login: before that the command would arrive at a password
// prompt and count as a wrong password.
bool TelnetLink::AutomaticTimeoutDue() {
  return loginAnnounced_ && lintrova::AutomaticTimeoutDue(TimeoutAtStartup(), with_.state.timeoutCommandSent,
                                                          with_.state.telnetConnectionMade);
}

// "ConnTOStartup", read at most every kSettingReadInterval: a flood brings
// thousands of chunks a second, each would otherwise search the profile,
// and the setting changes only by the user's hand.
bool TelnetLink::TimeoutAtStartup() {
  const auto now = std::chrono::steady_clock::now();
  if (!timeoutSettingRead_ || now - timeoutSettingReadAt_ >= kSettingReadInterval) {
    timeoutAtStartup_ = GetSetting(with_.profile, settings::ConnTOStartup) == 1;
    timeoutSettingReadAt_ = now;
    timeoutSettingRead_ = true;
  }
  return timeoutAtStartup_;
}

bool TelnetLink::SendPassword() {
  std::string password;
  {
    std::lock_guard lock(passwordMutex_);
    password = password_;
  }
  // A prompt after a password went out means the interface refused it.
  const std::string_view note = passwordSent_ ? messages::kPasswordRefused.text : std::string_view();
  // A stored password sent again without a person in the loop would flood
  // the device for ever: the connection ends after the third refusal.
  if (passwordSent_ && !password.empty() && ++refusals_ >= messages::kMaxPasswordRefusals) {
    PasswordRefusedTooOften();
    return false;
  }
  while (password.empty()) {
    const std::optional<std::string> answer = AskPassword(note);
    if (!answer) {
      // A teardown under way answered for the user: it needs no report.
      if (std::lock_guard lock(askMutex_); closing_) return false;
      PasswordCancelled();
      return false;
    }
    if (const auto refusal = CheckDevicePassword(*answer)) {
      with_.errors.Report(
          Error(*refusal, std::string(refusal->text), ErrorSeverity::Warning, ports_[0], "log in to", EINVAL));
      continue;
    }
    password = *answer;
    if (password.empty()) continue;
    std::lock_guard lock(passwordMutex_);
    password_ = password;
  }
  const std::string answer = PasswordAnswer(password);
  if (!first_.Send(answer.data(), answer.size())) {
    DisconnectedPort();
    return false;
  }
  passwordSent_ = true;
  sentPassword_ = password;
  std::lock_guard lock(passwordMutex_);
  passwordConfirmed_ = false;
  return true;
}

std::optional<std::string> TelnetLink::AskPassword(std::string_view note) {
  {
    std::lock_guard lock(askMutex_);
    if (closing_) return std::nullopt;
    asking_ = true;
  }
  std::optional<std::string> answer = with_.password.AskPassword(note);  // no lock held
  std::lock_guard lock(askMutex_);
  asking_ = false;
  askEnded_.notify_all();
  return answer;
}

// The question may start just after a cancel went out, so the cancel is
// repeated until no question is open.
void TelnetLink::EndQuestions() {
  std::unique_lock lock(askMutex_);
  closing_ = true;
  while (asking_) {
    lock.unlock();
    with_.password.CancelPending();
    lock.lock();
    askEnded_.wait_for(lock, std::chrono::milliseconds(10), [&] { return !asking_; });
  }
}

void TelnetLink::PasswordCancelled() {
  with_.state.reader1Running = false;
  if (kind_ == CommType::RaruraTcpIp) with_.state.reader2Running = false;
  EndReport report;
  if (with_.state.scriptRunning) {
    with_.requests.Post(UM_VIEW_NOTIFY, 1, kNotifyStopScript);
    report.message = Error(messages::kScriptTerminatedConnection,
                           FormatAddressMessage(messages::kScriptTerminatedConnection.text, address_),
                           ErrorSeverity::Error, ports_[0], "log in to", ECANCELED);
  }
  EndFromReader(std::move(report), false);
}

void TelnetLink::PasswordRefusedTooOften() {
  with_.state.reader1Running = false;
  if (with_.state.scriptRunning) with_.requests.Post(UM_VIEW_NOTIFY, 1, kNotifyStopScript);
  EndReport report;
  report.message =
      Error(messages::kPasswordRefusedTimes, FormatAddressMessage(messages::kPasswordRefusedTimes.text, address_),
            ErrorSeverity::Error, ports_[0], "log in to", EACCES);
  EndFromReader(std::move(report), false);
}

// "**q" and its one reply, read here and not shown.
void TelnetLink::ExchangeQuit() {
  if (!first_.Send(telnet::kQuitCommand.data(), telnet::kQuitCommand.size())) {
    DisconnectedPort();
    return;
  }
  char reply[telnet::kQuitReplyMax];
  const ssize_t got = first_.ReceiveReply(reply, sizeof reply, kQuitReplyWait);
  if (got > 0 || got == -2) return;
  if (got == 0) {  // the interface closed the session instead of replying
    OnDropped(0, 0);
    return;
  }
  EndReport report;
  if (!popupsOff_)
    report.message = Error(messages::kConnectionTimeoutFrom,
                           FormatAddressMessage(messages::kConnectionTimeoutFrom.text, address_, {ports_[0]}),
                           ErrorSeverity::Error, ports_[0], "end the session with", ETIMEDOUT);
  EndFromReader(std::move(report), false);
}

void TelnetLink::SendTimeoutCommand() {
  const StartupTimeoutPlan plan = PlanStartupTimeout(GetSetting(with_.profile, settings::ConnTimeout),
                                                     GetSetting(with_.profile, settings::ConnTOStartup));
  if (plan.clearStartupSetting) PutSetting(with_.profile, settings::ConnTOStartup, 0);
  if (!plan.command) return;
  if (first_.Send(plan.command->data(), plan.command->size())) with_.state.timeoutCommandSent = true;
  else DisconnectedPort();
}

// A reset: make a new socket for the slot (on this reader's thread). The
// user learns of it in the status line and in the panes before the new
// session is made.
int TelnetLink::OnReset(int slot, int stopFd) {
  if (ending_) return -1;  // the other reader already ended the connection
  const int port = ports_[slot];
  const std::string resetText = FormatAddressMessage(messages::kSessionReset.text, address_, {port});
  SetStatusAndTitle(resetText);
  with_.traffic.ShowMarker(resetText);
  const MadeSocket made = MakeTelnetSocket(address_, port, stopFd);
  switch (made.outcome) {
    case SocketOutcome::Connected: {
      if (slot == 0) {
        login_.Reset();  // a new session greets and logs in again
        loginAnnounced_ = false;
        timeoutSettingRead_ = false;
        passwordSent_ = false;
        std::lock_guard lock(passwordMutex_);
        if (!reusablePassword_.empty()) {
          password_ = reusablePassword_;
          passwordConfirmed_ = true;
        }
      }
      // The panes say which port came back; the status line and the title
      // name the whole connection again, as when it was made.
      const std::string text = FormatAddressMessage(messages::kConnectedOnPort.text, address_, {port});
      SetStatusAndTitle(
          ConnectedText(kind_ == CommType::RaruraTcpIp
                            ? FormatAddressMessage(messages::kConnectedOnPorts.text, address_, {ports_[0], ports_[1]})
                            : text));
      with_.traffic.ShowMarker(text);
      with_.state.telnetConnectionMade = true;
      return made.fd;
    }
    case SocketOutcome::Stopped: return -1;  // a teardown is under way
    case SocketOutcome::NonBlockingFailed:
    case SocketOutcome::LingerFailed:
      EndFromReader({{},
                     Error(messages::kCouldNotEstablish, std::string(messages::kCouldNotEstablish.text),
                           ErrorSeverity::Error, port, "connect to", made.error)},
                    false);
      return -1;
    case SocketOutcome::CreateFailed:
    case SocketOutcome::ConnectFailed: break;
  }
  // The address is gone, so Reconnect is not offered: the set-up dialog is,
  // as after any failed connect.
  const std::string text = FormatAddressMessage(messages::kFailedToConnect.text, address_);
  if (!ending_) {
    reconnectFailed_ = true;
    with_.state.connectionMade = false;
  }
  EndFromReader({FormatAddressMessage(messages::kFailedToConnectBecause.text, address_, {port}) + made.reason,
                 Error(messages::kFailedToConnect, text, ErrorSeverity::Error, port, "connect to", made.error)},
                true);
  return -1;
}

// The interface ended the session (error 0: it closed its side in order,
// say at its own connection time-out) or the socket failed. Each is named as
// what it is; only a failure offers the set-up dialog again.
void TelnetLink::OnDropped(int slot, int error) {
  if (ending_) return;  // the other reader already ended the connection
  EndReport report;
  const int port = ports_[slot];
  if (error == 0) {
    const std::string text = FormatAddressMessage(messages::kSessionClosedBy.text, address_, {port});
    if (!ending_) closedByPeer_ = true;
    with_.traffic.ShowMarker(text);
    report.status = text;
    if (!popupsOff_)
      report.message = Error(messages::kSessionClosedBy, text, ErrorSeverity::Information, port, "read from");
    EndFromReader(std::move(report), false);
    return;
  }
  const std::string text =
      FormatAddressMessage(messages::kSessionFailed.text, address_, {port}) + std::generic_category().message(error);
  report.status = text;
  if (!popupsOff_)
    report.message = Error(messages::kSessionFailed, text, ErrorSeverity::Error, port, "read from", error);
  EndFromReader(std::move(report), true);
}

// ---- Shared ----

void TelnetLink::SetStatusAndTitle(const std::string& text) {
  with_.status.SetStatusText(0, text);
  with_.status.SetTitle(FormatMessage(messages::kTitleFormat.text, text));
}

SystemError TelnetLink::Error(const MessageText& message, std::string text, ErrorSeverity severity, int port,
                              const char* what, int error) const {
  return ConnectionError(message, std::move(text), severity, PeerName(address_, port), what, error);
}

void TelnetLink::PostDisconnect() {
  with_.requests.Post(UM_VIEW_NOTIFY, 1, kNotifyDisconnect);
  with_.requests.Post(UM_VIEW_NOTIFY, 1, kNotifyRefreshViews);
}

void TelnetLink::DisconnectedPort() {
  const int error = errno;  // of the send that failed
  EndFromReader({{},
                 Error(messages::kDisconnectedPort, FormatAddressMessage(messages::kDisconnectedPort.text, address_),
                       ErrorSeverity::Error, ports_[0], "write to", error)},
                false);
}

}  // namespace lintrova
