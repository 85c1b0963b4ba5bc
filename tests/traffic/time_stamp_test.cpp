// The time stamp text: local time, "hh:mm:ss:mmm" and two blanks.
#include "traffic/time_stamp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

namespace lintrova {
namespace {

// The expected text is built separately with localtime_r and snprintf, so the test holds in
// whatever time zone it runs; the loop varies only the millisecond field.
TEST(FormatTimeStamp, ReadsAsLocalTimeWithMilliseconds) {
  using namespace std::chrono;
  const system_clock::time_point base = system_clock::from_time_t(1797000000);
  // 0, 7, 59 and 999 cover zero padding to three digits and the largest value; none of them
  // reaches a full second, so hours, minutes and seconds match for all four.
  for (const int millis : {0, 7, 59, 999}) {
    const std::time_t seconds = 1797000000;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%02d:%02d:%02d:%03d  ", local.tm_hour, local.tm_min, local.tm_sec,
                  millis);
    EXPECT_EQ(FormatTimeStamp(base + milliseconds(millis)), expected);
  }
  EXPECT_NE(FormatTimeStamp(base + seconds(1)), FormatTimeStamp(base)) << "the next second is converted anew";
}

}  // namespace
}  // namespace lintrova
