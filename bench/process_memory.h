// The resident memory of this process as the kernel counts it
// (/proc/self/status): now, and the peak since the last reset.
#pragma once

#include <fstream>
#include <string>

namespace lintrova::bench {

// "VmRSS" or "VmHWM" in kilobytes; 0 when it cannot be read.
inline long StatusKb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return 0;
}

inline double RssMb() { return static_cast<double>(StatusKb("VmRSS")) / 1024.0; }
inline double PeakRssMb() { return static_cast<double>(StatusKb("VmHWM")) / 1024.0; }

// Starts the peak over from the current figure (Linux 4.0 and later).
inline void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace lintrova::bench
