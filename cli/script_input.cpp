/*
 * Reads all of standard input into memory while polling a self-pipe that the stop handlers write
 * to, then copies the bytes into a memory file that is duplicated onto descriptor 0.
 * ReadingSignals installs the handlers only for the reading loop and restores the previous ones
 * afterwards. The pipe wakes poll even when the signal arrives just before poll is entered.
 */
#include "cli/script_input.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace lintrova {
namespace {

std::atomic<int> wakeWrite{-1};
volatile sig_atomic_t stopSignal = 0;

void OnStop(int signal) {
  stopSignal = signal;
  const int fd = wakeWrite.load();
  // The pipe is non-blocking, so a full pipe drops the byte instead of blocking the handler;
  // stopSignal has already been set.
  if (fd >= 0) (void)!::write(fd, "s", 1);
}

// Installs the stop handlers for the reading and restores the old ones.
class ReadingSignals {
 public:
  explicit ReadingSignals(int wake) {
    wakeWrite = wake;
    stopSignal = 0;
    struct sigaction action {};
    action.sa_handler = OnStop;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &int_);
    ::sigaction(SIGTERM, &action, &term_);
    ::sigaction(SIGHUP, &action, &hup_);
  }
  ~ReadingSignals() {
    ::sigaction(SIGINT, &int_, nullptr);
    ::sigaction(SIGTERM, &term_, nullptr);
    ::sigaction(SIGHUP, &hup_, nullptr);
    wakeWrite = -1;
  }

 private:
  struct sigaction int_ {
  }, term_{}, hup_{};
};

int Fail(const std::string& reason, int code) {
  std::fprintf(stderr, "lintrova-cli: %s\n", reason.c_str());
  return code;
}

}  // namespace

std::optional<int> TakeScriptFromStandardInput(size_t limit) {
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
    return Fail(std::string("the script cannot be read from standard input: ") + std::strerror(errno), 2);
  std::string text;
  std::optional<int> result;
  {
    ReadingSignals signals(wake[1]);
    char buffer[65536];
    while (!result) {
      pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {wake[0], POLLIN, 0}};
      // EINTR from a stop signal is no error; the stopSignal check just below ends the loop.
      if (::poll(p, 2, -1) < 0 && errno != EINTR) {
        result = Fail(std::string("the script cannot be read from standard input: ") + std::strerror(errno), 2);
        break;
      }
      if (stopSignal != 0) {
        result = Fail("reading the script from standard input was interrupted", stopSignal == SIGINT ? 130 : 1);
        break;
      }
      if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n < 0) {
        result = Fail(std::string("the script cannot be read from standard input: ") + std::strerror(errno), 2);
      } else if (n == 0) {
        break;
      } else if (text.size() + static_cast<size_t>(n) > limit) {
        result = Fail("the script on standard input is larger than " + std::to_string(limit >> 20) +
                          " MB; a script has at most " + std::to_string(limit >> 20) + " MB",
                      2);
      } else {
        text.append(buffer, static_cast<size_t>(n));
      }
    }
  }
  ::close(wake[0]);
  ::close(wake[1]);
  if (result) return result;
  // The bytes read stand in for standard input from here on.
  const int memory = ::memfd_create("lintrova-script", MFD_CLOEXEC);
  size_t done = 0;
  // write may take only part of the text, so the loop goes on from done; a zero or failed write
  // leaves done short, and the check below fails.
  while (memory >= 0 && done < text.size()) {
    const ssize_t n = ::write(memory, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // lseek rewinds so the script reader starts at the first byte; after dup2, descriptor 0 refers
  // to the memory file, so memory itself can be closed.
  if (memory < 0 || done != text.size() || ::lseek(memory, 0, SEEK_SET) != 0 || ::dup2(memory, STDIN_FILENO) < 0) {
    const int error = errno;
    if (memory >= 0) ::close(memory);
    return Fail(std::string("the script from standard input cannot be kept: ") + std::strerror(error), 2);
  }
  ::close(memory);
  return std::nullopt;
}

}  // namespace lintrova
