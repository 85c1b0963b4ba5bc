#include "traffic/time_stamp.h"

#include <ctime>

namespace lintrova {
namespace {

// Converting to local time costs more than the rest of a small chunk's path,
// so each thread keeps the conversion of the last second it saw.
const std::tm& LocalTime(std::time_t seconds) {
  thread_local std::time_t lastSeconds = -1;
  thread_local std::tm lastLocal{};
  if (seconds != lastSeconds) {
    ::localtime_r(&seconds, &lastLocal);
    lastSeconds = seconds;
  }
  return lastLocal;
}

char* TwoDigits(char* out, int value) {
  out[0] = static_cast<char>('0' + value / 10 % 10);
  out[1] = static_cast<char>('0' + value % 10);
  return out + 2;
}

}  // namespace

std::string FormatTimeStamp(std::chrono::system_clock::time_point when) {
  const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
  const auto seconds = static_cast<std::time_t>(sinceEpoch >= 0 ? sinceEpoch / 1000 : (sinceEpoch - 999) / 1000);
  const int millis = static_cast<int>(sinceEpoch - static_cast<long long>(seconds) * 1000);
  const std::tm& local = LocalTime(seconds);
  std::string text(14, ' ');  // "hh:mm:ss:mmm  "
  char* out = TwoDigits(text.data(), local.tm_hour);
  *out++ = ':';
  out = TwoDigits(out, local.tm_min);
  *out++ = ':';
  out = TwoDigits(out, local.tm_sec);
  *out++ = ':';
  *out++ = static_cast<char>('0' + millis / 100);
  TwoDigits(out, millis % 100);
  return text;
}

std::string FormatTimeStamp() { return FormatTimeStamp(std::chrono::system_clock::now()); }

}  // namespace lintrova
