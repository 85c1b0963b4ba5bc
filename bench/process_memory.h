// The resident memory of this process as the kernel counts it
// (/proc/self/status): now, and the peak since the last reset.
#pragma once

#include <sys/resource.h>

#include <fstream>
#include <string>

namespace lintrova::bench {

// "VmRSS" or "VmHWM" of a process ("self" for this one) in kilobytes; 0
// when it cannot be read.
inline long StatusKb(const std::string& field, const std::string& process = "self") {
  std::ifstream status("/proc/" + process + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return 0;
}

inline double RssMb() { return static_cast<double>(StatusKb("VmRSS")) / 1024.0; }
inline double PeakRssMb() { return static_cast<double>(StatusKb("VmHWM")) / 1024.0; }

// Starts the peak over from the current figure (Linux 4.0 and later).
inline void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Processor time (user and system) of this thread, or of the whole process.
inline double CpuSeconds(int who) {
  rusage usage{};
  ::getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
inline double ThreadCpuSeconds() { return CpuSeconds(RUSAGE_THREAD); }
inline double ProcessCpuSeconds() { return CpuSeconds(RUSAGE_SELF); }

}  // namespace lintrova::bench
