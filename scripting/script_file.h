// Reading and writing the script files the user keeps. Writes go through the
// program's one atomic writer (platform/atomic_file.h): a failed write (a
// full disk, a folder without write permission) never leaves a half script
// behind and never destroys the file it was to replace. Reads take regular
// files only (platform/regular_file.h), so a FIFO never blocks the caller.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace lintrova {

// The largest text file (template, loop section) read whole.
inline constexpr std::size_t kMaxTextFileBytes = 16 * 1024 * 1024;

// Empty on success, else the reason ("Permission denied", "it is a folder,
// not a file", ...).
std::string WriteScriptFile(const std::string& path, const std::string& text);
// The whole file, or nullopt with `reason` set.
std::optional<std::string> ReadTextFile(const std::string& path, std::string& reason);

}  // namespace lintrova
