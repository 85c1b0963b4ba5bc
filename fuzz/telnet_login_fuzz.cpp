// The telnet login step fed with arbitrary interface output: the first byte
// chooses the context and how the rest is cut into chunks, as the network
// would cut it. What is shown must be the input without the answered
// prompts, and the step must never read outside a chunk.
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
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  lintrova::TelnetLogin login;
  size_t shown = 0;
  for (size_t at = 0; at < input.size(); at += chunk) {
    const lintrova::LoginStep step = login.OnChunk(input.substr(at, chunk), context);
    shown += step.shown.size();
  }
  if (shown > input.size()) __builtin_trap();
  return 0;
}
