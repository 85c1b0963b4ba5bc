// lintrova-cli running beside a test, with pipes for its standard streams
// (or a pseudo-terminal as its keyboard), and bounded waits for its output.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pseudo_terminal.h"

namespace lintrova::testing {

// lintrova-cli running beside the test, with pipes for its standard streams.
class RunningCli {
 public:
  // With `keyboard`, standard input is that terminal's slave and Type()
  // writes to its master, as keys would.
  RunningCli(const std::vector<std::string>& args, const std::filesystem::path& profile,
             PseudoTerminal* keyboard = nullptr) {
    int in[2], out[2], err[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe");
    if (keyboard) {
      ::close(in[0]);
      in[0] = ::open(keyboard->SlavePath().c_str(), O_RDWR | O_NOCTTY);
      ::close(in[1]);
      in[1] = ::dup(keyboard->Master());
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
      ::setenv("LINTROVA_PROFILE", profile.c_str(), 1);
      // The session journal goes beside the profile, never into the user's cache.
      ::setenv("XDG_CACHE_HOME", (profile.parent_path() / "cache").c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(LINTROVA_CLI)};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(LINTROVA_CLI, argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    stdin_ = in[1];
    stdout_ = out[0];
    stderr_ = err[0];
    ::fcntl(stdout_, F_SETFL, O_NONBLOCK);
    ::fcntl(stderr_, F_SETFL, O_NONBLOCK);
  }
  ~RunningCli() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {stdin_, stdout_, stderr_})
      if (fd >= 0) ::close(fd);
  }

  void Type(const std::string& text) { (void)!::write(stdin_, text.data(), text.size()); }
  void CloseInput() {
    ::close(stdin_);
    stdin_ = -1;
  }
  // As a reader such as "head" does when it has seen enough.
  void CloseOutput() {
    ::close(stdout_);
    stdout_ = -1;
  }
  // Waits (bounded) until standard output holds `text`.
  bool OutputShows(const std::string& text) {
    return WaitFor([&] {
      char buffer[4096];
      ssize_t n;
      while ((n = ::read(stdout_, buffer, sizeof buffer)) > 0) out_.append(buffer, static_cast<size_t>(n));
      return out_.find(text) != std::string::npos;
    });
  }
  // Waits (bounded) until standard error holds `text`.
  bool ErrorShows(const std::string& text) {
    return WaitFor([&] {
      char buffer[4096];
      ssize_t n;
      while ((n = ::read(stderr_, buffer, sizeof buffer)) > 0) err_.append(buffer, static_cast<size_t>(n));
      return err_.find(text) != std::string::npos;
    });
  }
  void Signal(int sig) { ::kill(pid_, sig); }
  // True once the program has a handler for `sig` (from /proc), so a test
  // knows that a signal it sends is caught rather than fatal.
  bool Catches(int sig) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
    return false;
  }
  // Reads what standard output holds now.
  void ReadOutput() {
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(stdout_, buffer, sizeof buffer)) > 0) out_.append(buffer, static_cast<size_t>(n));
  }
  // Reads what standard error holds now.
  void ReadErrors() {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(stderr_, buffer, sizeof buffer)) > 0) err_.append(buffer, static_cast<size_t>(n));
  }
  // Waits for the end; returns the exit code and keeps the rest of the output
  // (read first, so a full pipe never holds the program up).
  int Wait() {
    ::fcntl(stdout_, F_SETFL, 0);
    ::fcntl(stderr_, F_SETFL, 0);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(stdout_, buffer, sizeof buffer)) > 0) out_.append(buffer, static_cast<size_t>(n));
    while ((n = ::read(stderr_, buffer, sizeof buffer)) > 0) err_.append(buffer, static_cast<size_t>(n));
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // As Wait(), but kills the program after `limit` (the code is then 128+9).
  int WaitAtMost(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      ReadOutput();
      char buffer[4096];
      ssize_t n;
      while ((n = ::read(stderr_, buffer, sizeof buffer)) > 0) err_.append(buffer, static_cast<size_t>(n));
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));  // polling a child's exit
    }
    pid_ = -1;
    ::fcntl(stdout_, F_SETFL, 0);
    ::fcntl(stderr_, F_SETFL, 0);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(stdout_, buffer, sizeof buffer)) > 0) out_.append(buffer, static_cast<size_t>(n));
    while ((n = ::read(stderr_, buffer, sizeof buffer)) > 0) err_.append(buffer, static_cast<size_t>(n));
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  const std::string& Out() const { return out_; }
  const std::string& Err() const { return err_; }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1, stdout_ = -1, stderr_ = -1;
  std::string out_, err_;
};

}  // namespace lintrova::testing
