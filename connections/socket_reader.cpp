/*
 * Runs one socket's receive loop on its own thread and lets the owner send on, query and tear down
 * the same socket. Start hands over the descriptor and launches Run. Run waits in WaitForData for
 * data, an eventfd wake, the drain deadline or the first-data hint, then passes each chunk to the
 * events object. Stop and DrainAndStop wake the thread through the eventfd and join it before the
 * socket is shut down and closed. The mutex guards fd_ for the owner's calls, while the reader
 * thread may swap it after a reset.
 */
#include "connections/socket_reader.h"

#include <linux/sockios.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "connections/telnet_socket.h"

namespace lintrova {

namespace {
using Clock = std::chrono::steady_clock;
}

SocketReader::SocketReader(int slot, std::atomic<bool>& running, SocketReaderEvents& events)
    : slot_(slot), running_(running), events_(events), stopEvent_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

SocketReader::~SocketReader() {
  Stop();
  if (stopEvent_ >= 0) ::close(stopEvent_);
}

void SocketReader::Start(int fd) {
  // A reader still running on an earlier socket is stopped, and that socket closed, before the new
  // one is taken.
  Stop();
  {
    std::lock_guard lock(mutex_);
    fd_ = fd;
  }
  // Drops a wake left by the last stop, so the new thread does not see it at once.
  ClearEvent();
  stopRequested_ = false;
  drainQuietMs_ = 0;
  // A zero hint interval means no hint; otherwise OnNoAnswerYet fires once if nothing arrives by
  // hintAt_.
  hintDue_ = firstDataHint_.count() > 0;
  hintAt_ = Clock::now() + firstDataHint_;
  running_ = true;
  thread_ = std::thread([this] { Run(); });
}

void SocketReader::Stop(bool orderly) {
  if (thread_.joinable()) {
    // Set before the wake, so the woken thread returns Stop instead of treating the wake as a
    // drain request.
    stopRequested_ = true;
    const uint64_t one = 1;
    (void)!::write(stopEvent_, &one, sizeof one);
    thread_.join();
  }
  std::lock_guard lock(mutex_);
  if (fd_ >= 0) {
    if (orderly) {
      // Linger off: close() returns at once and the kernel still sends what
      // is queued, then the FIN.
      const linger off{0, 0};
      ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &off, sizeof off);
      ::shutdown(fd_, SHUT_WR);
    } else {
      ::shutdown(fd_, SHUT_RDWR);
    }
    ::close(fd_);
  }
  fd_ = -1;
}

size_t SocketReader::Unsent() const {
  std::lock_guard lock(mutex_);
  int queued = 0;
  // SIOCOUTQ gives the bytes still queued for sending; a closed socket or a failed query reads as
  // 0.
  if (fd_ < 0 || ::ioctl(fd_, SIOCOUTQ, &queued) != 0 || queued < 0) return 0;
  return static_cast<size_t>(queued);
}

void SocketReader::DrainAndStop(std::chrono::milliseconds quiet, std::chrono::milliseconds limit, bool orderly) {
  if (thread_.joinable()) {
    // The deadline is written before the quiet time, which WaitForData reads first. A quiet of 0
    // becomes 1 ms, because 0 would mean no drain at all.
    drainDeadline_ = Clock::now() + limit;
    drainQuietMs_ = static_cast<int>(quiet.count() > 0 ? quiet.count() : 1);
    const uint64_t one = 1;
    (void)!::write(stopEvent_, &one, sizeof one);
    thread_.join();
  }
  Stop(orderly);
}

bool SocketReader::Send(const char* data, size_t length) {
  std::lock_guard lock(mutex_);
  return SendAll(fd_, data, length);
}

bool SocketReader::Valid() const {
  std::lock_guard lock(mutex_);
  return fd_ >= 0;
}

bool SocketReader::Writable() const {
  std::lock_guard lock(mutex_);
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLOUT, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT);
}

void SocketReader::ClearEvent() {
  uint64_t value;
  while (::read(stopEvent_, &value, sizeof value) > 0) {
  }
}

// Only the reader's thread changes fd_, so it reads it without the lock.
SocketReader::Wake SocketReader::WaitForData() {
  for (;;) {
    const int quiet = drainQuietMs_.load();
    int timeout = -1;
    if (quiet > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(drainDeadline_ - Clock::now());
      if (left.count() <= 0) return Wake::Quiet;
      // Example: a quiet of 200 ms with 50 ms left to the deadline polls for 50 ms; that time-out
      // then ends the drain as Quiet.
      timeout = std::min<int>(quiet, static_cast<int>(left.count()));
    } else if (hintDue_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(hintAt_ - Clock::now());
      if (left.count() <= 0) {
        hintDue_ = false;
        events_.OnNoAnswerYet(slot_);
        continue;
      }
      // One ms more than the time left, because the cast truncates; this way the next turn finds
      // the hint due instead of slightly early.
      timeout = static_cast<int>(left.count()) + 1;
    }
    pollfd p[2] = {{fd_, POLLIN, 0}, {stopEvent_, POLLIN, 0}};
    const int r = ::poll(p, 2, timeout);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return Wake::Failed;
    if (r == 0) {
      if (quiet > 0) return Wake::Quiet;
      continue;  // the hint's time has come
    }
    // A stop outranks any data that arrived with it.
    if (stopRequested_) return Wake::Stop;
    if (p[1].revents & POLLIN) {
      ClearEvent();  // a drain request: the next wait counts the quiet time
      if (!(p[0].revents)) continue;
    }
    if (p[0].revents) return Wake::Data;
  }
}

// After a full chunk the next receive is tried at once: under a flood the
// socket is rarely empty, and skipping the wait halves the system calls. The
// stop request is checked between reads, so a teardown still ends it.
void SocketReader::Run() {
  // One byte more than a chunk, for the terminating NUL that OnChunk receives.
  char buffer[kChunkSize + 1];
  bool waitFirst = true;
  while (running_) {
    if (waitFirst) {
      const Wake wake = WaitForData();
      if (wake == Wake::Stop || wake == Wake::Quiet) break;
      if (wake == Wake::Failed) {
        running_ = false;
        events_.OnDropped(slot_, errno);
        break;
      }
    } else if (stopRequested_ && drainQuietMs_ == 0) {
      break;
    }
    if (!running_) break;
    const ssize_t got = ::recv(fd_, buffer, kChunkSize, MSG_DONTWAIT);
    if (got > 0) {
      hintDue_ = false;
      buffer[got] = '\0';
      events_.OnChunk(slot_, buffer, static_cast<size_t>(got));
      waitFirst = static_cast<size_t>(got) < kChunkSize;
      continue;
    }
    // A result of 0 (peer closed) or an error makes the next turn wait first; EAGAIN, EWOULDBLOCK
    // and EINTR simply retry.
    waitFirst = true;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
    if (!Failed(got, got < 0 ? errno : 0)) break;
  }
  running_ = false;
}

bool SocketReader::Failed(ssize_t got, int error) {
  // During a drain or a stop, any failure just ends the loop without reporting a drop.
  if (drainQuietMs_ > 0 || stopRequested_) return false;  // closing anyway
  if (got < 0 && error == ECONNRESET) {
    // On a reset the events object may hand back a new descriptor, which replaces the old one
    // under the lock; -1 leaves fd_ at -1 and ends the reader.
    const int fd = events_.OnReset(slot_, stopEvent_);
    ReplaceSocket(fd);
    if (fd >= 0) return true;
    running_ = false;
    return false;
  }
  running_ = false;
  events_.OnDropped(slot_, error);
  return false;
}

void SocketReader::ReplaceSocket(int fd) {
  std::lock_guard lock(mutex_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

ssize_t SocketReader::ReceiveReply(char* buffer, size_t max, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Returns -1 on time-out or failure, -2 on a stop, 0 when the peer closed, and otherwise the
    // number of bytes taken.
    if (left <= 0) return -1;
    pollfd p[2] = {{fd_, POLLIN, 0}, {stopEvent_, POLLIN, 0}};
    const int r = ::poll(p, 2, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return -1;
    if (stopRequested_) return -2;
    // The eventfd alone fired without a stop: it is cleared and the wait goes on.
    if (!p[0].revents) {
      ClearEvent();
      continue;
    }
    // Look first, then take the reply up to its line end only: what the
    // device sends right behind it is ordinary traffic for the next read.
    const ssize_t seen = ::recv(fd_, buffer, max, MSG_DONTWAIT | MSG_PEEK);
    if (seen < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (seen <= 0) return seen;
    size_t take = static_cast<size_t>(seen);
    // Example: peeking "OK\r\nDATA" takes 4 bytes, "OK\r\n", and leaves "DATA" queued; with no
    // newline, everything seen is taken.
    if (const auto* end = static_cast<const char*>(std::memchr(buffer, '\n', take)))
      take = static_cast<size_t>(end - buffer) + 1;
    return ::recv(fd_, buffer, take, MSG_DONTWAIT);
  }
}

}  // namespace lintrova
