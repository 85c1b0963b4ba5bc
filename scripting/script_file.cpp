#include "scripting/script_file.h"

#include "platform/atomic_file.h"
#include "platform/regular_file.h"

namespace lintrova {

std::string WriteScriptFile(const std::string& path, const std::string& text) {
  if (const auto error = WriteFileAtomically(path, text)) return error->Reason();
  return {};
}

std::optional<std::string> ReadTextFile(const std::string& path, std::string& reason) {
  std::string text;
  if (const auto error = ReadRegularFile(path, kMaxTextFileBytes, text)) {
    reason = error->Reason();
    return std::nullopt;
  }
  return text;
}

}  // namespace lintrova
