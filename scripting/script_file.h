// Reading and writing the script files the user keeps. Writes go through the
// program's one atomic writer (platform/atomic_file.h): a failed write (a
// full disk, a folder without write permission) never leaves a half script
// behind and never destroys the file it was to replace. Reads take regular
// files only (platform/regular_file.h), so a FIFO never blocks the caller.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/system_error.h"

namespace lintrova {

// The largest text file (template, loop section) read whole.
inline constexpr std::size_t kMaxTextFileBytes = 16 * 1024 * 1024;

// Nothing on success, else the error; its Reason() is what the messages
// quote ("Permission denied", "it is a folder, not a file", ...).
std::optional<SystemError> WriteScriptFile(const std::string& path, const std::string& text);
// The whole file, or the error.
Result<std::string> ReadTextFile(const std::string& path);

}  // namespace lintrova
