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

#include "cli/console_password_prompt.h"
#include "cli/raw_terminal.h"
#include "cli/waking_traffic_sink.h"
#include "commands/command_entry.h"
#include "connections/connection_manager.h"
#include "connections/telnet_link.h"

namespace lintrova {
namespace {

constexpr char kEndSessionKey = 0x1D;  // Ctrl+]

// The signal handler's only way out: one byte into a pipe the loop polls.
std::atomic<int> signalPipeWrite{-1};

// The byte says which signal came: Ctrl+C ends with the shell's exit code
// for an interrupt.
constexpr char kInterruptByte = 'i';
constexpr int kInterruptedExit = 130;

void OnStopSignal(int signal) {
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
    signalPipeWrite = pipeWrite;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &savedInt_);
    ::sigaction(SIGTERM, &action, &savedTerm_);
  }
  ~StopSignals() {
    ::sigaction(SIGINT, &savedInt_, nullptr);
    ::sigaction(SIGTERM, &savedTerm_, nullptr);
    signalPipeWrite = -1;
  }

 private:
  struct sigaction savedInt_ {}, savedTerm_ {};
};

// Turns standard input into typed characters.
class InputTyper {
 public:
  InputTyper(CommandEntry& entry, bool rawTerminal) : entry_(entry), raw_(rawTerminal) {}
  // False when the user asked to end the session.
  bool Type(const char* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
      const char c = data[i];
      if (raw_) {
        if (c == kEndSessionKey) return false;
        entry_.TypeChar(c);
        continue;
      }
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
  bool lastWasCr_ = false;
};

class Session {
 public:
  Session(CLintrovaApp& app, const SessionOptions& options, CLintrovaDoc& doc, WindowStatus& status,
          const std::function<void()>& flush)
      : app_(app),
        options_(options),
        flush_(flush),
        manager_(app.connection, {app.profile(), doc, status, app.prompt(), app.requests()}),
        entry_(manager_, doc, app.prompt(), doc.lastCommands()),
        readerTraffic_(doc),
        link_(app.connection, {app.profile(), readerTraffic_, status, app.prompt(), passwordPrompt_, app.requests(),
                               manager_.state()}) {
    entry_.SetCrToCrLf(app.settings.crToCrLf);
    doc.WatchDisconnectedFlag(manager_.state().disconnected);
    manager_.SetSocketLink(&link_);
    link_.SetPopupsOff(app.commandLine.noPopup);
  }
  ~Session() {
    manager_.TearDown();
    manager_.SetSocketLink(nullptr);
  }

  int Run() {
    Pipe wake, signals;
    app_.requests().SetWakeup([fd = wake.write] { (void)!::write(fd, "w", 1); });
    readerTraffic_.SetWakeup([fd = wake.write] { (void)!::write(fd, "w", 1); });
    StopSignals stopSignals(signals.write);
    RawTerminal terminal(STDIN_FILENO);
    InputTyper typer(entry_, terminal.Active());
    passwordPrompt_.SetTerminal(terminal.Active());
    app_.requests().Post(UM_CONNECT, static_cast<std::intptr_t>(app_.connection.type));
    if (options_.seconds) deadline_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                         std::chrono::duration<double>(*options_.seconds));
    bool inputOpen = true;
    while (exitCode_ < 0) {
      HandlePendingRequests();
      if (exitCode_ >= 0) break;
      const int flushDue = readerTraffic_.Rearm();
      flush_();
      if (!inputOpen && !deadline_) break;  // the end of input ends an untimed run
      pollfd p[3] = {{inputOpen ? STDIN_FILENO : -1, POLLIN, 0}, {wake.read, POLLIN, 0}, {signals.read, POLLIN, 0}};
      const int waitMs = WaitMilliseconds();
      const int r = ::poll(p, 3, flushDue < 0 ? waitMs : waitMs < 0 ? flushDue : std::min(waitMs, flushDue));
      if (r < 0 && errno != EINTR) break;
      if (p[2].revents & POLLIN) {
        char which = 0;
        interrupted_ = ::read(signals.read, &which, 1) == 1 && which == kInterruptByte;
        break;
      }
      if (deadline_ && Clock::now() >= *deadline_) break;
      if (p[1].revents & POLLIN) wake.Drain();
      if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) inputOpen = ReadInput(typer);
    }
    Finish();
    app_.requests().SetWakeup(nullptr);
    readerTraffic_.SetWakeup(nullptr);  // the readers have ended
    if (interrupted_) return kInterruptedExit;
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

  // False at the end of input or when the user ended the session.
  bool ReadInput(InputTyper& typer) {
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) {
      passwordPrompt_.InputEnded();
      return false;
    }
    // Keys for an open password question are not typed to the device.
    const size_t taken = passwordPrompt_.Feed(buffer, static_cast<size_t>(n));
    if (!typer.Type(buffer + taken, static_cast<size_t>(n) - taken)) {
      exitCode_ = 0;
      return false;
    }
    return true;
  }

  // Only the requests already queued: under a flood each serial request
  // queues the next, and input and signals must get their turn.
  void HandlePendingRequests() {
    for (size_t pending = app_.requests().Size(); pending > 0; --pending) {
      auto request = app_.requests().TryTake();
      if (!request) break;
      if (manager_.HandleRequest(*request) || entry_.HandleRequest(*request)) {
        if (request->message == UM_CONNECT) AfterConnect();
      } else if (request->message == UM_CONNECTION_SETUP) {
        // No dialog here: the message has been shown; the session ends.
        exitCode_ = 1;
      }
      if (wasConnected_ && manager_.state().disconnected && exitCode_ < 0) {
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
    if (options_.send && !sent_) {
      sent_ = true;
      if (!entry_.SendCommandString(*options_.send))
        std::fprintf(stderr, "lintrova-cli: nothing was sent (empty command or no connection)\n");
    }
  }

  // What the ports still hold is read before the connection closes, so an
  // interrupted run keeps every byte that had arrived.
  void Finish() {
    HandlePendingRequests();
    manager_.DrainSerialPorts();
    link_.DrainSockets();
    manager_.TearDown();
    flush_();
  }

  CLintrovaApp& app_;
  const SessionOptions& options_;
  const std::function<void()>& flush_;
  ConnectionManager manager_;
  CommandEntry entry_;
  ConsolePasswordPrompt passwordPrompt_{stderr};
  WakingTrafficSink readerTraffic_;  // what the socket readers deliver
  TelnetLink link_;
  std::optional<Clock::time_point> deadline_;
  bool wasConnected_ = false;
  bool sent_ = false;
  int exitCode_ = -1;
};

}  // namespace

bool TakeSessionOption(int argc, char** argv, int& i, SessionOptions& options, std::string& error) {
  const std::string arg = argv[i];
  if (arg != "--send" && arg != "--for") return false;
  if (i + 1 >= argc) {
    error = arg + " needs a value";
    return true;
  }
  const std::string value = argv[++i];
  if (arg == "--send") {
    options.send = value;
    return true;
  }
  char* end = nullptr;
  const double seconds = std::strtod(value.c_str(), &end);
  if (end == value.c_str() || *end != '\0' || !(seconds >= 0) || seconds > 1e7)
    error = "--for needs a number of seconds, not '" + value + "'";
  else
    options.seconds = seconds;
  return true;
}

bool CommandLinePortRefused(const CLintrovaApp& app, const std::string& commandLine) {
  const CommandLineOptions asked = ParseCommandLine(commandLine).options;
  if (!asked.rs232 || app.commandLine.rs232) return false;
  std::fprintf(stderr, "lintrova-cli: %s is in use by another program\n",
               asked.raruraRs232 ? (asked.comPort + " or " + asked.comPort2).c_str() : asked.comPort.c_str());
  return true;
}

int RunSession(CLintrovaApp& app, const SessionOptions& options, CLintrovaDoc& doc, WindowStatus& status,
               const std::function<void()>& flush) {
  return Session(app, options, doc, status, flush).Run();
}

}  // namespace lintrova
