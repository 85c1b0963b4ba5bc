#include "cli/session_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <thread>

#include "cli/console_password_prompt.h"
#include "cli/raw_terminal.h"
#include "cli/script_console.h"
#include "cli/terminal_key_pump.h"
#include "cli/waking_traffic_sink.h"
#include "commands/command_entry.h"
#include "commands/console_keys.h"
#include "commands/shortcut_keys.h"
#include "connections/connection_stack.h"
#include "connections/serial_timing.h"
#include "platform/error_sink.h"

namespace lintrova {
namespace {

using namespace std::chrono_literals;

constexpr char kEndSessionKey = 0x1D;  // Ctrl+]
// The quit key followed by d, r or b toggles DTR, toggles RTS or sends a
// break; alone (nothing typed after it for this long) or followed by any
// other key it ends the session.
constexpr auto kQuitKeyAlone = std::chrono::milliseconds(400);
// Input held beyond this is not read from standard input until the device
// took some of it.
constexpr size_t kMaxHeldInput = 64 * 1024;
// Bytes typed from held input in one turn of the loop.
constexpr size_t kTypeBudget = 4096;
// How often held input looks again whether the device takes more.
constexpr int kHeldInputRecheckMs = 10;
// How long an orderly end waits for the device to take what was sent.
constexpr auto kDeliveryWait = 3s;
// How long the quiet wait at the end may take when the device keeps talking.
constexpr auto kQuietWaitExtra = 5s;
// Held input waits at most this long for a login that never finishes.
constexpr auto kLoginWaitAfterInput = 10s;

// The signal handler's only way out: one byte into a pipe the loop polls.
std::atomic<int> signalPipeWrite{-1};

// The byte says which signal came: Ctrl+C ends with the shell's exit code
// for an interrupt.
constexpr char kInterruptByte = 'i';
constexpr int kInterruptedExit = 130;

void OnStopSignal(int signal) {
  // A write that waits on a device that takes no data ends now; it
  // reports what it did not send.
  CancelSerialWaits();
  const int fd = signalPipeWrite.load();
  if (fd >= 0) (void)!::write(fd, signal == SIGINT ? &kInterruptByte : "s", 1);
}

struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
  void Drain() const {
    char buffer[64];
    while (::read(read, buffer, sizeof buffer) > 0) {
    }
  }
};

class StopSignals {
 public:
  explicit StopSignals(int pipeWrite) {
    ArmSerialWaitCancel();
    signalPipeWrite = pipeWrite;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &savedInt_);
    ::sigaction(SIGTERM, &action, &savedTerm_);
    // A closed terminal or ssh session ends the run like SIGTERM.
    ::sigaction(SIGHUP, &action, &savedHup_);
  }
  ~StopSignals() {
    ::sigaction(SIGINT, &savedInt_, nullptr);
    ::sigaction(SIGTERM, &savedTerm_, nullptr);
    ::sigaction(SIGHUP, &savedHup_, nullptr);
    signalPipeWrite = -1;
  }

 private:
  struct sigaction savedInt_ {
  }, savedTerm_{}, savedHup_{};
};

// Turns standard input into typed characters. From a terminal, the
// sequences of Ctrl+F1..F10 and Shift+F1..F10 become shortcut keys.
class InputTyper {
 public:
  // `command` takes the key typed right after the quit key ('d', 'r', 'b')
  // and says whether it was a command; any other key ends the session.
  InputTyper(CommandEntry& entry, bool rawTerminal, std::function<void(int)> pressKey,
             std::function<bool(char)> command)
      : entry_(entry), raw_(rawTerminal), pressKey_(std::move(pressKey)), command_(std::move(command)) {}
  // False when the user asked to end the session.
  bool Type(const char* data, size_t length) {
    if (raw_) {
      bool ended = false;
      DecodeConsoleKeys(
          data, length,
          [&](char c) {
            if (ended) return;
            if (quitKeyAt_) {
              quitKeyAt_.reset();
              if (!command_(c)) ended = true;
              return;
            }
            if (c == kEndSessionKey) {
              quitKeyAt_ = std::chrono::steady_clock::now();
              return;
            }
            entry_.TypeChar(c);
          },
          [&](int code) {
            if (!ended) pressKey_(code);
          });
      return !ended;
    }
    for (size_t i = 0; i < length; ++i) {
      const char c = data[i];
      // Lines: each line ends with the CR a terminal's Enter key gives.
      if (c == '\n' && lastWasCr_) {
        lastWasCr_ = false;
        continue;
      }
      lastWasCr_ = c == '\r';
      entry_.TypeChar(c == '\n' ? '\r' : c);
    }
    return true;
  }

 private:
  CommandEntry& entry_;
  bool raw_;
  std::function<void(int)> pressKey_;
  std::function<bool(char)> command_;

 public:
  // When the quit key was typed with no key after it yet: a quit key alone
  // ends the session once kQuitKeyAlone has passed.
  std::optional<std::chrono::steady_clock::time_point> quitKeyAt_;

 private:
  bool lastWasCr_ = false;
};

class Session {
 public:
  Session(CLintrovaApp& app, const SessionOptions& options, CLintrovaDoc& doc, WindowStatus& status,
          const std::function<bool()>& flush, ScriptLog* scriptLog)
      : app_(app),
        options_(options),
        flush_(flush),
        quiet_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.quietSeconds))),
        doc_(doc),
        readerTraffic_(doc),
        // The serial listeners deliver on their own threads, like the socket
        // readers: their traffic wakes the loop.
        errors_(app.prompt()),
        stack_({app.profile(), app.connection, readerTraffic_, doc, status, errors_, passwordPrompt_, app.requests(),
                doc.lastCommands()}) {
    entry_.SetCrToCrLf(app.settings.crToCrLf);
    // What could not go out is said where the user looks for trouble.
    entry_.SetNotSentHandler([](const std::string& text) { std::fprintf(stderr, "lintrova-cli: %s\n", text.c_str()); });
    doc.WatchDisconnectedFlag(manager_.state().disconnected);
    link_.SetPopupsOff(app.commandLine.noPopup);
    if (options.script && scriptLog != nullptr)
      script_ = std::make_unique<ScriptConsole>(
          ScriptController::Collaborators{app.connection, manager_, entry_, doc, app.settings, *scriptLog,
                                          scriptErrors_, app.requests(), app.profile(),
                                          [this](int kind) { manager_.Connect(kind); }, AskThrough(app.prompt())},
          *options.script, options.report.value_or(std::string()));
  }
  ~Session() { manager_.TearDown(); }

  int Run() {
    Pipe wake, signals;
    app_.requests().SetWakeup([fd = wake.write] { (void)!::write(fd, "w", 1); });
    readerTraffic_.SetWakeup([fd = wake.write] { (void)!::write(fd, "w", 1); });
    StopSignals stopSignals(signals.write);
    RawTerminal terminal(STDIN_FILENO);
    // On a terminal the keys come through a thread of their own, so that
    // the quit key is seen even while a write waits on the device.
    std::optional<TerminalKeyPump> keyPump;
    if (terminal.Active() && !script_) {
      keyPump.emplace(STDIN_FILENO, kEndSessionKey);
      if (keyPump->Ok()) inputFd_ = keyPump->ReadFd();
      std::fprintf(stderr, "lintrova-cli: Ctrl+] ends the session\n");
    }
    // A key pressed is sent at once, in its place among the typed keys.
    InputTyper typer(
        entry_, terminal.Active(), [this](int code) { keys_.Press(code); },
        [this](char key) { return LineCommand(key); });
    handTyped_ = terminal.Active();
    passwordPrompt_.SetTerminal(terminal.Active());
    // A script without connection switches opens its own connection; a
    // script run types nothing from standard input.
    if (!script_ || app_.commandLine.tcpip || app_.commandLine.rs232) {
      if (script_ && app_.commandLine.tcpip) script_->ExpectLogin();
      app_.requests().Post(UM_CONNECT, static_cast<std::intptr_t>(app_.connection.type));
    } else {
      StartScript();
    }
    if (script_) inputOpen_ = false;
    if (options_.seconds)
      deadline_ =
          Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*options_.seconds));
    while (exitCode_ < 0) {
      HandlePendingRequests();
      if (exitCode_ >= 0) break;
      TypeHeldInput(typer);
      const int flushDue = readerTraffic_.Rearm();
      if (!flush_()) {
        std::fprintf(stderr, "lintrova-cli: standard output was closed; the session ends\n");
        break;
      }
      if (!inputOpen_ && !deadline_ && !script_ && (NothingHeld() || HeldTooLong()))
        break;  // the end of input ends an untimed run
      const bool readMore = inputOpen_ && held_.size() < kMaxHeldInput;
      pollfd p[3] = {{readMore ? inputFd_ : -1, POLLIN, 0}, {wake.read, POLLIN, 0}, {signals.read, POLLIN, 0}};
      int waitMs = WaitMilliseconds();
      if (flushDue >= 0) waitMs = waitMs < 0 ? flushDue : std::min(waitMs, flushDue);
      if (!NothingHeld()) waitMs = waitMs < 0 ? kHeldInputRecheckMs : std::min(waitMs, kHeldInputRecheckMs);
      if (typer.quitKeyAt_) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(*typer.quitKeyAt_ + kQuitKeyAlone - Clock::now())
                .count();
        if (left <= 0) {
          exitCode_ = 0;
          endNow_ = true;  // the user's end key
          break;
        }
        waitMs = waitMs < 0 ? static_cast<int>(left) : std::min(waitMs, static_cast<int>(left));
      }
      const int r = ::poll(p, 3, waitMs);
      if (r < 0 && errno != EINTR) break;
      if (p[2].revents & POLLIN) {
        char which = 0;
        const bool ctrlC = ::read(signals.read, &which, 1) == 1 && which == kInterruptByte;
        if (InterruptScript(signals)) continue;
        interrupted_ = interrupted_ || ctrlC;
        endNow_ = true;  // a signal: end at once
        break;
      }
      if (deadline_ && Clock::now() >= *deadline_) {
        endNow_ = true;  // the user's limit
        break;
      }
      if (p[1].revents & POLLIN) wake.Drain();
      if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) inputOpen_ = ReadInput(typer);
    }
    Finish();
    app_.requests().SetWakeup(nullptr);
    readerTraffic_.SetWakeup(nullptr);  // the readers have ended
    if (const uint64_t unwritten = manager_.UnwrittenBytes(); unwritten > 0) {
      // What the device never took was not sent: the run did not succeed.
      std::fprintf(stderr, "lintrova-cli: %llu bytes could not be written to the device\n",
                   static_cast<unsigned long long>(unwritten));
      if (exitCode_ <= 0) exitCode_ = 1;
    }
    if (interrupted_) return kInterruptedExit;
    if (keyFailed_ && exitCode_ <= 0) exitCode_ = 1;
    return exitCode_ < 0 ? 0 : exitCode_;
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool interrupted_ = false;  // Ctrl+C (SIGINT) ended the session

  int WaitMilliseconds() const {
    if (!deadline_) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline_ - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left) + 1;
  }

  // False at the end of input or when the user ended the session. Keys
  // typed by hand go out at once; other input is held (see TypeHeldInput).
  bool ReadInput(InputTyper& typer) {
    char buffer[4096];
    const ssize_t n = ::read(inputFd_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) {
      passwordPrompt_.InputEnded();
      inputEndedAt_ = Clock::now();
      return false;
    }
    // Keys for an open password question are not typed to the device.
    const size_t taken = passwordPrompt_.Feed(buffer, static_cast<size_t>(n));
    if (!handTyped_) {
      held_.append(buffer + taken, static_cast<size_t>(n) - taken);
      return true;
    }
    if (!typer.Type(buffer + taken, static_cast<size_t>(n) - taken)) {
      exitCode_ = 0;
      endNow_ = true;  // the user's end key
      return false;
    }
    return true;
  }

  // The key after the quit key: modem lines and break (serial ports only).
  bool LineCommand(char key) {
    using Action = ConnectionManager::ModemAction;
    Action action;
    switch (key) {
      case 'd':
      case 'D': dtr_ = !dtr_, action = dtr_ ? Action::DtrOn : Action::DtrOff; break;
      case 'r':
      case 'R': rts_ = !rts_, action = rts_ ? Action::RtsOn : Action::RtsOff; break;
      case 'b':
      case 'B': action = Action::Break; break;
      default: return false;
    }
    // The quit key cancelled any wait on the device; the session goes on.
    ResetSerialWaitCancel();
    if (const auto refused = manager_.DriveModemLine(action)) {
      SayOnce(refused->Message());
    } else {
      std::fprintf(stderr, "lintrova-cli: %s\n",
                   key == 'b' || key == 'B'     ? "break sent"
                   : (key == 'd' || key == 'D') ? (dtr_ ? "DTR on" : "DTR off")
                                                : (rts_ ? "RTS on" : "RTS off"));
    }
    return true;
  }

  // --dtr, --rts and --break, once the serial port is open.
  void ApplyLineOptions() {
    using Action = ConnectionManager::ModemAction;
    const CommType kind = app_.connection.type;
    if (kind != CommType::Rs232 && kind != CommType::RaruraRs232) {
      if (options_.dtr || options_.rts || options_.sendBreak)
        SayOnce("--dtr, --rts and --break apply to serial ports only");
      return;
    }
    if (options_.dtr) {
      dtr_ = *options_.dtr;
      if (const auto r = manager_.DriveModemLine(dtr_ ? Action::DtrOn : Action::DtrOff)) SayOnce(r->Message());
    }
    if (options_.rts) {
      rts_ = *options_.rts;
      if (const auto r = manager_.DriveModemLine(rts_ ? Action::RtsOn : Action::RtsOff)) SayOnce(r->Message());
    }
    if (options_.sendBreak) {
      if (const auto r = manager_.DriveModemLine(Action::Break)) SayOnce(r->Message());
    }
  }

  // A refusal of the driver is said once, however often it is asked.
  void SayOnce(const std::string& text) {
    if (!said_.insert(text).second) return;
    std::fprintf(stderr, "lintrova-cli: %s\n", text.c_str());
  }

  bool NothingHeld() const { return held_.empty() && ((!options_.send && options_.sendKeys.empty()) || sent_); }
  bool HeldTooLong() const { return !inputOpen_ && Clock::now() - inputEndedAt_ > kLoginWaitAfterInput; }

  // Held input and --send go out once the connection is made and its login
  // is over, and only as fast as the device takes them.
  void TypeHeldInput(InputTyper& typer) {
    if (NothingHeld() || !InputMayGo()) return;
    if (!sent_) {
      sent_ = true;
      if (options_.send && !entry_.SendCommandString(*options_.send))
        std::fprintf(stderr, "lintrova-cli: nothing was sent (empty command or no connection)\n");
      SendKeys();
    }
    size_t typed = 0;
    while (typed < held_.size() && typed < kTypeBudget && DeviceTakesMore()) {
      typer.Type(&held_[typed], 1);
      ++typed;
      if (manager_.state().disconnected) break;
    }
    held_.erase(0, typed);
  }

  // --send-key: each named key's stored command, in the order given. A key
  // that sends nothing is said and fails the run.
  void SendKeys() {
    for (const int code : options_.sendKeys) {
      if (keys_.Press(code)) continue;
      const auto key = ShortcutKeyFromCode(code);
      std::fprintf(stderr, "lintrova-cli: %s sent nothing (no command is stored for it, or no connection)\n",
                   key ? ShortcutKeyName(*key).c_str() : "the key");
      keyFailed_ = true;
    }
  }

  bool InputMayGo() {
    if (!wasConnected_ || manager_.state().disconnected) return false;
    if (app_.connection.type != CommType::TcpIp || link_.LoginOver()) return true;
    // A device that never announces a login: once it has been quiet for
    // the quiet time with no password question open.
    const Clock::time_point last = std::max(connectedAt_, readerTraffic_.LastDelivery());
    return !passwordPrompt_.Open() && Clock::now() - last >= quiet_;
  }

  bool DeviceTakesMore() const {
    const CommType kind = app_.connection.type;
    return (kind != CommType::TcpIp && kind != CommType::RaruraTcpIp) || link_.FirstSocketWritable();
  }

  // Only the requests already queued: under a flood each serial request
  // queues the next, and input and signals must get their turn.
  void HandlePendingRequests() {
    for (size_t pending = app_.requests().Size(); pending > 0; --pending) {
      auto request = app_.requests().TryTake();
      if (!request) break;
      if (script_ && script_->HandleRequest(*request)) {
      } else if (stack_.HandleRequest(*request)) {
        if (request->message == UM_CONNECT) AfterConnect();
      } else if (request->message == UM_CONNECTION_SETUP && !script_) {
        // No dialog here: the message has been shown; the session ends.
        exitCode_ = 1;
      }
      if (script_) {
        WatchScript();
        continue;
      }
      if (wasConnected_ && manager_.state().disconnected && exitCode_ < 0) {
        // The interface closing the session in order is no failure; the
        // message has named it.
        if (link_.ClosedByPeer()) {
          exitCode_ = 0;
          continue;
        }
        std::fprintf(stderr, "lintrova-cli: the connection has ended\n");
        exitCode_ = 1;
      }
    }
  }

  void AfterConnect() {
    if (!manager_.state().connectionMade || manager_.state().disconnected) {
      exitCode_ = 1;  // the reason has been shown
      return;
    }
    wasConnected_ = true;
    connectedAt_ = Clock::now();
    ApplyLineOptions();
    if (script_) StartScript();
  }

  void StartScript() {
    if (scriptStarted_) return;
    scriptStarted_ = true;
    if (!script_->Start()) exitCode_ = *script_->ExitCode();
  }

  // A script run ends the session when it ends; a connection lost on the
  // way stops it.
  void WatchScript() {
    const ConnectionState& state = manager_.state();
    if (state.connectionMade && !state.disconnected) {
      wasConnected_ = true;
    } else if (wasConnected_ && state.disconnected && !connectionLost_) {
      connectionLost_ = true;
      std::fprintf(stderr, "lintrova-cli: the connection has ended\n");
      script_->ConnectionLost();
    }
    if (const auto code = script_->ExitCode(); code && exitCode_ < 0) exitCode_ = *code;
  }

  // SIGINT during a script run: the run stops (true) and the session ends
  // with it. A second signal, or one without a run, ends the session at once.
  bool InterruptScript(const Pipe& signals) {
    if (!script_) return false;
    if (scriptInterrupted_ || !script_->Running()) {
      if (!script_->ExitCode()) script_->Interrupt();
      if (exitCode_ < 0) exitCode_ = ScriptConsole::kInterrupted;
      return false;
    }
    signals.Drain();
    scriptInterrupted_ = true;
    script_->Interrupt();
    return true;
  }

  // What the ports still hold is read before the connection closes, so an
  // interrupted run keeps every byte that had arrived. A run that ends with
  // its input waits (bounded) until the device has taken what was sent and
  // has been quiet for the quiet time, then closes in order; at the user's
  // limit or on a signal it ends at once and says what was not delivered.
  void Finish() {
    HandlePendingRequests();
    if (!endNow_) WaitForDelivery();
    const auto quiet =
        endNow_ ? std::chrono::milliseconds(50) : std::chrono::duration_cast<std::chrono::milliseconds>(quiet_);
    const auto limit = endNow_ ? std::chrono::milliseconds(deadline_ && Clock::now() >= *deadline_ ? 250 : 500)
                               : quiet + std::chrono::duration_cast<std::chrono::milliseconds>(kQuietWaitExtra);
    manager_.DrainSerialPorts(static_cast<uint32_t>(quiet.count()), static_cast<uint32_t>(limit.count()));
    const size_t unsent = link_.Unsent();
    link_.DrainSockets(quiet, limit, unsent == 0);
    manager_.TearDown();
    if (unsent > 0) {
      std::fprintf(stderr, "lintrova-cli: %zu bytes could not be delivered to the device\n", unsent);
      if (exitCode_ <= 0) exitCode_ = 1;
    }
    if (!held_.empty()) {
      // The record says so too, in the marker shape, after the session's end.
      const bool connected = wasConnected_ && manager_.state().connectionMade;
      doc_.ShowNotSent(connected ? kNotSentLoginNotOver : kNotSentNoConnection, held_);
      std::fprintf(stderr, "lintrova-cli: %zu bytes of input were not sent\n", held_.size());
      if (exitCode_ <= 0) exitCode_ = 1;
    }
    flush_();
  }

  void WaitForDelivery() {
    const auto until = Clock::now() + kDeliveryWait;
    while (link_.Unsent() > 0 && Clock::now() < until) std::this_thread::sleep_for(10ms);
  }

  CLintrovaApp& app_;
  const SessionOptions& options_;
  const std::function<bool()>& flush_;
  const Clock::duration quiet_;
  CLintrovaDoc& doc_;
  WakingTrafficSink readerTraffic_;  // what the socket readers and serial listeners deliver
  ConsolePasswordPrompt passwordPrompt_{stderr};
  PromptErrorSink errors_;  // the connection's errors: one "lintrova-cli:" line each
  ConnectionStack stack_;
  ConnectionManager& manager_ = stack_.manager();
  CommandEntry& entry_ = stack_.entry();
  ShortcutKeySender& keys_ = stack_.keys();  // Ctrl/Shift+F1..F10 and --send-key
  TelnetLink& link_ = stack_.telnet();
  std::optional<Clock::time_point> deadline_;
  bool wasConnected_ = false;
  Clock::time_point connectedAt_{};
  bool sent_ = false;  // --send and --send-key have gone
  bool keyFailed_ = false;
  bool handTyped_ = false;  // standard input is a terminal: keys go out as typed
  bool inputOpen_ = true;
  bool dtr_ = true, rts_ = true;  // the levels the keys toggle (raised at open)
  std::set<std::string> said_;    // refusals said once
  int inputFd_ = STDIN_FILENO;    // standard input, or the key pump's pipe
  Clock::time_point inputEndedAt_{};
  std::string held_;     // input not yet typed
  bool endNow_ = false;  // a signal or the user's limit ended the run
  int exitCode_ = -1;
  PromptErrorSink scriptErrors_{app_.prompt()};  // the script's messages, one line each
  std::unique_ptr<ScriptConsole> script_;        // --script
  bool scriptStarted_ = false;
  bool connectionLost_ = false;
  bool scriptInterrupted_ = false;  // the first Ctrl+C asked the script to stop
};

}  // namespace

bool CommandLinePortRefused(CLintrovaApp& app, const std::string& commandLine, const std::string& devicePath) {
  CommandLineOptions asked = ParseCommandLine(commandLine).options;
  if (!devicePath.empty() && !asked.tcpip && !asked.rs232) {
    asked.rs232 = true;
    asked.comPort = devicePath;
  }
  if (!asked.rs232 || app.commandLine.rs232) return false;
  // Say which port and who holds it.
  for (const std::string& port : {asked.comPort, asked.comPort2}) {
    if (port.empty()) continue;
    const SerialPortProbe probe = CSerial::ProbePort(port, &app.profile());
    if (probe.state == 2) {
      std::fprintf(stderr, "lintrova-cli: %s cannot be used: %s\n", port.c_str(), probe.reason.c_str());
      return true;
    }
  }
  std::fprintf(stderr, "lintrova-cli: %s is in use by another program\n",
               asked.raruraRs232 ? (asked.comPort + " or " + asked.comPort2).c_str() : asked.comPort.c_str());
  return true;
}

int RunSession(CLintrovaApp& app, const SessionOptions& options, CLintrovaDoc& doc, WindowStatus& status,
               const std::function<bool()>& flush, ScriptLog* scriptLog) {
  return Session(app, options, doc, status, flush, scriptLog).Run();
}

}  // namespace lintrova
