/*
 * Opens a nonblocking TCP listening socket on one address and hands every accepted connection to
 * the owner's callback. Open creates, binds and listens, reads back the port actually bound, and
 * only then registers the socket with the event loop; each readiness report runs AcceptAll, which
 * drains the backlog. Close unregisters the watch before closing the descriptor, and the
 * destructor calls it, so the loop keeps no handler pointing at a destroyed listener.
 */
#include "sim/listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lintrova::sim {

Listener::Listener(EventLoop& loop, std::string address, AcceptHandler onAccept)
    : loop_(loop), address_(std::move(address)), onAccept_(std::move(onAccept)) {}

Listener::~Listener() { Close(); }

std::string Listener::Open(int port) {
  // Opening a listener that is already open does nothing and reports success.
  if (fd_ >= 0) return {};
  // Any colon marks an IPv6 literal; the error text then brackets it, as in "[::1]:2323".
  const bool v6 = address_.find(':') != std::string::npos;  // ::1
  const std::string where = (v6 ? "[" + address_ + "]" : address_) + ":" + std::to_string(port);
  const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return "cannot create a socket: " + std::string(std::strerror(errno));
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_storage addr{};
  // bind needs the length of the family's own structure, not that of sockaddr_storage.
  socklen_t length = v6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
  if (v6) {
    auto& a6 = reinterpret_cast<sockaddr_in6&>(addr);
    a6.sin6_family = AF_INET6;
    a6.sin6_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET6, address_.c_str(), &a6.sin6_addr);
  } else {
    auto& a4 = reinterpret_cast<sockaddr_in&>(addr);
    a4.sin_family = AF_INET;
    a4.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address_.c_str(), &a4.sin_addr);
  }
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), length) != 0 || ::listen(fd, 16) != 0) {
    const std::string reason = std::strerror(errno);
    ::close(fd);
    return "cannot listen on " + where + ": " + reason;
  }
  // Reset to the full storage size before getsockname, which reports the port the kernel chose
  // when port is 0.
  length = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
  port_ = ntohs(v6 ? reinterpret_cast<sockaddr_in6&>(addr).sin6_port : reinterpret_cast<sockaddr_in&>(addr).sin_port);
  fd_ = fd;
  // The handler captures this; Close removes the watch, so the handler is not run after the
  // listener is closed.
  watchId_ = loop_.Watch(fd_, POLLIN, [this](short) { AcceptAll(); });
  return {};
}

void Listener::Close() {
  if (fd_ < 0) return;
  loop_.Unwatch(watchId_);
  ::close(fd_);
  fd_ = -1;
}

void Listener::AcceptAll() {
  // Accepts until accept4 fails; fd_ is checked on each pass so a callback that closes the
  // listener ends the loop.
  while (fd_ >= 0) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const int fd = ::accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      // Out of descriptors or memory: the connection stays queued and poll()
      // would report it at once again, so rest a moment instead of spinning.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // Polling for the listener stops for 100 ms and is then restored; the watch id is copied
        // into the timer by value.
        loop_.SetEvents(watchId_, 0);
        const int watch = watchId_;
        loop_.After(std::chrono::milliseconds(100), [this, watch] { loop_.SetEvents(watch, POLLIN); });
      }
      return;  // nothing more now, or a connection that died before we took it
    }
    char text[INET6_ADDRSTRLEN] = {};
    if (peer.ss_family == AF_INET6) {
      const auto& p6 = reinterpret_cast<const sockaddr_in6&>(peer);
      ::inet_ntop(AF_INET6, &p6.sin6_addr, text, sizeof text);
      onAccept_(fd, "[" + std::string(text) + "]:" + std::to_string(ntohs(p6.sin6_port)));
    } else {
      const auto& p4 = reinterpret_cast<const sockaddr_in&>(peer);
      ::inet_ntop(AF_INET, &p4.sin_addr, text, sizeof text);
      onAccept_(fd, std::string(text) + ":" + std::to_string(ntohs(p4.sin_port)));
    }
  }
}

}  // namespace lintrova::sim
