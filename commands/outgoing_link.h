// The open connection as command entry sees it: the one write path for
// command strings, the typed-byte path, and the flags that decide whether
// anything may be sent. The connection manager implements it; command entry
// knows nothing else of the connection, so it sits below the connections.
#pragma once

#include <cstddef>

#include "settings/connection_parameters.h"
#include "settings/connection_state.h"

namespace lintrova {

class OutgoingLink {
 public:
  virtual ~OutgoingLink() = default;

  // Writes a command chunk; true when all of it went out. `written` (when
  // given) tells how much did: always a prefix, the part to echo as sent.
  virtual bool WriteBytes(const char* data, size_t length, size_t* written = nullptr) = 0;
  // Writes one typed byte on the typed path.
  virtual bool WriteTypedByte(char ch) = 0;
  // True while typed bytes can go out at once.
  virtual bool TypedPathOpen() const = 0;
  virtual const ConnectionState& state() const = 0;
  // True while a command string can go out now: a connection is made and
  // not ended, and its port or socket is there (not while a serial device
  // that went away is waited for).
  virtual bool CanSend() const { return state().connectionMade && !state().disconnected; }
  virtual CommType Kind() const = 0;
};

}  // namespace lintrova
