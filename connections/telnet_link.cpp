#include "connections/telnet_link.h"

#include <sys/socket.h>
#include <unistd.h>

#include "settings/settings_table.h"
#include "connections/connection_timeout.h"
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
  }
  holdsPassword_ = true;
  login_.Reset();
  loginAnnounced_ = false;
  reconnectFailed_ = false;
  SetStatusAndTitle(FormatAddressMessage(messages::kConnectingTo.text, address_));
  return kind == CommType::RaruraTcpIp ? ConnectRarura() : ConnectSingle();
}

bool TelnetLink::ConnectSingle() {
  const MadeSocket made = MakeTelnetSocket(address_, ports_[0], -1);
  if (made.outcome != SocketOutcome::Connected) return Failed(made.outcome);
  SetStatusAndTitle(ConnectedText(FormatAddressMessage(messages::kConnectedOnPort.text, address_, {ports_[0]})));
  // Set before the reader starts, so that the first chunk already sees it.
  with_.state.telnetConnectionMade = true;
  first_.Start(made.fd);
  return true;
}

// In Rarura the first port is passed over silently when it does not
// connect; the second decides.
bool TelnetLink::ConnectRarura() {
  const MadeSocket made1 = MakeTelnetSocket(address_, ports_[0], -1);
  if (made1.outcome == SocketOutcome::NonBlockingFailed || made1.outcome == SocketOutcome::LingerFailed)
    return Failed(made1.outcome);
  if (made1.outcome == SocketOutcome::Connected) first_.Start(made1.fd);
  const MadeSocket made2 = MakeTelnetSocket(address_, ports_[1], -1);
  if (made2.outcome != SocketOutcome::Connected) return Failed(made2.outcome);
  SetStatusAndTitle(
      ConnectedText(FormatAddressMessage(messages::kConnectedOnPorts.text, address_, {ports_[0], ports_[1]})));
  with_.state.telnetConnectionMade = true;
  second_.Start(made2.fd);
  return true;
}

std::string TelnetLink::ConnectedText(const std::string& text) const {
  return parameters_.label.empty() ? text : parameters_.label;
}

// A socket that cannot even be made (no descriptors left, say) is reported
// like one that does not connect: ending the attempt without a word would
// leave "Connecting to ..." standing.
bool TelnetLink::Failed(SocketOutcome outcome) {
  if (outcome == SocketOutcome::LingerFailed) {
    Show(messages::kCouldNotEstablish, std::string(messages::kCouldNotEstablish.text), PromptIcon::Warning);
    SetStatusAndTitle(std::string(messages::kStatusDisconnected.text));
    TearDownHere();
    with_.requests.Post(UM_CONNECTION_SETUP);
    return false;
  }
  TearDownHere();
  const std::string text = FormatAddressMessage(messages::kFailedToConnect.text, address_);
  SetStatusAndTitle(text);
  Show(messages::kFailedToConnect, text, PromptIcon::Warning);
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

void TelnetLink::Close() {
  EndQuestions();  // a reader waiting for an answer can then end
  first_.Stop();
  second_.Stop();
  {
    std::lock_guard lock(askMutex_);
    closing_ = false;
  }
  if (holdsPassword_) {
    std::lock_guard lock(passwordMutex_);
    parameters_.password = password_;
    parameters_.passwordConfirmed = passwordConfirmed_;
    holdsPassword_ = false;
  }
  if (reconnectFailed_.exchange(false)) parameters_.address.clear();
}

void TelnetLink::DrainSockets(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
  EndQuestions();
  first_.DrainAndStop(quiet, limit);
  second_.DrainAndStop(quiet, limit);
}

// ---- Reader threads ----

void TelnetLink::OnChunk(int slot, const char* data, size_t length) {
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
      .passwordConfirmed = [&] {
        std::lock_guard lock(passwordMutex_);
        return passwordConfirmed_;
      }(),
      .timeoutAtStartup = GetSetting(with_.profile, settings::ConnTOStartup) == 1,
  };
  const LoginStep step = login_.OnChunk(std::string_view(data, length), context);
  with_.state.bannerSeen = login_.BannerSeen();
  for (const LoginAction action : step.actions) {
    switch (action) {
      case LoginAction::ClearStoredPassword: {
        std::lock_guard lock(passwordMutex_);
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
        ExchangeQuit();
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
bool TelnetLink::AutomaticTimeoutDue() const {
  return loginAnnounced_ &&
         lintrova::AutomaticTimeoutDue(GetSetting(with_.profile, settings::ConnTOStartup) == 1,
                                       with_.state.timeoutCommandSent, with_.state.telnetConnectionMade);
}

bool TelnetLink::SendPassword() {
  std::string password;
  {
    std::lock_guard lock(passwordMutex_);
    password = password_;
  }
  while (password.empty()) {
    const std::optional<std::string> answer = AskPassword();
    if (!answer) {
      PasswordCancelled();
      return false;
    }
    if (const auto refusal = CheckDevicePassword(*answer)) {
      Show(*refusal, std::string(refusal->text), PromptIcon::Warning);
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
  std::lock_guard lock(passwordMutex_);
  passwordConfirmed_ = false;
  return true;
}

std::optional<std::string> TelnetLink::AskPassword() {
  {
    std::lock_guard lock(askMutex_);
    if (closing_) return std::nullopt;
    asking_ = true;
  }
  std::optional<std::string> answer = with_.password.AskPassword();  // no lock held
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
  if (with_.state.scriptRunning) {
    with_.requests.Post(UM_VIEW_NOTIFY, 1, kNotifyStopScript);
    Show(messages::kScriptTerminatedConnection,
         FormatAddressMessage(messages::kScriptTerminatedConnection.text, address_), PromptIcon::Error);
  }
  PostDisconnect();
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
  Show(messages::kConnectionTimeoutFrom,
       FormatAddressMessage(messages::kConnectionTimeoutFrom.text, address_, {ports_[0]}), PromptIcon::Error);
  PostDisconnect();
}

void TelnetLink::SendTimeoutCommand() {
  const StartupTimeoutPlan plan = PlanStartupTimeout(GetSetting(with_.profile, settings::ConnTimeout),
                                                     GetSetting(with_.profile, settings::ConnTOStartup));
  if (plan.clearStartupSetting) PutSetting(with_.profile, settings::ConnTOStartup, 0);
  if (!plan.command) return;
  if (first_.Send(plan.command->data(), plan.command->size()))
    with_.state.timeoutCommandSent = true;
  else
    DisconnectedPort();
}

// A reset: make a new socket for the slot (on this reader's thread).
int TelnetLink::OnReset(int slot, int stopFd) {
  const int port = ports_[slot];
  const MadeSocket made = MakeTelnetSocket(address_, port, stopFd);
  switch (made.outcome) {
    case SocketOutcome::Connected:
      if (slot == 0) {
        login_.Reset();  // a new session greets and logs in again
        loginAnnounced_ = false;
      }
      SetStatusAndTitle(FormatAddressMessage(messages::kConnectedOnPort.text, address_, {port}));
      with_.state.telnetConnectionMade = true;
      return made.fd;
    case SocketOutcome::Stopped: return -1;  // a teardown is under way
    case SocketOutcome::NonBlockingFailed:
    case SocketOutcome::LingerFailed:
      Show(messages::kCouldNotEstablish, std::string(messages::kCouldNotEstablish.text), PromptIcon::Error);
      PostDisconnect();
      return -1;
    case SocketOutcome::CreateFailed:
    case SocketOutcome::ConnectFailed: break;
  }
  const std::string text = FormatAddressMessage(messages::kFailedToConnect.text, address_);
  SetStatusAndTitle(text);
  Show(messages::kFailedToConnect, text, PromptIcon::Error);
  reconnectFailed_ = true;
  with_.state.connectionMade = false;
  // Nothing reads this connection any more: say so, so that the menus (and
  // lintrova-cli) see it ended.
  with_.state.disconnected = true;
  with_.requests.Post(UM_VIEW_NOTIFY, 1, kNotifyRefreshViews);
  // The address is gone, so Reconnect is not offered: offer the set-up
  // dialog, as after any failed connect.
  with_.requests.Post(UM_CONNECTION_SETUP);
  return -1;
}

// The interface ended the session (its connection time-out) or the socket
// failed.
void TelnetLink::OnDropped(int slot, int /*error*/) {
  if (!popupsOff_)
    Show(messages::kConnectionTimeoutFrom,
         FormatAddressMessage(messages::kConnectionTimeoutFrom.text, address_, {ports_[slot]}), PromptIcon::Error);
  PostDisconnect();
  with_.requests.Post(UM_CONNECTION_SETUP);
}

// ---- Shared ----

void TelnetLink::SetStatusAndTitle(const std::string& text) {
  with_.status.SetStatusText(0, text);
  with_.status.SetTitle(FormatMessage(messages::kTitleFormat.text, text));
}

void TelnetLink::Show(const MessageText& message, std::string text, PromptIcon icon) {
  with_.prompt.Show(MakePrompt(message, std::move(text), icon));
}

void TelnetLink::PostDisconnect() {
  with_.requests.Post(UM_VIEW_NOTIFY, 1, kNotifyDisconnect);
  with_.requests.Post(UM_VIEW_NOTIFY, 1, kNotifyRefreshViews);
}

void TelnetLink::DisconnectedPort() {
  Show(messages::kDisconnectedPort, FormatAddressMessage(messages::kDisconnectedPort.text, address_),
       PromptIcon::Error);
  PostDisconnect();
}

}  // namespace lintrova
