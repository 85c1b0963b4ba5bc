// The real ovalis-sim, started for one test: it runs with the test's
// options, reports where it listens, and ends with SIGTERM when the test
// ends. Every wait is bounded, so a broken simulator fails the test instead
// of hanging it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace lintrova::testing {

inline constexpr std::chrono::milliseconds kWaitLimit{5000};

class SimProcess {
 public:
  explicit SimProcess(const std::vector<std::string>& args) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      if (!std::freopen((dir_ / "stderr").c_str(), "w", stderr)) ::_exit(127);
      ::close(out[0]);
      ::close(out[1]);
      std::vector<char*> argv{const_cast<char*>(OVALIS_SIM)};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(OVALIS_SIM, argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    stdout_ = out[0];
    ReadAnnouncements();
  }

  ~SimProcess() {
    Stop();
    if (stdout_ >= 0) ::close(stdout_);
  }
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  bool Ready() const { return ready_; }
  // "telnet", "rarura port 1" .. "rarura port 6", or 0 when not announced.
  int Port(const std::string& what) const {
    const auto it = ports_.find(what);
    return it == ports_.end() ? 0 : it->second;
  }
  const std::string& PtyPath() const { return ptyPath_; }
  const std::string& Announced() const { return announced_; }
  pid_t Pid() const { return pid_; }

  // SIGTERM, then the exit code (or -1 when it did not end in time).
  int Stop() {
    if (pid_ <= 0) return exitCode_;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        return exitCode_ = -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));  // polling a child's exit
    }
    pid_ = 0;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return exitCode_;
  }

  // Everything the simulator wrote, both streams (after Stop for the whole).
  std::string AllOutput() const { return announced_ + ReadFile(dir_ / "stderr"); }

 private:
  void ReadAnnouncements() {
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    std::string pending;
    while (!ready_) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{stdout_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return;
      char buffer[512];
      const ssize_t got = ::read(stdout_, buffer, sizeof buffer);
      if (got <= 0) return;
      pending.append(buffer, static_cast<std::size_t>(got));
      for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        Take(pending.substr(0, end));
        pending.erase(0, end + 1);
      }
    }
  }

  void Take(const std::string& line) {
    announced_ += line + "\n";
    if (line == "ready") ready_ = true;
    if (line.starts_with("pty device ")) ptyPath_ = line.substr(11);
    const auto at = line.find(" listening on ");
    if (at != std::string::npos) ports_[line.substr(0, at)] = std::stoi(line.substr(line.rfind(':') + 1));
  }

  TempDir dir_;
  pid_t pid_ = -1;
  int stdout_ = -1;
  bool ready_ = false;
  int exitCode_ = -1;
  std::map<std::string, int> ports_;
  std::string ptyPath_;
  std::string announced_;
};

}  // namespace lintrova::testing
