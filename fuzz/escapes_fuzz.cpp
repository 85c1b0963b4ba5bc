// Fuzzes the %NN and backslash notation that command strings, filters, break
// patterns and shortcut keys from files and the command line go through.
// Both forms must take any bytes without fault, and the strict form, when it
// accepts a text, must agree with the lenient one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings/escapes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string lenient = lintrova::ExpandEscapes(text);
  const auto strict = lintrova::ExpandEscapesStrict(text);
  if (strict && *strict != lenient) std::abort();
  return 0;
}
