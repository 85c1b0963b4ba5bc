// The telnet stream once the interface has logged the user in: whatever a
// device behind the interface sends (telnet commands such as IAC DO/WILL
// and subnegotiations, "Password:" and "Login" inside its answers, NULs,
// bytes above 127) is data. The first byte chooses the context and how the
// network cuts the stream into chunks. After the login everything must be
// shown as it came, byte for byte, and never answered with a password or a
// second "**q".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "connections/telnet_login.h"
#include "fuzz/login_control.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t control = data[0];
  const lintrova::LoginContext context = lintrova::fuzzing::LoginContextOf(control);
  const size_t chunk = lintrova::fuzzing::ChunkSizeOf(control);
  lintrova::TelnetLogin login;
  // The interface's greeting and login announcement, as ovalis-sim sends them.
  const lintrova::LoginStep greeting = login.OnChunk("Copyright (c) Quoril\r\nLogin Administrator\r\n", context);
  if (!login.LoggedIn()) __builtin_trap();
  (void)greeting;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string shown;
  for (size_t at = 0; at < input.size(); at += chunk) {
    const lintrova::LoginStep step = login.OnChunk(input.substr(at, chunk), context);
    for (const lintrova::LoginAction action : step.actions)
      if (action == lintrova::LoginAction::SendPassword || action == lintrova::LoginAction::SendQuit ||
          action == lintrova::LoginAction::ClearStoredPassword)
        __builtin_trap();
    shown += step.shown;
  }
  if (shown != input) __builtin_trap();
  return 0;
}
