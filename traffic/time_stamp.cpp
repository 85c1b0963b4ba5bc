#include "traffic/time_stamp.h"

#include <cstdio>
#include <ctime>

namespace lintrova {

std::string FormatTimeStamp(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d:%03d  ", local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(millis));
  return text;
}

std::string FormatTimeStamp() { return FormatTimeStamp(std::chrono::system_clock::now()); }

}  // namespace lintrova
