// --script -: the console reads the script from standard input itself,
// before the run, with the limit of script files (16 MB) and with SIGINT,
// SIGTERM and SIGHUP ending the reading at once. What was read then stands
// in for standard input (a memory file on descriptor 0), so the script
// reader takes exactly those bytes and can never read without end.
#pragma once

#include <cstddef>
#include <optional>

namespace lintrova {

inline constexpr size_t kMaxScriptInputBytes = 16 * 1024 * 1024;

// nullopt when the script was read; else the exit code, after a one-line
// message on standard error (2: too large or unreadable; 130: SIGINT; 1:
// another stop signal).
std::optional<int> TakeScriptFromStandardInput(size_t limit = kMaxScriptInputBytes);

}  // namespace lintrova
