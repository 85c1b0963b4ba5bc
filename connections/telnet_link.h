// The telnet connection kinds (TCP/IP and Rarura TCP/IP): the SocketLink
// that the connection manager calls for connect, the write path and teardown.
//
// Connect runs on the window thread: it makes the first socket (and in
// Rarura the second), with the 1-second connect wait, and starts one
// SocketReader per connected socket. Everything that follows runs on the
// reader threads: the login step on every chunk of the first socket (kind
// TCP/IP), the password answer, "**q", the connection time-out command, the
// reconnect after a reset, and the messages of a dropped session.
//
// Reader threads show messages before they post the teardown request, so a
// front end whose message box waits for the window thread cannot meet a
// window thread that waits for the reader.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <optional>
#include <mutex>
#include <string>

#include "settings/connection_parameters.h"
#include "settings/connection_state.h"
#include "connections/link_hooks.h"
#include "connections/password_prompt.h"
#include "connections/socket_reader.h"
#include "connections/telnet_login.h"
#include "connections/telnet_socket.h"
#include "platform/profile_store.h"
#include "platform/request_queue.h"
#include "platform/user_prompt.h"
#include "traffic/pane_output.h"
#include "traffic/traffic_sink.h"

namespace lintrova {

struct MessageText;

class TelnetLink final : public SocketLink, private SocketReaderEvents {
 public:
  struct Collaborators {
    ProfileStore& profile;  // "ConnTimeout" and "ConnTOStartup"
    TrafficSink& traffic;
    WindowStatus& status;
    UserPrompt& prompt;
    PasswordPrompt& password;
    RequestQueue& requests;
    ConnectionState& state;  // the connection manager's flags
  };

  // Limit of the one reply read after "**q".
  static constexpr std::chrono::milliseconds kQuitReplyWait{kSocketTimeoutMs};

  TelnetLink(ConnectionParameters& parameters, const Collaborators& with);
  ~TelnetLink() override;
  TelnetLink(const TelnetLink&) = delete;
  TelnetLink& operator=(const TelnetLink&) = delete;

  bool Connect(CommType kind) override;
  bool SendOnFirstSocket(const char* data, size_t length) override;
  bool FirstSocketValid() const override;
  void Close() override;

  // The command line switched pop-up messages off: a dropped session is then
  // shown in the status line only.
  void SetPopupsOff(bool off) { popupsOff_ = off; }

  // The connection time-out command for "ConnTimeout", when "ConnTOStartup"
  // asks for it (any thread).
  void SendTimeoutCommand();

  // Before the program ends: the readers deliver what still arrives until
  // the sockets are quiet for `quiet` (at most `limit`), then they stop.
  void DrainSockets(std::chrono::milliseconds quiet = std::chrono::milliseconds(50),
                    std::chrono::milliseconds limit = std::chrono::milliseconds(2000));

 private:
  // Making the sockets of a connect (window thread).
  bool ConnectSingle();
  bool ConnectRarura();
  // The failure handling of a socket that did not connect; false always.
  bool Failed(SocketOutcome outcome);
  void TearDownHere();
  std::string ConnectedText(const std::string& text) const;

  // SocketReaderEvents, on the reader threads.
  void OnChunk(int slot, const char* data, size_t length) override;
  int OnReset(int slot, int stopFd) override;
  void OnDropped(int slot, int error) override;

  void LoginStepAndShow(const char* data, size_t length);
  // Asks the password window unless a teardown is under way.
  std::optional<std::string> AskPassword();
  // Window thread: answers an open question with cancel and keeps new ones
  // from being asked, so the readers can be joined.
  void EndQuestions();
  bool SendPassword();
  void PasswordCancelled();
  void ExchangeQuit();
  bool AutomaticTimeoutDue() const;

  void SetStatusAndTitle(const std::string& text);
  void Show(const MessageText& message, std::string text, PromptIcon icon);
  void PostDisconnect();
  void DisconnectedPort();

  ConnectionParameters& parameters_;  // window thread only
  Collaborators with_;

  // The connection in hand: written by Connect on the window thread while no
  // reader runs, read by the readers.
  CommType kind_ = CommType::TcpIp;
  std::string address_;
  int ports_[2] = {0, 0};

  // The device password of this connection, shared by the window thread
  // (Connect, Close) and reader 1 (ask, clear, send).
  mutable std::mutex passwordMutex_;
  std::string password_;           // guarded by passwordMutex_
  bool passwordConfirmed_ = false;  // guarded by passwordMutex_
  bool holdsPassword_ = false;      // window thread: Close hands the password back

  // A question to the password window in progress, and a teardown that
  // forbids new ones (reader 1 asks; the window thread closes).
  std::mutex askMutex_;
  std::condition_variable askEnded_;
  bool asking_ = false;   // guarded by askMutex_
  bool closing_ = false;  // guarded by askMutex_

  TelnetLogin login_;                          // reader 1's thread
  bool loginAnnounced_ = false;                // reader 1's thread: "Login" came, the login is over
  std::atomic<bool> popupsOff_{false};
  std::atomic<bool> reconnectFailed_{false};  // a reader failed to reconnect; Close empties the address

  SocketReader first_;
  SocketReader second_;
};

}  // namespace lintrova
