// Export as Script: any selected pane text (time stamps, gaps, latencies,
// marker lines, bare carriage returns, percent signs) becomes QIRC lines.
// Nothing may crash; every exported command ends with %0D and holds no
// line feed, and every percent sign of it starts an escape of ours.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "scripting/create_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t lf = text.find('\n');
  const std::string command = lintrova::ExportedCommand(text.substr(0, lf));
  if (!command.empty()) {
    if (!command.ends_with("%0D")) __builtin_trap();
    if (command.find('\n') != std::string::npos || command.find('\r') != std::string::npos) __builtin_trap();
    for (size_t at = command.find('%'); at != std::string::npos; at = command.find('%', at + 1))
      if (command.compare(at, 3, "%0D") != 0 && command.compare(at, 3, "%25") != 0) __builtin_trap();
  }
  const std::string script = lintrova::ExportScriptText("fuzz.txt", std::string(text));
  if (!script.ends_with("\nEND\n")) __builtin_trap();
  return 0;
}
