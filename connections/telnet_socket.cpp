#include "connections/telnet_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "settings/host_address.h"
#include "connections/host_resolver.h"

namespace lintrova {
namespace {

using Clock = std::chrono::steady_clock;

bool SetBlocking(int fd, bool blocking) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  return ::fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

void SetTimeouts(int fd) {
  const timeval limit{kSocketTimeoutMs / 1000, (kSocketTimeoutMs % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

// A dotted address as it stands; anything else as a host name. Every name is
// resolved, also one that starts with a digit ("1st-floor-rack").
std::optional<in_addr> AddressOf(const std::string& address, std::chrono::milliseconds limit) {
  if (const auto dotted = NormalizeIpAddress(address)) {
    in_addr a{};
    if (::inet_pton(AF_INET, dotted->c_str(), &a) == 1) return a;
    return std::nullopt;
  }
  return ResolveHostName(address, limit);
}

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// Waits for the connect to finish; the socket counts as connected only when
// it is writable and carries no pending error (a refused connect is writable
// too).
// `error` says why it failed.
SocketOutcome WaitForConnect(int fd, int stopFd, Clock::time_point deadline, int& error) {
  for (;;) {
    pollfd p[2] = {{fd, POLLOUT, 0}, {stopFd, POLLIN, 0}};
    const int r = ::poll(p, stopFd >= 0 ? 2 : 1, MillisecondsLeft(deadline));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      error = r == 0 ? ETIMEDOUT : errno;
      return SocketOutcome::ConnectFailed;
    }
    if (stopFd >= 0 && (p[1].revents & POLLIN)) return SocketOutcome::Stopped;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    return error != 0 ? SocketOutcome::ConnectFailed : SocketOutcome::Connected;
  }
}

}  // namespace

MadeSocket MakeTelnetSocket(const std::string& address, int port, int stopFd, std::chrono::milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  MadeSocket made;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    made.reason = std::strerror(errno);
    return made;
  }
  auto fail = [&](SocketOutcome outcome, int error = errno) {
    made.reason = std::strerror(error);
    ::close(fd);
    made.outcome = outcome;
    return made;
  };
  if (!SetBlocking(fd, false)) return fail(SocketOutcome::NonBlockingFailed);
  const linger reset{1, 0};
  if (::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset) != 0) return fail(SocketOutcome::LingerFailed);
  SetTimeouts(fd);

  const auto ip = AddressOf(address, wait);
  if (!ip) {
    fail(SocketOutcome::ConnectFailed);
    made.reason = "the name does not resolve to an address";
    return made;
  }
  if (port <= 0 || port > 65535) return fail(SocketOutcome::ConnectFailed, EINVAL);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<uint16_t>(port));
  peer.sin_addr = *ip;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
    if (errno != EINPROGRESS && errno != EWOULDBLOCK) return fail(SocketOutcome::ConnectFailed);
    int error = 0;
    if (const SocketOutcome waited = WaitForConnect(fd, stopFd, deadline, error); waited != SocketOutcome::Connected)
      return fail(waited, error);
  }
  if (!SetBlocking(fd, true)) return fail(SocketOutcome::NonBlockingFailed);
  made.fd = fd;
  made.outcome = SocketOutcome::Connected;
  return made;
}

bool SendAll(int fd, const char* data, size_t length) {
  if (fd < 0) return false;
  while (length > 0) {
    const ssize_t sent = ::send(fd, data, length, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    length -= static_cast<size_t>(sent);
  }
  return true;
}

}  // namespace lintrova
