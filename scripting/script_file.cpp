/*
 * Saves scripts through the atomic writer and reads a text file whole, from regular files only and
 * up to kMaxTextFileBytes.
 */
#include "scripting/script_file.h"

#include "platform/atomic_file.h"
#include "platform/regular_file.h"

namespace lintrova {

std::optional<SystemError> WriteScriptFile(const std::string& path, const std::string& text) {
  return WriteFileAtomically(path, text);
}

Result<std::string> ReadTextFile(const std::string& path) {
  std::string text;
  if (auto error = ReadRegularFile(path, kMaxTextFileBytes, text)) return std::move(*error);
  return text;
}

}  // namespace lintrova
