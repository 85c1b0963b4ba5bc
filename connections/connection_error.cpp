/*
 * Builds the connections' error values from a stored message, adding the peer, the action and the
 * system error number, and derives peer names and error numbers for them.
 */
#include "connections/connection_error.h"

#include <utility>

#include "settings/host_address.h"

namespace lintrova {

SystemError ConnectionError(const MessageText& message, std::string text, ErrorSeverity severity, std::string peer,
                            std::string what, int error) {
  SystemError e = StoredMessage(message.id, std::move(text), severity, std::move(peer));
  e.error = error;
  e.what = std::move(what);
  return e;
}

std::string PeerName(std::string_view address, int port) { return ShownAddress(address) + ":" + std::to_string(port); }

int ErrnoOf(serial::Error error) {
  if (!serial::IsSystemError(error)) return 0;
  // A system error code is the errno with the system-error bit set; clearing that bit leaves the
  // errno.
  return static_cast<int>(error & ~serial::kSystemErrorBit);
}

}  // namespace lintrova
