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
// A reader thread never waits for the window: when it ends the connection
// (the interface closed it, a reconnect failed, a send failed) it leaves its
// message with the link and posts the teardown. The window thread sets
// "Disconnected", stops and joins the readers, and only then shows the one
// message, so the status comes first and a message box can never hold up a
// join. In Rarura both readers see the same drop; the first one reports it,
// the other ends without a word.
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
#include "platform/error_sink.h"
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
    ErrorSink& errors;  // what failed or ended, for the front end to show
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
  void CloseInOrder() override;
  void ReportEnd() override { ShowEndReport(); }

  // The command line switched pop-up messages off: a dropped session is then
  // shown in the status line only.
  void SetPopupsOff(bool off) { popupsOff_ = off; }

  // The connection time-out command for "ConnTimeout", when "ConnTOStartup"
  // asks for it (any thread).
  void SendTimeoutCommand();

  // Before the program ends: the readers deliver what still arrives until
  // the sockets are quiet for `quiet` (at most `limit`), then they stop.
  // An orderly end closes the sockets so that the kernel still delivers what
  // is queued; otherwise they are reset.
  void DrainSockets(std::chrono::milliseconds quiet = std::chrono::milliseconds(50),
                    std::chrono::milliseconds limit = std::chrono::milliseconds(2000), bool orderly = false);
  // Bytes the kernel still holds for the device on both sockets (not yet
  // sent or not yet acknowledged).
  size_t Unsent() const;
  // A typed byte would go out without waiting.
  bool FirstSocketWritable() const { return first_.Writable(); }
  // The interface has logged the user in (or the kind has no login): from
  // here on what is sent is not taken as a password or a login answer.
  bool LoginOver() const { return loginOver_; }
  // The interface closed the session in order (not a reset, not a failure):
  // the last connection ended without a fault. Cleared by Connect.
  bool ClosedByPeer() const { return closedByPeer_; }
  // How long a connected interface may stay silent before the status line
  // says so (window thread, before Connect; tests shorten it).
  static constexpr std::chrono::milliseconds kNoAnswerHintDelay{5000};
  void SetNoAnswerHintDelay(std::chrono::milliseconds delay) { noAnswerHintDelay_ = delay; }

 private:
  // Making the sockets of a connect (window thread).
  bool ConnectSingle();
  bool ConnectRarura();
  // The failure handling of a socket that did not connect; false always.
  bool Failed(const MadeSocket& made, int port);
  // Starts the readers once the connection counts as made, so that nothing
  // they deliver meets a document that still thinks it is disconnected.
  void StartReaders(int fd1, int fd2);
  void TearDownHere();
  void CloseSockets(bool orderly);
  std::string ConnectedText(const std::string& text) const;

  // SocketReaderEvents, on the reader threads.
  void OnChunk(int slot, const char* data, size_t length) override;
  int OnReset(int slot, int stopFd) override;
  void OnDropped(int slot, int error) override;
  void OnNoAnswerYet(int slot) override;

  void LoginStepAndShow(const char* data, size_t length);
  // Asks the password window unless a teardown is under way.
  std::optional<std::string> AskPassword(std::string_view note);
  // Window thread: answers an open question with cancel and keeps new ones
  // from being asked, so the readers can be joined.
  void EndQuestions();
  bool SendPassword();
  void PasswordCancelled();
  void PasswordRefusedTooOften();
  void ExchangeQuit();
  bool AutomaticTimeoutDue();
  bool TimeoutAtStartup();

  void SetStatusAndTitle(const std::string& text);
  // The error value of this connection: the stored text, the peer at
  // `port`, what was being done and the system's error number.
  SystemError Error(const MessageText& message, std::string text, ErrorSeverity severity, int port, const char* what,
                    int error = 0) const;
  void PostDisconnect();
  void DisconnectedPort();
  // Reader threads: ends the connection once. The first caller leaves its
  // status text and message for the window thread and posts the teardown
  // (and the set-up dialog when asked); later callers only end. False when
  // the connection was already ending.
  struct EndReport {
    std::string status;  // set after the teardown; empty: "Disconnected" stays
    std::optional<SystemError> message;
    bool offerSetup = false;  // the set-up dialog is posted once the message was shown
  };
  bool EndFromReader(EndReport report, bool offerSetup);
  // Window thread, after the readers were joined.
  void ShowEndReport();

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
  std::string password_;            // guarded by passwordMutex_
  bool passwordConfirmed_ = false;  // guarded by passwordMutex_
  // The password the user confirmed (set-up page, command line) or that the
  // interface accepted in this connection: a session made again after a
  // reset logs in with it without asking. Guarded by passwordMutex_.
  std::string reusablePassword_;
  bool holdsPassword_ = false;  // window thread: Close hands the password back
  // What Connect took from the parameters (window thread): a password the
  // set-up page stored meanwhile is not overwritten by the hand-back.
  std::string takenPassword_;
  bool takenConfirmed_ = false;

  // A question to the password window in progress, and a teardown that
  // forbids new ones (reader 1 asks; the window thread closes).
  std::mutex askMutex_;
  std::condition_variable askEnded_;
  bool asking_ = false;   // guarded by askMutex_
  bool closing_ = false;  // guarded by askMutex_

  TelnetLogin login_;            // reader 1's thread
  bool loginAnnounced_ = false;  // reader 1's thread: "Login" came, the login is over
  static constexpr std::chrono::milliseconds kSettingReadInterval{100};
  bool timeoutAtStartup_ = false;    // reader 1's thread: "ConnTOStartup" is 1, as last read
  bool timeoutSettingRead_ = false;  // reader 1's thread; false: read it at the next chunk
  std::chrono::steady_clock::time_point timeoutSettingReadAt_{};  // reader 1's thread
  bool passwordSent_ = false;           // reader 1's thread: sent in this session, no login yet
  std::string sentPassword_;            // reader 1's thread: what was sent
  int refusals_ = 0;                    // reader 1's thread: stored passwords refused since Connect
  std::atomic<bool> loginOver_{false};  // reader 1 sets, the console loop reads
  std::atomic<bool> ending_{false};     // a reader has ended this connection
  std::mutex reportMutex_;
  std::optional<EndReport> endReport_;  // guarded by reportMutex_
  std::atomic<bool> popupsOff_{false};
  std::atomic<bool> closedByPeer_{false};
  std::chrono::milliseconds noAnswerHintDelay_ = kNoAnswerHintDelay;  // window thread
  std::string connectedStatus_;                                       // set by Connect before the readers start
  std::atomic<bool> noAnswerShown_{
      false};  // the status line shows kNoAnswerYet     // a reader saw the interface close in order
  std::atomic<bool> reconnectFailed_{false};  // a reader failed to reconnect; Close empties the address

  SocketReader first_;
  SocketReader second_;
};

}  // namespace lintrova
