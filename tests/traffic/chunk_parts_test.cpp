// The document's parts on their own: the chunk clock's latency (never
// against a command that did not go out) and the chunk renderer's forms
// (pane text, hexadecimal pane, log line, plain copies) for chunks with
// NUL, CR LF and bytes above 0x7F, in the forms the document showed and
// logged before it was split.
#include <gtest/gtest.h>

#include "traffic/chunk_clock.h"
#include "traffic/chunk_renderer.h"

namespace lintrova {
namespace {

using namespace std::chrono_literals;

// now_ is the only clock reading; tests move it by hand so intervals are exact.
class ChunkClockTest : public ::testing::Test {
 protected:
  ChunkClockTest() {
    clock_.SetClockSource([this] { return now_; });
  }
  MonotonicClock::time_point now_{};
  ChunkClock clock_;
};

// Without NoteCommandSent, neither a response nor a reported write starts a latency.
TEST_F(ChunkClockTest, NoLatencyWithoutACommandThatWentOut) {
  now_ += 5ms;
  EXPECT_EQ(clock_.NoteResponse(now_), std::nullopt) << "an answer to nothing";
  clock_.CommandWritten();  // a write reported for a command never noted
  now_ += 5ms;
  EXPECT_EQ(clock_.NoteResponse(now_), std::nullopt);
  EXPECT_EQ(clock_.LastLatency(), std::nullopt);
}

// Latency starts at CommandWritten, not at the send: 2 ms after the write gives 2000 µs, not
// 32000; the second chunk gives nullopt and LastLatency keeps 2000.
TEST_F(ChunkClockTest, LatencyRunsFromTheLastByteWrittenToTheFirstChunkOnly) {
  clock_.NoteCommandSent(now_);
  now_ += 30ms;
  clock_.CommandWritten();  // the command took 30 ms to go out
  now_ += 2ms;
  EXPECT_EQ(clock_.NoteResponse(now_), Microseconds(2000));
  now_ += 1ms;
  EXPECT_EQ(clock_.NoteResponse(now_), std::nullopt) << "the second chunk of the same answer";
  EXPECT_EQ(clock_.LastLatency(), Microseconds(2000));
}

// An answer 1 ms after the send closes the latency at 1000 µs; the late write changes nothing, and
// the gap at 5 ms counts from the answer: 4000 µs.
TEST_F(ChunkClockTest, AnAnswerBeforeTheWriteEndedKeepsItsLatencyAndGap) {
  clock_.NoteCommandSent(now_);
  now_ += 1ms;
  EXPECT_EQ(clock_.NoteResponse(now_), Microseconds(1000));
  now_ += 4ms;
  clock_.CommandWritten();  // late: the answer closed the latency already
  EXPECT_EQ(clock_.GapText(now_), FormatChunkGap(Microseconds(4000))) << "the gap still runs from the answer";
}

// The silence test is inclusive: 99 ms of 100 is not silent, exactly 100 is.
TEST_F(ChunkClockTest, SilenceCountsFromTheLastResponse) {
  EXPECT_FALSE(clock_.SilentFor(now_, 100)) << "no response yet";
  clock_.NoteResponse(now_);
  EXPECT_FALSE(clock_.SilentFor(now_ + 99ms, 100));
  EXPECT_TRUE(clock_.SilentFor(now_ + 100ms, 100));
  EXPECT_FALSE(clock_.SilentFor(now_ + 1s, 0)) << "0: the option is off";
}

// One chunk's input with its expected pane text, hexadecimal pane and log line.
struct RenderCase {
  const char* name;
  Side side;
  std::string data;
  std::string timeStamp;
  int hexPane;
  bool breakBefore;
  LogOptions logging;
  std::string text, hex, log;
};

// In these cases the second field picks the logged sides (2 both, 0 commands), the third adds a
// HEX line, and the fourth drops the side decoration.
constexpr LogOptions kDecorated{true, 2, false, false};
constexpr LogOptions kBothForms{true, 2, true, false};
constexpr LogOptions kDataOnly{true, 2, false, true};
constexpr LogOptions kCommandsOnly{true, 0, false, false};

TEST(ChunkRendererTest, MakesEachFormOfAChunk) {
  using namespace std::string_literals;
  // The stamp reaches the log but not the pane text; NUL leaves the panes but is %00 in the log; a
  // response's HEX line follows its ASC line directly, while each command line starts with CR LF.
  const RenderCase cases[] = {
      {"command with stamp", Side::Command, "VOL?\r", "T1  ", 2, false, kDecorated, "VOL?\r", "[56][4F][4C][3F][0D]",
       "\r\nCMD >> T1  VOL?\r"},
      {"NUL: hidden in the panes, %00 in the log", Side::Response, "A\0B\r\n"s, "", -1, false, kDecorated, "AB\r\n", "",
       "\r\nRES >> A%00B\r\n"},
      {"bytes above 0x7F, both forms", Side::Response, "\xE9t\xE9", "", 3, false, kBothForms, "\xE9t\xE9",
       "[E9][74][E9]", "\r\nRES ASC>> \xE9t\xE9RES HEX>> [E9][74][E9]\r\n"},
      {"NUL in a command, both forms without a hexadecimal pane", Side::Command, "X\0"s, "", -1, false, kBothForms, "X",
       "", "\r\nCMD ASC>> X%00\r\nCMD HEX>> [58][00]"},
      {"after a silence, data only", Side::Response, "OK", "", -1, true, kDataOnly, "OK", "", "\r\nOK"},
      {"marker-like text is data", Side::Response, "--- x ---", "T2  ", -1, false, kDataOnly, "--- x ---", "",
       "\r\nT2  --- x ---"},
      {"side not logged", Side::Response, "OK", "", -1, false, kCommandsOnly, "OK", "", ""},
  };
  for (const RenderCase& c : cases) {
    SCOPED_TRACE(c.name);
    Settings settings;
    ChunkRenderer renderer(settings, DocumentFlags{});
    renderer.SetLogging(c.logging);
    // true marks a new chunk; the replay with false below must log nothing.
    const RenderedChunk made = renderer.Render({c.side, c.data, c.timeStamp, c.hexPane, c.breakBefore, true});
    EXPECT_EQ(made.text, c.text);
    EXPECT_EQ(made.hex, c.hex);
    EXPECT_EQ(made.logLine, c.log);
    EXPECT_EQ(renderer.Render({c.side, c.data, c.timeStamp, c.hexPane, c.breakBefore, false}).logLine, "")
        << "a replayed chunk is not logged again";
  }
}

TEST(ChunkRendererTest, TypedLineAndPlainCopies) {
  using namespace std::string_literals;
  Settings settings;
  ChunkRenderer renderer(settings, DocumentFlags{});
  renderer.SetLogging(kDataOnly);
  // In data-only mode a typed line follows its stamp with no line break; decorated, it gets CR LF
  // and CMD >>, and NUL becomes %00.
  EXPECT_EQ(renderer.TypedLineLog("T1  ", "POWR?\r"), "T1  POWR?\r") << "runs on from the stamp";
  renderer.SetLogging(kDecorated);
  EXPECT_EQ(renderer.TypedLineLog("", "A\0\r"s), "\r\nCMD >> A%00\r");

  std::string text, hex;
  // Each call overwrites text and hex: the text copy drops NUL and the hex copy keeps it as [00],
  // both behind CR LF and the stamp.
  renderer.CopyForms(Side::Response, "T2  ", "A\0\xE9\r\n"s, false, text, hex);
  EXPECT_EQ(text, "\r\nT2  A\xE9\r\n");
  EXPECT_EQ(hex, "\r\nT2  [41][00][E9][0D][0A]");
  renderer.CopyForms(Side::Response, "", "B", true, text, hex);
  EXPECT_EQ(text, "\r\nB") << "a break after silence";
  // A command of the comment=a=b form splits at each = into // lines, shown the same in both
  // copies.
  renderer.CopyForms(Side::Command, "", "comment=a=b", false, text, hex);
  EXPECT_EQ(text, "\r\n// a\r\n// b");
  EXPECT_EQ(hex, text) << "a script line shows as text in the hexadecimal copy too";
}

}  // namespace
}  // namespace lintrova
