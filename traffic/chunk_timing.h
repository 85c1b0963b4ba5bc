// The texts of the timing view option: the time since the previous chunk in
// front of each chunk ("+0.012 s  "), the device's response latency (the
// time from the last command to the first chunk of its answer) on that
// answer, and the latency as the status bar shows it. They go where the
// time stamp goes, so the records, the log and the saves carry them too.
#pragma once

#include <chrono>
#include <string>

namespace lintrova {

using MonotonicClock = std::chrono::steady_clock;
using Microseconds = std::chrono::microseconds;

// "+0.012 s  ": seconds to the millisecond, then two blanks like a time stamp.
std::string FormatChunkGap(Microseconds gap);
// "(latency 0.105 s)  ".
std::string FormatLatencyMark(Microseconds latency);
// "Latency 105.2 ms".
std::string FormatLatencyStatus(Microseconds latency);

// The status bar item that shows the last latency, after the six standard
// ones.
inline constexpr int kLatencyStatusPart = 6;

}  // namespace lintrova
