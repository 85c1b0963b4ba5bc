// Fuzzes the command-line grammar: any line must parse to options or to one
// of the command-line messages, never crash or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const lintrova::CommandLineResult result = lintrova::ParseCommandLine(line);
  if (result.error && result.error->text.empty()) __builtin_trap();
  (void)lintrova::CountComFields(line);
  // The ignored pieces are never empty and always taken from the line.
  for (const std::string& piece : lintrova::IgnoredCommandLineText(line))
    if (piece.empty() || line.find(piece) == std::string::npos) __builtin_trap();
  return 0;
}
