// Loopback peers for the telnet tests: a listener that never accepts (its
// backlog is filled, so new connects get no answer), a port that refuses,
// and a scripted peer that accepts one connection and lets the test play the
// interface byte by byte.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace lintrova::testing {

inline int BoundListener(int backlog, int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(fd, backlog);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
  port = ntohs(a.sin_port);
  return fd;
}

// True when a non-blocking connect to `port` completes within `limit`.
inline bool ConnectsWithin(int port, std::chrono::milliseconds limit, std::vector<int>& keep) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  keep.push_back(fd);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return true;
  pollfd p{fd, POLLOUT, 0};
  if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return false;
  int error = 0;
  socklen_t size = sizeof error;
  ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
  return error == 0;
}

// A listener that never accepts and whose queue is full: the kernel drops
// further SYNs, so a connect gets no answer at all.
class SilentListener {
 public:
  SilentListener() {
    fd_ = BoundListener(0, port_);
    for (int i = 0; i < 16 && ConnectsWithin(port_, std::chrono::milliseconds(200), fillers_); ++i) {
    }
  }
  ~SilentListener() {
    for (int fd : fillers_) ::close(fd);
    ::close(fd_);
  }
  int Port() const { return port_; }

 private:
  int fd_ = -1, port_ = 0;
  std::vector<int> fillers_;
};

// A port with nothing listening: connects are refused.
inline int RefusingPort() {
  int port = 0;
  const int fd = BoundListener(1, port);
  ::close(fd);
  return port;
}

// Accepts one connection; the test sends and reads on it.
class ScriptedPeer {
 public:
  ScriptedPeer() { listener_ = BoundListener(4, port_); }
  // A peer with a small receive buffer, so that what it has not read yet
  // stays queued at the sender (a device that reads slowly or not at all).
  explicit ScriptedPeer(int receiveBuffer) : ScriptedPeer() {
    ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  }
  ~ScriptedPeer() {
    if (client_ >= 0) ::close(client_);
    if (listener_ >= 0) ::close(listener_);
  }
  int Port() const { return port_; }
  bool Accept(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return false;
    client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return client_ >= 0;
  }
  void Send(const std::string& bytes) { ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  // Stops listening, then drops the connection with a reset: the client's
  // reconnect is refused.
  void ResetAndGo() {
    ::close(listener_);
    listener_ = -1;
    const linger reset{1, 0};
    ::setsockopt(client_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(client_);
    client_ = -1;
  }
  // Drops the connection with a reset and keeps listening: the client's
  // reconnect is taken (Accept it again).
  void Reset() {
    const linger reset{1, 0};
    ::setsockopt(client_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(client_);
    client_ = -1;
  }
  // Reads until `count` bytes came or the wait ended.
  std::string Read(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string got;
    while (got.size() < count) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{client_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[256];
      const ssize_t n = ::recv(client_, buffer, std::min(sizeof buffer, count - got.size()), 0);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }

  // Reads `chunk` bytes at a time with a pause between reads until the
  // client closes (or the wait ends); everything read.
  std::string ReadSlowlyUntilClosed(size_t chunk, std::chrono::milliseconds pause,
                                    std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string got;
    std::vector<char> buffer(chunk);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{client_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const ssize_t n = ::recv(client_, buffer.data(), buffer.size(), 0);
      if (n <= 0) break;
      got.append(buffer.data(), static_cast<size_t>(n));
      ::poll(nullptr, 0, static_cast<int>(pause.count()));
    }
    return got;
  }

 private:
  int listener_ = -1, client_ = -1, port_ = 0;
};

}  // namespace lintrova::testing
