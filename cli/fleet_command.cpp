/*
 * Runs one script on many interfaces: the hosts come from discovery or a hosts file, the script is
 * loaded and validated, an optional background LogWriter stores one log per interface, and
 * RunFleet drives the sessions while a ConsoleObserver prints each result and the progress line.
 * SIGINT is caught only for the run and sets g_stop, which RunFleet reads. Afterwards the progress
 * line is cleared, the summary goes to standard error, the logs are flushed, the report is
 * written, and the exit code is picked, with a stop overriding every other code.
 */
#include "cli/fleet_command.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <thread>

#include "cli/discover_command.h"
#include "platform/atomic_file.h"
#include "platform/console_colour.h"
#include "platform/descriptor_limit.h"
#include "platform/error_sink.h"
#include "scripting/fleet_report.h"
#include "scripting/fleet_runner.h"
#include "scripting/script_checks.h"

namespace lintrova {

namespace {

constexpr int kUsageError = 2;
constexpr int kInterrupted = 130;

// The stop flag handed to RunFleet; it is reset before each run so an earlier stop does not carry
// over.
std::atomic<bool> g_stop{false};

// The handler does nothing but set the atomic flag.
void OnSigint(int) { g_stop = true; }

// Log files are written on a thread of their own, so that a slow disk
// never holds up the sessions' loop (an answer read late could miss its
// time-out). At most kMaxQueued logs wait; then the loop waits for the disk.
class LogWriter {
 public:
  static constexpr std::size_t kMaxQueued = 64;
  // thread_ is the last member, so it starts only after folder_, the mutex, the queue and done_
  // are constructed.
  explicit LogWriter(std::string folder) : folder_(std::move(folder)), thread_([this] { Main(); }) {}
  // Joining here covers early returns; a second Finish finds the thread already joined and just
  // returns error_.
  ~LogWriter() { Finish(); }

  void Write(std::string name, std::string text) {
    std::unique_lock lock(mutex_);
    // With 64 logs queued the caller blocks until Main pops one and signals room_.
    room_.wait(lock, [&] { return queue_.size() < kMaxQueued; });
    queue_.emplace_back(std::move(name), std::move(text));
    work_.notify_one();
  }
  // Waits until every log is written; the first error, if any.
  std::string Finish() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
      work_.notify_one();
    }
    if (thread_.joinable()) thread_.join();
    return error_;
  }

 private:
  void Main() {
    for (;;) {
      std::pair<std::string, std::string> item;
      {
        std::unique_lock lock(mutex_);
        work_.wait(lock, [&] { return done_ || !queue_.empty(); });
        // Main returns only when the queue is empty, so logs queued before Finish are still
        // written.
        if (queue_.empty()) return;
        item = std::move(queue_.front());
        queue_.pop_front();
        room_.notify_one();
      }
      // The write runs outside the lock, so Write can keep queueing meanwhile.
      const auto error = WriteFileAtomically((std::filesystem::path(folder_) / item.first).string(), item.second);
      if (error && error_.empty()) error_ = error->Message();  // only this thread writes error_ until the join
    }
  }

  std::string folder_;
  std::mutex mutex_;
  std::condition_variable work_, room_;
  std::deque<std::pair<std::string, std::string>> queue_;  // guarded by mutex_
  bool done_ = false;                                      // guarded by mutex_
  std::string error_;
  std::thread thread_;
};

class ConsoleObserver final : public FleetObserver {
 public:
  ConsoleObserver(std::size_t total, std::ostream& out, std::ostream& err, LogWriter* logs)
      : total_(total),
        out_(out),
        err_(err),
        logs_(logs),
        terminal_(::isatty(STDERR_FILENO) == 1),
        colour_(ColourWanted(STDOUT_FILENO)) {}

  // Failed, Error and stopped outcomes all count as failed_ in the progress line.
  void SessionEnded(std::size_t, const FleetResult& r) override {
    ++done_;
    if (r.outcome == FleetOutcome::Passed) ++passed_;
    else ++failed_;
    // Erases the progress line on the terminal before the result line goes to standard output.
    if (terminal_) err_ << "\r\033[K" << std::flush;
    // Each word is five characters wide so the host names line up.
    std::string word = r.outcome == FleetOutcome::Passed   ? "PASS "
                       : r.outcome == FleetOutcome::Failed ? "FAIL "
                       : r.outcome == FleetOutcome::Error  ? "ERROR"
                                                           : "STOP ";
    if (colour_ && r.outcome != FleetOutcome::Passed) word = Coloured(word, ConsoleColour::Red);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f s", r.seconds);
    out_ << word << ' ' << r.host.Name();
    if (!r.host.hostname.empty()) out_ << " (" << VisibleText(r.host.hostname) << ")";
    out_ << "  " << CheckSummary(r.checks) << ", " << seconds;
    if (!r.failure.empty()) out_ << "  " << r.failure;
    out_ << std::endl;
    // The log is queued after the result line is printed; this can block while 64 logs wait.
    if (logs_) logs_->Write(FleetLogName(r.host), r.log);
    // No newline follows, so the next "\r\033[K" can overwrite the line.
    if (terminal_) err_ << FleetProgressLine(done_, total_, passed_, failed_) << std::flush;
  }

  void Clear() {
    if (terminal_) err_ << "\r\033[K" << std::flush;
  }

 private:
  std::size_t total_, done_ = 0, passed_ = 0, failed_ = 0;
  std::ostream& out_;
  std::ostream& err_;
  LogWriter* logs_;
  bool terminal_;
  bool colour_;
};

int Refuse(std::ostream& err, const std::string& what) {
  err << "lintrova-cli: " << what << "\n";
  return kUsageError;
}

}  // namespace

std::string FleetProgressLine(std::size_t done, std::size_t total, std::size_t passed, std::size_t failed) {
  return "[" + std::to_string(done) + "/" + std::to_string(total) + "] " + std::to_string(passed) + " passed, " +
         std::to_string(failed) + " failed";
}

int RunFleetCommand(const FleetCliOptions& options, const ProfileStore& profile, std::ostream& out, std::ostream& err) {
  HostsList hosts;
  if (options.discover) {
    std::string text;
    // DiscoverResultText has already given the reason on err, so this is exit code 1, not a usage
    // error.
    if (!DiscoverResultText({options.subnets, false}, profile, text, err)) return 1;
    hosts = ParseHostsText(text);
    if (!hosts.error.empty()) return Refuse(err, "the discovery result cannot be read: " + hosts.error);
    // The comma operator prints the message and then returns 1.
    if (hosts.hosts.empty()) return err << "lintrova-cli: discovery found no interface\n", 1;
  } else {
    hosts = ReadHostsFile(options.hosts);
    if (!hosts.error.empty()) return Refuse(err, hosts.error);
  }
  DiskScriptFiles files;
  ConsolePrompt prompt(err, ColourWanted(STDERR_FILENO), "lintrova-cli:");
  const FleetScriptLoad load = LoadFleetScript(options.script, files, AskThrough(prompt));
  // A script that fails to load gives the usage code, with the message shown when the load
  // produced one.
  if (!load.script) {
    if (load.message) prompt.Show(*load.message);
    return kUsageError;
  }
  std::unique_ptr<LogWriter> logs;
  if (!options.logDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.logDir, ec);
    // create_directories succeeds on an existing folder; is_directory catches a path that names a
    // file.
    if (ec || !std::filesystem::is_directory(options.logDir, ec))
      return Refuse(err, "Cannot make the log folder " + options.logDir + ": " +
                             (ec ? ec.message() : std::string("it is not a folder")));
    logs = std::make_unique<LogWriter>(options.logDir);
  }
  // One socket per session under way, and a few more.
  RaiseDescriptorLimit(static_cast<std::uint64_t>(options.parallel) + 64);
  FleetRunOptions run;
  run.parallel = options.parallel;
  // Sessions keep their log text only when a log folder will receive it.
  run.session.keepLog = logs != nullptr;
  ConsoleObserver observer(hosts.hosts.size(), out, err, logs.get());
  g_stop = false;
  struct sigaction action {
  }, previous{};
  action.sa_handler = OnSigint;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, &previous);
  const FleetRun result = RunFleet(hosts.hosts, *load.script, run, observer, &g_stop);
  ::sigaction(SIGINT, &previous, nullptr);
  // The last progress line is removed before the summary is printed.
  observer.Clear();
  int code = 0;
  if (!result.error.empty()) {
    err << "lintrova-cli: " << result.error << "\n";
    code = 1;
  }
  const FleetCounts n = CountFleet(result.results);
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f s", result.seconds);
  err << n.interfaces << (n.interfaces == 1 ? " interface: " : " interfaces: ") << n.passed << " passed, " << n.failed
      << " failed, " << n.errors << (n.errors == 1 ? " error" : " errors");
  if (n.stopped) err << ", " << n.stopped << " stopped";
  err << " (" << seconds << ")\n";
  // Any interface that did not pass, including errors and stops, gives exit code 1.
  if (n.passed != n.interfaces) code = 1;
  if (logs) {
    // Finish waits until every queued log is on disk and returns the first write error.
    if (const std::string error = logs->Finish(); !error.empty()) {
      err << "lintrova-cli: " << error << "\n";
      code = 1;
    }
  }
  if (!options.report.empty()) {
    // The report is written even after a stop, so it still holds the stopped sessions.
    if (const auto error = WriteFleetReport(options.report, options.script, result)) {
      err << "lintrova-cli: " << *error << "\n";
      code = 1;
    }
  }
  // A SIGINT during the run gives 130 whatever the other results were.
  if (g_stop) return kInterrupted;
  return code;
}

}  // namespace lintrova
