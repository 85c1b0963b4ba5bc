// Writing a script file the user keeps: through a temporary file in the same
// folder, flushed to the disk and renamed over the target, so a failed write
// (a full disk, a folder without write permission) never leaves a half
// script behind and never destroys the file it was to replace.
#pragma once

#include <optional>
#include <string>

namespace lintrova {

// Empty on success, else the system's reason ("Permission denied", ...).
std::string WriteScriptFile(const std::string& path, const std::string& text);
// The whole file, or nullopt with `reason` set to the system's reason.
std::optional<std::string> ReadTextFile(const std::string& path, std::string& reason);

}  // namespace lintrova
