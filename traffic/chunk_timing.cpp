#include "traffic/chunk_timing.h"

#include <cstdio>

namespace lintrova {
namespace {

std::string Seconds(Microseconds time) {
  // Rounded to the millisecond; long gaps are shown whole, never cut.
  const long long ms = (time.count() + 500) / 1000;
  char text[48];
  std::snprintf(text, sizeof text, "%lld.%03lld s", ms / 1000, ms % 1000);
  return text;
}

}  // namespace

std::string FormatChunkGap(Microseconds gap) { return "+" + Seconds(gap) + "  "; }

std::string FormatLatencyMark(Microseconds latency) { return "(latency " + Seconds(latency) + ")  "; }

std::string FormatLatencyStatus(Microseconds latency) {
  char text[48];
  std::snprintf(text, sizeof text, "Latency %.1f ms", static_cast<double>(latency.count()) / 1000.0);
  return text;
}

}  // namespace lintrova
