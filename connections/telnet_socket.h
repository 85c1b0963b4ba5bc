// Making one telnet socket: create, set it up, connect with a bounded wait.
//
// The socket is created non-blocking so that the connect can be waited for
// with a limit (1 second) instead of the system's long SYN retries, and made
// blocking again once it is connected; the reader then waits with poll() and
// sends are bounded by a 3-second send time-out. Linger is on with 0 seconds,
// so closing it resets the connection at once. The wait also watches a stop
// descriptor, so a teardown ends a reconnect that a reader thread is making.
#pragma once

#include <chrono>
#include <string>

namespace lintrova {

inline constexpr std::chrono::milliseconds kConnectWait{1000};
inline constexpr int kSocketTimeoutMs = 3000;

enum class SocketOutcome {
  Connected,
  CreateFailed,       // no socket: the attempt ends without a message
  NonBlockingFailed,  // the attempt ends without a message
  LingerFailed,       // "Could not establish connection."
  ConnectFailed,      // refused, unanswered within the wait, or not resolved
  Stopped,            // the stop descriptor fired during the wait
};

struct MadeSocket {
  int fd = -1;  // valid only with Connected; the caller owns it
  SocketOutcome outcome = SocketOutcome::CreateFailed;
  // Why it failed, in the system's words ("Connection refused"); empty when
  // connected.
  std::string reason;
  int error = 0;  // the failing call's errno; 0 when connected or for a name that does not resolve
};

// `address` is a dotted IPv4 address or a host name (resolved within the
// same wait). `stopFd` may be -1.
MadeSocket MakeTelnetSocket(const std::string& address, int port, int stopFd,
                            std::chrono::milliseconds wait = kConnectWait);

// Sends all of `length` bytes on a blocking socket; false when the peer is
// gone or the send time-out passed, with errno saying which.
bool SendAll(int fd, const char* data, size_t length);

}  // namespace lintrova
