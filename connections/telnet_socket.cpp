/*
 * Makes a connected TCP socket to an interface and writes whole buffers to it. MakeTelnetSocket
 * resolves the address first, because its family chooses the socket's. It then connects without
 * blocking, so that the one deadline bounds the wait and a readable stopFd can cancel it. Finally
 * it switches back to blocking mode, where the send and receive time-outs of SetTimeouts limit
 * every later call. SendAll then writes on the fd it returned.
 */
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
  // Splits the millisecond limit into seconds and microseconds: 1500 ms would give {1, 500000}.
  const timeval limit{kSocketTimeoutMs / 1000, (kSocketTimeoutMs % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

// A dotted or an IPv6 address as it stands; anything else as a host name.
// Every name is resolved, also one that starts with a digit
// ("1st-floor-rack").
std::optional<HostAddress> AddressOf(const std::string& address, std::chrono::milliseconds limit) {
  // A literal address that inet_pton still rejects fails here; it is not passed on to the name
  // resolver.
  if (const auto dotted = NormalizeIpAddress(address)) {
    HostAddress a;
    if (::inet_pton(AF_INET, dotted->c_str(), &a.v4) == 1) return a;
    return std::nullopt;
  }
  if (const auto v6 = NormalizeIpv6Address(address)) {
    HostAddress a;
    a.family = AF_INET6;
    if (::inet_pton(AF_INET6, v6->c_str(), &a.v6) == 1) return a;
    return std::nullopt;
  }
  return ResolveHostName(address, limit);
}

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Clamped at 0 because a negative poll time-out would wait without limit once the deadline has
  // passed.
  return left < 0 ? 0 : static_cast<int>(left);
}

// Waits for the connect to finish; the socket counts as connected only when
// it is writable and carries no pending error (a refused connect is writable
// too).
// `error` says why it failed.
SocketOutcome WaitForConnect(int fd, int stopFd, Clock::time_point deadline, int& error) {
  for (;;) {
    pollfd p[2] = {{fd, POLLOUT, 0}, {stopFd, POLLIN, 0}};
    // With no stop descriptor (negative), only the socket is polled.
    const int r = ::poll(p, stopFd >= 0 ? 2 : 1, MillisecondsLeft(deadline));
    // An interrupted poll is retried with the time left until the same deadline.
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      error = r == 0 ? ETIMEDOUT : errno;
      return SocketOutcome::ConnectFailed;
    }
    // A stop request wins even when the connect finished in the same poll.
    if (stopFd >= 0 && (p[1].revents & POLLIN)) return SocketOutcome::Stopped;
    socklen_t size = sizeof error;
    // Writability alone does not mean success; SO_ERROR holds the connect's own result.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    return error != 0 ? SocketOutcome::ConnectFailed : SocketOutcome::Connected;
  }
}

}  // namespace

MadeSocket MakeTelnetSocket(const std::string& address, int port, int stopFd, std::chrono::milliseconds wait) {
  // The deadline starts before name resolution, so resolution time comes out of the connect's
  // share of `wait`.
  const auto deadline = Clock::now() + wait;
  MadeSocket made;
  // The address first: its family chooses the socket's.
  const auto ip = AddressOf(address, wait);
  if (!ip) {
    made.outcome = SocketOutcome::ConnectFailed;
    made.reason = "the name does not resolve to an address";
    return made;
  }
  const int fd = ::socket(ip->family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    made.error = errno;
    made.reason = std::strerror(made.error);
    return made;
  }
  // The default argument reads errno at the call, so it holds the error of the call that just
  // failed.
  auto fail = [&](SocketOutcome outcome, int error = errno) {
    made.error = error;
    made.reason = std::strerror(error);
    ::close(fd);
    made.outcome = outcome;
    return made;
  };
  if (!SetBlocking(fd, false)) return fail(SocketOutcome::NonBlockingFailed);
  // A zero linger time makes close discard unsent data and reset the connection.
  const linger reset{1, 0};
  if (::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset) != 0) return fail(SocketOutcome::LingerFailed);
  SetTimeouts(fd);

  // Checked after the socket exists, so fail closes it; htons needs a value in 1..65535.
  if (port <= 0 || port > 65535) return fail(SocketOutcome::ConnectFailed, EINVAL);
  sockaddr_storage peer{};
  socklen_t peerSize = 0;
  if (ip->family == AF_INET6) {
    auto& p6 = reinterpret_cast<sockaddr_in6&>(peer);
    p6.sin6_family = AF_INET6;
    p6.sin6_port = htons(static_cast<uint16_t>(port));
    p6.sin6_addr = ip->v6;
    peerSize = sizeof p6;
  } else {
    auto& p4 = reinterpret_cast<sockaddr_in&>(peer);
    p4.sin_family = AF_INET;
    p4.sin_port = htons(static_cast<uint16_t>(port));
    p4.sin_addr = ip->v4;
    peerSize = sizeof p4;
  }
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), peerSize) != 0) {
    // A non-blocking connect normally reports EINPROGRESS; an immediate success skips the wait.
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

// Loops over partial sends; MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a
// signal. On false, errno says why.
bool SendAll(int fd, const char* data, size_t length) {
  if (fd < 0) {
    errno = ENOTCONN;
    return false;
  }
  while (length > 0) {
    const ssize_t sent = ::send(fd, data, length, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    // A send of zero bytes counts as a broken pipe, so the loop cannot spin.
    if (sent == 0) errno = EPIPE;
    if (sent <= 0) return false;
    data += sent;
    length -= static_cast<size_t>(sent);
  }
  return true;
}

}  // namespace lintrova
