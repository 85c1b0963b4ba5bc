// How the telnet fuzz targets read their first byte: the login's context
// (a script running, the password confirmed, a time-out at start-up) and
// the size of the chunks the rest is cut into, as the network would cut it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "connections/telnet_login.h"

namespace lintrova::fuzzing {

inline LoginContext LoginContextOf(uint8_t control) {
  return LoginContext{.scriptRunning = (control & 1) != 0,
                      .passwordConfirmed = (control & 2) != 0,
                      .timeoutAtStartup = (control & 4) != 0};
}

inline size_t ChunkSizeOf(uint8_t control) { return 1 + (control >> 3); }  // 1 to 32 bytes

}  // namespace lintrova::fuzzing
