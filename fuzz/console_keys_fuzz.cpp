// Feeds arbitrary bytes to the console's function-key decoding: every byte
// is either typed or part of a key's sequence, and the codes are keys' codes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "commands/console_keys.h"
#include "commands/shortcut_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lintrova;
  size_t typed = 0;
  DecodeConsoleKeys(
      reinterpret_cast<const char*>(data), size, [&](char) { ++typed; },
      [](int code) {
        if (!ShortcutKeyFromCode(code)) std::abort();
      });
  if (typed > size) std::abort();
  return 0;
}
