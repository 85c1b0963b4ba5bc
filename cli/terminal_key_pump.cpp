/*
 * Reads terminal input on a thread of its own and copies it, in order, into a non-blocking pipe
 * that the session loop reads. When a chunk holds the quit byte, pending serial waits are
 * cancelled before that chunk is forwarded. The destructor writes an eventfd that both polls
 * watch, so the thread stops and can be joined. The end of input closes the pipe's write end,
 * which the loop reads as end of file.
 */
#include "cli/terminal_key_pump.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "connections/serial_timing.h"

namespace lintrova {

TerminalKeyPump::TerminalKeyPump(int inputFd, char quitKey) : input_(inputFd), quitKey_(quitKey) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  read_ = fds[0];
  write_ = fds[1];
  stop_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  ArmSerialWaitCancel();
  // Without the eventfd no thread is started, and Ok() reports false.
  if (stop_ >= 0) thread_ = std::thread([this] { Run(); });
}

TerminalKeyPump::~TerminalKeyPump() {
  if (thread_.joinable()) {
    const uint64_t one = 1;
    (void)!::write(stop_, &one, sizeof one);
    thread_.join();
  }
  for (const int fd : {read_, write_, stop_})
    if (fd >= 0) ::close(fd);
}

void TerminalKeyPump::Run() {
  char buffer[4096];
  for (;;) {
    pollfd p[2] = {{input_, POLLIN, 0}, {stop_, POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Stop is checked before input, so pending keys never delay shutdown.
    if (p[1].revents & POLLIN) return;
    if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    const ssize_t n = ::read(input_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;  // the end of input
    // Cancelling before forwarding frees a loop stuck in a serial wait even when the full pipe
    // would block Forward.
    if (std::memchr(buffer, quitKey_, static_cast<size_t>(n)) != nullptr) CancelSerialWaits();
    if (!Forward(buffer, static_cast<size_t>(n))) return;
  }
  // The end of input reaches the loop as the end of the pipe.
  ::close(write_);
  write_ = -1;
}

// False when the session is ending.
bool TerminalKeyPump::Forward(const char* data, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(write_, data + done, length - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    pollfd p[2] = {{write_, POLLOUT, 0}, {stop_, POLLIN, 0}};
    // A full pipe waits here for room or for stop. Returning false skips closing write_, which the
    // destructor then closes.
    if (::poll(p, 2, -1) > 0 && (p[1].revents & POLLIN)) return false;
  }
  return true;
}

}  // namespace lintrova
