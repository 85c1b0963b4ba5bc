// Host-name resolution for the telnet connect: the first IPv4 address of a
// name, else (an extension of ours) its first IPv6 address, with a time
// limit. getaddrinfo() has no time-out of its own and can
// wait for many seconds on an unreachable name server, which would freeze the
// window thread (or a reconnecting reader), so the look-up runs on a helper
// thread and the caller stops waiting at the limit; a late answer is dropped.
//
// Names under the reserved domain "invalid" never resolve and are answered at
// once without asking a name server.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <optional>
#include <string>

namespace lintrova {

// A peer's address without its port: IPv4 or IPv6.
struct HostAddress {
  int family = AF_INET;
  in_addr v4{};
  in6_addr v6{};
};

// The first IPv4 address of `name`, else its first IPv6 address; nullopt
// when it does not resolve within `limit`.
std::optional<HostAddress> ResolveHostName(const std::string& name, std::chrono::milliseconds limit);

// True for "invalid" and every name under it ("device.invalid").
bool IsReservedInvalidName(const std::string& name);

}  // namespace lintrova
