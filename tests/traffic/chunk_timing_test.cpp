// The timing view options on the document: the time since the previous
// chunk and the response latency in front of chunks (shown, logged, kept in
// the records for a re-layout, and the last latency in the status bar), and
// the new response line after a silence. The clock is the test's own.
#include <gtest/gtest.h>

#include "tests/support/recording_traffic.h"
#include "tests/traffic/doc_fixture.h"

namespace lintrova::testing {
namespace {

using namespace std::chrono_literals;

class ChunkTimingTest : public DocTest {
 protected:
  ChunkTimingTest() {
    Doc().SetClockSource([this] { return now_; });
    Doc().SetWindowStatus(&status_);
    Doc().SetLogging({true, 2, false, false});
  }
  void After(std::chrono::milliseconds gap) { now_ += gap; }

  MonotonicClock::time_point now_{};
  RecordingWindowStatus status_;
};

constexpr int kCommandPane = 0, kResponsePane = 1;  // the Vertical layout

TEST_F(ChunkTimingTest, GapsAndLatencyGoWhereTheTimeStampGoes) {
  settings_.chunkTiming = true;
  Command("VOL?\r");
  After(105ms);
  Response("Vol");
  After(12ms);
  Response("40\r\n");
  EXPECT_EQ(panes_.Text(kCommandPane), "\r\n+0.000 s  VOL?\r");
  const std::string responses = "\r\n+0.105 s  (latency 0.105 s)  Vol\r\n+0.012 s  40\r\n";
  EXPECT_EQ(panes_.Text(kResponsePane), responses);
  EXPECT_EQ(Doc().LastLatency(), std::optional<Microseconds>(105ms));
  EXPECT_EQ(status_.Part(kLatencyStatusPart), "Latency 105.0 ms");
  EXPECT_EQ(log_.All(),
            "\r\nCMD >> +0.000 s  VOL?\r\r\nRES >> +0.105 s  (latency 0.105 s)  Vol"
            "\r\nRES >> +0.012 s  40\r\n");

  // The next command's answer has its own latency; the gap counts from the
  // command, the previous chunk.
  After(2000ms);
  Type("POWR?\r");
  After(31ms);
  Response("Pwr1\r\n");
  EXPECT_EQ(Doc().LastLatency(), std::optional<Microseconds>(31ms));
  EXPECT_NE(panes_.Text(kCommandPane).find("\r\n+2.000 s  POWR?\r"), std::string::npos) << panes_.Text(kCommandPane);
  EXPECT_TRUE(panes_.Text(kResponsePane).ends_with("\r\n+0.031 s  (latency 0.031 s)  Pwr1\r\n"));

  // A re-layout shows the same from the records.
  const std::string before = panes_.Text(kResponsePane);
  panes_.Reset();
  Doc().ReLayout();
  EXPECT_EQ(panes_.Text(kResponsePane), before);
}

TEST_F(ChunkTimingTest, WithTimeStampsTheGapFollowsTheStamp) {
  settings_.chunkTiming = true;
  Doc().ToggleTimeStamp();
  Command("?\r");
  After(7ms);
  Response("Ver1.00");
  EXPECT_EQ(panes_.Text(kResponsePane), "\r\nT2  +0.007 s  (latency 0.007 s)  Ver1.00");
}

TEST_F(ChunkTimingTest, OffTheChunksRunOnAsBefore) {
  Command("VOL?\r");
  After(105ms);
  Response("Vol");
  After(500ms);
  Response("40\r\n");
  EXPECT_EQ(panes_.Text(kResponsePane), "Vol40\r\n");
  EXPECT_EQ(log_.All(), "\r\nCMD >> VOL?\r\r\nRES >> Vol\r\nRES >> 40\r\n");
  EXPECT_EQ(status_.Part(kLatencyStatusPart), "");
}

TEST_F(ChunkTimingTest, SilenceStartsANewResponseLine) {
  settings_.silenceBreakMs = 50;
  Doc().SetLogging({true, 2, false, true});  // data only: bare lines
  struct Step {
    std::chrono::milliseconds gap;
    std::string chunk;
  };
  // 10 and 49 ms are no silence; 50 and 60 are.
  const Step steps[] = {{0ms,
                         "\x02"
                         "A"},
                        {10ms, "B"},
                        {60ms, "C"},
                        {49ms, "D"},
                        {50ms, "E\x03"}};
  for (const Step& step : steps) {
    After(step.gap);
    Response(step.chunk);
  }
  const std::string shown =
      "\x02"
      "AB\r\nCD\r\nE\x03";
  EXPECT_EQ(panes_.Text(kResponsePane), shown);
  EXPECT_EQ(log_.All(), shown);
  panes_.Reset();
  Doc().ReLayout();
  EXPECT_EQ(panes_.Text(kResponsePane), shown) << "kept in the records";

  // A command in between: its answer starts after the command, not after a
  // break of its own.
  After(1000ms);
  Command("x");
  After(1000ms);
  Response("F");
  EXPECT_TRUE(panes_.Text(kResponsePane)
                  .ends_with("E\x03"
                             "F"));
}

}  // namespace
}  // namespace lintrova::testing
