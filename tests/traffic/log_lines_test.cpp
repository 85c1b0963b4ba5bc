// Every form of log line, for both sides, with and without a time stamp.
#include "traffic/log_lines.h"

#include <gtest/gtest.h>

namespace lintrova {
namespace {

// One row of the table. bothForms and dataOnly go into LogOptions, maker is passed to
// FormatLogLine as its own argument, typedLine goes into LogLineParts, and expected is compared as
// the whole string.
struct LogLineCase {
  const char* name;
  bool bothForms, dataOnly, maker, typedLine;
  Side side;
  const char* timeStamp;
  const char* expected;
};

// The rows cover several rules. Data-only and maker lines drop the "CMD >>" / "RES >>" prefix, and
// they start with "\r\n" only when a time stamp is given. A typed data-only line loses that "\r\n"
// too. With both forms, a command puts "\r\n" between its ASCII and hex lines, while a response
// joins them and ends with "\r\n". Both forms ignore dataOnly.
TEST(LogLines, EveryFormReadsAsTheLogHasAlwaysRead) {
  const LogLineCase cases[] = {
      {"single, command", false, false, false, false, Side::Command, "", "\r\nCMD >> text"},
      {"single, command, time stamp", false, false, false, false, Side::Command, "TS  ", "\r\nCMD >> TS  text"},
      {"single, response, time stamp", false, false, false, false, Side::Response, "TS  ", "\r\nRES >> TS  text"},
      {"data only, time stamp", false, true, false, false, Side::Command, "TS  ", "\r\nTS  text"},
      {"data only, no time stamp", false, true, false, false, Side::Response, "", "text"},
      {"maker, time stamp", false, false, true, false, Side::Response, "TS  ", "\r\nTS  text"},
      {"maker, no time stamp", false, false, true, false, Side::Command, "", "text"},
      {"typed line, data only", false, true, false, true, Side::Command, "TS  ", "TS  text"},
      {"typed line, maker, no stamp", false, false, true, true, Side::Command, "", "text"},
      {"typed line, normal", false, false, false, true, Side::Command, "TS  ", "\r\nCMD >> TS  text"},
      {"both, command", true, false, false, false, Side::Command, "TS  ",
       "\r\nCMD ASC>> TS  text\r\nCMD HEX>> TS  [74]"},
      {"both, command, no stamp", true, false, false, false, Side::Command, "", "\r\nCMD ASC>> text\r\nCMD HEX>> [74]"},
      {"both, response", true, false, false, false, Side::Response, "TS  ",
       "\r\nRES ASC>> TS  textRES HEX>> TS  [74]\r\n"},
      {"both, response, no stamp", true, false, false, false, Side::Response, "",
       "\r\nRES ASC>> textRES HEX>> [74]\r\n"},
      {"both ignores data only", true, true, false, false, Side::Command, "", "\r\nCMD ASC>> text\r\nCMD HEX>> [74]"},
      {"both, maker, command", true, false, true, false, Side::Command, "TS  ", "\r\nTS  text\r\nTS  [74]"},
      {"both, maker, response", true, false, true, false, Side::Response, "TS  ", "\r\nTS  textTS  [74]\r\n"},
      {"both, maker, no stamp", true, false, true, false, Side::Command, "", "\r\ntext[74]\r\n"},
  };
  for (const LogLineCase& c : cases) {
    // Logging is on and content is 2, so both sides are logged. Only the two form flags vary.
    LogOptions options{true, 2, c.bothForms, c.dataOnly};
    // The hex form "[74]" is passed in ready-made, so these rows check only where each part lands,
    // not how the bytes are converted.
    const LogLineParts parts{c.side, c.timeStamp, "text", "[74]", c.typedLine};
    EXPECT_EQ(FormatLogLine(options, c.maker, parts), c.expected) << c.name;
  }
}

// When the first option is false, nothing is logged for any content value. Otherwise content 0
// logs commands only, 1 logs responses only, and 2 logs both.
TEST(LogLines, ContentSelectsTheSides) {
  EXPECT_FALSE(LogsSide({false, 2, false, false}, Side::Command));
  EXPECT_TRUE(LogsSide({true, 0, false, false}, Side::Command));
  EXPECT_FALSE(LogsSide({true, 0, false, false}, Side::Response));
  EXPECT_TRUE(LogsSide({true, 1, false, false}, Side::Response));
  EXPECT_FALSE(LogsSide({true, 1, false, false}, Side::Command));
  EXPECT_TRUE(LogsSide({true, 2, false, false}, Side::Command));
  EXPECT_TRUE(LogsSide({true, 2, false, false}, Side::Response));
}

}  // namespace
}  // namespace lintrova
