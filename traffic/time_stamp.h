// The time stamp text shown before a chunk: local time as
// "hh:mm:ss:mmm" followed by two blanks.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace lintrova {

std::string FormatTimeStamp(std::chrono::system_clock::time_point when);
// The current local time.
std::string FormatTimeStamp();

// Where the document takes its time stamps from; tests replace it.
using TimeStampSource = std::function<std::string()>;

}  // namespace lintrova
