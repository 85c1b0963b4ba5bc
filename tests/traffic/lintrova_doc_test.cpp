// The document's traffic path: what each call stores, shows and logs.
#include "traffic/lintrova_doc.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/traffic/doc_fixture.h"

namespace lintrova {
namespace {

using testing::DocTest;
using testing::kRecv;
using testing::kSend;
using testing::PaneRun;
using Runs = std::vector<PaneRun>;

// In the vertical split pane 0 shows commands in the send colour and panes 1 and 2 both show
// responses in the receive colour; pane 3 gets nothing.
TEST_F(DocTest, VerticalShowsCommandsLeftAndResponsesInBothResponsePanes) {
  settings_.splitType = kSplitVertical;
  Command("ping\r");
  Response("pong\r\n");
  EXPECT_EQ(panes_.Runs(0), (Runs{{"ping\r", kSend}}));
  EXPECT_EQ(panes_.Runs(1), (Runs{{"pong\r\n", kRecv}}));
  EXPECT_EQ(panes_.Runs(2), panes_.Runs(1));
  EXPECT_TRUE(panes_.Runs(3).empty());
  ASSERT_EQ(Doc().AllRecords().size(), 2u);
  EXPECT_EQ(Doc().AllRecords()[0]->kind, Side::Command);
  EXPECT_EQ(Doc().ResponseRecords()[0]->data, "pong\r\n");
  EXPECT_FALSE(Doc().PanesEmpty());
  EXPECT_TRUE(Doc().ResponseOpen());
}

TEST_F(DocTest, ACommandWhileDisconnectedLeavesNoTrace) {
  Doc().SetLogging({true, 2, false, false});
  Doc().SetDisconnected(true);
  // Earlier calls are dropped, so any pane call made for the lost command would show.
  panes_.ForgetCalls();
  Command("lost");
  EXPECT_TRUE(Doc().AllRecords().empty());
  EXPECT_TRUE(log_.Lines().empty());
  EXPECT_TRUE(panes_.Calls().empty());
}

// A marker is a record of its own: it goes once to each pane of the layout,
// into the log in its own shape (whatever side the log takes), and it
// survives a re-layout, as the next connect does one.
TEST_F(DocTest, AMarkerLineWithTheTimeGoesOnceToEachPaneOfTheLayoutAndIntoTheLog) {
  struct Case {
    int split;
    std::vector<int> panes;
  };
  const Case cases[] = {{kSplitNone, {0}}, {kSplitVertical, {0, 1, 2}}, {kSplitFourViews, {0, 1, 2, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.split);
    // Each case starts from a new document and recorders with the stamp counter at 0, so the
    // marker gets T1.
    doc_.reset();
    panes_.Reset();
    log_.Reset();
    stamps_ = 0;
    settings_.splitType = c.split;
    Doc().SetLogging({true, 1, false, false});
    Response("pong");
    Doc().ShowMarker("Connected to 127.0.0.1 on Port 23");
    Response("next");
    const std::string marker = "\r\n--- T1 Connected to 127.0.0.1 on Port 23 ---\r\n";
    for (const bool relaid : {false, true}) {
      if (relaid) Doc().ReLayout();
      for (int pane = 0; pane < kPaneCount; ++pane) {
        const bool shown = std::find(c.panes.begin(), c.panes.end(), pane) != c.panes.end();
        const std::string text = panes_.Text(pane);
        size_t n = 0;
        // Counts every occurrence by searching again from one past each hit, so a marker shown
        // twice fails.
        for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) ++n;
        EXPECT_EQ(n, shown ? 1u : 0u) << "pane " << pane << (relaid ? " after a re-layout: " : ": ") << text;
      }
    }
    // The log takes responses only here, yet the marker is logged in its own shape between the
    // response lines.
    EXPECT_EQ(log_.All(), "\r\nRES >> pong\r\n--- T1 Connected to 127.0.0.1 on Port 23 ---\r\nRES >> next");
    const auto records = Doc().AllRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_TRUE(records[1]->marker);
    EXPECT_EQ(records[1]->data, "Connected to 127.0.0.1 on Port 23");
  }
}

TEST_F(DocTest, TimeStampsPerResponseOrPerChunk) {
  struct Case {
    bool allChunks;
    Runs expected;
  };
  const Case cases[] = {
      {false, {{"\r\nT2  ", 0}, {"a", kRecv}, {"b", kRecv}, {"c", kRecv}}},
      {true, {{"\r\nT2  ", 0}, {"a", kRecv}, {"\r\nT3  ", 0}, {"b", kRecv}, {"\r\nT4  ", 0}, {"c", kRecv}}},
  };
  for (const Case& c : cases) {
    doc_.reset();
    panes_.Reset();
    stamps_ = 0;
    settings_.splitType = kSplitNone;
    settings_.timestampResponseChunks = c.allChunks;
    Doc().ToggleTimeStamp();
    // The command draws T1 and the recorder's pane 0 is then emptied, so the response stamps shown
    // start at T2.
    Command("x");
    panes_.ClearPane(0);
    for (const char* chunk : {"a", "b", "c"}) Response(chunk);
    // Adjacent runs of one colour are joined by the recorder.
    Runs joined;
    // The stamp runs have colour 0 and data runs kRecv, so only the per-response case joins, a, b
    // and c into one run abc.
    for (const PaneRun& r : c.expected)
      if (!joined.empty() && joined.back().colour == r.colour) {
        joined.back().text += r.text;
      } else {
        joined.push_back(r);
      }
    EXPECT_EQ(panes_.Runs(0), joined) << "all chunks " << c.allChunks;
    EXPECT_EQ(Doc().ResponseRecords()[0]->timeStamp, "T2  ");
    EXPECT_EQ(Doc().ResponseRecords()[1]->timeStamp, c.allChunks ? "T3  " : "");
  }
}

// A list is emptied before an addition when it already holds more than its maximum: 201 commands
// stay, the 202nd leaves one. The list of both sides holds 202, reaches 401 after 199 responses,
// and the 200th response leaves it holding one.
TEST_F(DocTest, ListsAreEmptiedWhenTheyHoldMoreThanTheirMaximum) {
  for (int i = 1; i <= 201; ++i) Command("c" + std::to_string(i));
  EXPECT_EQ(Doc().CommandRecords().size(), 201u);
  Command("c202");
  ASSERT_EQ(Doc().CommandRecords().size(), 1u);
  EXPECT_EQ(Doc().CommandRecords()[0]->data, "c202");
  EXPECT_EQ(Doc().AllRecords().size(), 202u);
  for (int i = 1; i <= 200; ++i) Response("r" + std::to_string(i));
  EXPECT_EQ(Doc().AllRecords().size(), 1u) << "the list of both sides held 401 before the last response";
  settings_.splitType = kSplitVertical;
  // The re-layout renders from the lists, so the earlier commands are gone from pane 0.
  Doc().ReLayout();
  EXPECT_EQ(panes_.Text(0), "c202") << "a re-render shows only what the list holds";
}

TEST_F(DocTest, ScriptLinesAreGreenAndOnlyCommentsAreLogged) {
  settings_.splitType = kSplitFourViews;
  Doc().SetLogging({true, 0, false, false});
  Doc().ToggleTimeStamp();
  // COMMENT=a=b becomes two // lines and BEGIN of script follows in the same green run; only the
  // comment lines are logged, and script lines take no time stamp.
  Command("COMMENT=a=b");
  Command("BEGIN of script");
  EXPECT_EQ(panes_.Runs(0), (Runs{{"\r\n// a\r\n// b"
                                   "BEGIN of script",
                                   kScriptGreen}}));
  EXPECT_EQ(panes_.Runs(2), panes_.Runs(0)) << "the command hexadecimal pane shows them too";
  EXPECT_EQ(log_.All(), "\r\n// a\r\n// b");
  EXPECT_EQ(Doc().CommandRecords().size(), 2u);
  EXPECT_EQ(Doc().CommandRecords()[0]->timeStamp, "");
  EXPECT_EQ(CommentLineText("comment=x"), "\r\n// x");
}

TEST_F(DocTest, LogLinesFollowTheLoggingOptions) {
  struct Case {
    LogOptions options;
    bool stamps;
    std::string expected;
  };
  // Data-only logging puts CR LF only in front of a stamp, so without stamps go and ok run
  // together; in both forms the response's HEX line follows its ASC line directly; both splits
  // must log the same.
  const Case cases[] = {
      {{true, 2, false, false}, false, "\r\nCMD >> go\r\nRES >> ok"},
      {{true, 0, false, false}, false, "\r\nCMD >> go"},
      {{true, 1, false, false}, false, "\r\nRES >> ok"},
      {{true, 2, false, true}, true, "\r\nT1  go\r\nT2  ok"},
      {{true, 2, false, true}, false, "gook"},
      {{true, 2, true, false}, false, "\r\nCMD ASC>> go\r\nCMD HEX>> [67][6F]\r\nRES ASC>> okRES HEX>> [6F][6B]\r\n"},
      {{false, 2, false, false}, false, ""},
  };
  for (const int split : {kSplitVertical, kSplitFourViews}) {
    for (const Case& c : cases) {
      doc_.reset();
      stamps_ = 0;
      log_.Reset();
      settings_.splitType = split;
      Doc().SetLogging(c.options);
      if (c.stamps) Doc().ToggleTimeStamp();
      Command("go");
      Response("ok");
      EXPECT_EQ(log_.All(), c.expected) << "split " << split;
    }
  }
}

TEST_F(DocTest, ScriptHexLoggingLogsHexInFourViews) {
  settings_.splitType = kSplitFourViews;
  Doc().SetLogging({true, 2, false, false});
  // With script hex logging in four views the response is logged in hexadecimal.
  Doc().SetScriptHexLogging(true);
  Response("A");
  EXPECT_EQ(log_.All(), "\r\nRES >> [41]");
}

TEST_F(DocTest, FiltersCutTheDisplayOnlyWithTheMakerFlag) {
  settings_.splitType = kSplitFourViews;
  settings_.filters[0] = {true, "ERROR", "ERROR", true};
  // Only with the maker flag, the first DocumentFlags field, do filters cut ERROR from the text
  // and hexadecimal panes; then the log gets the bare chunk, unfiltered and without RES >>.
  for (const bool maker : {false, true}) {
    doc_.reset();
    panes_.Reset();
    log_.Reset();
    Doc(DocumentFlags{maker, false}).SetLogging({true, 2, false, false});
    Response("ERROR 5 ERROR\r\n");
    EXPECT_EQ(panes_.Text(1), maker ? " 5 \r\n" : "ERROR 5 ERROR\r\n");
    EXPECT_EQ(panes_.Text(3).find("[45][52][52][4F][52]") == std::string::npos, maker);
    EXPECT_EQ(Doc().ResponseRecords()[0]->data, "ERROR 5 ERROR\r\n") << "the record keeps every byte";
    EXPECT_EQ(log_.All(), maker ? "ERROR 5 ERROR\r\n" : "\r\nRES >> ERROR 5 ERROR\r\n");
  }
}

TEST_F(DocTest, FourViewsFillsTheHexadecimalPanes) {
  settings_.splitType = kSplitFourViews;
  settings_.userLineBreak = 0;
  // With these settings the hexadecimal pane breaks after every 8 bytes, counting across chunks:
  // 5, 5 and 10 bytes give lines of 8, 8 and 4, while the text pane stays unbroken.
  settings_.userBreakByte = 8;
  settings_.lineBreakCharMap = true;
  Command("go");
  for (const char* chunk : {"ABCDE", "FGHIJ", "KLMNOPQRST"}) Response(chunk);
  EXPECT_EQ(panes_.Text(2), "[67][6F]");
  EXPECT_EQ(panes_.Text(3), "[41][42][43][44][45][46][47][48]\r\n[49][4A][4B][4C][4D][4E][4F][50]\r\n[51][52][53][54]");
  EXPECT_EQ(panes_.Text(1), "ABCDEFGHIJKLMNOPQRST");
}

TEST_F(DocTest, LongChunksBecomeSeveralRecordsWithoutLosingBytes) {
  std::string big;
  // i * 7 cast to char cycles through byte values, including NUL at every multiple of 256.
  for (int i = 0; i < 10000; ++i) big += static_cast<char>(i * 7);
  Doc().SetLogging({true, 2, false, true});
  Response(big);
  const auto records = Doc().ResponseRecords();
  // 10000 bytes make two full records and a third with the rest, 10000 - 2 * kRecordCapacity.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]->length(), kRecordCapacity);
  EXPECT_EQ(records[2]->length(), 10000u - 2 * kRecordCapacity);
  EXPECT_EQ(Data(records), big);
  std::string shown;
  for (const char c : big)
    if (c != '\0') shown += c;
  EXPECT_EQ(panes_.Text(1), shown);
  // The text log cannot show NUL: it writes "%00" instead of losing it.
  std::string logged;
  for (const char c : big) logged += c == '\0' ? std::string("%00") : std::string(1, c);
  EXPECT_EQ(log_.All(), logged);
}

TEST_F(DocTest, TypedLinesBecomeCommandRecordsAndLastCommands) {
  settings_.splitType = kSplitFourViews;
  Doc().SetLogging({true, 0, false, false});
  Type("AB\r");
  // Turned on between lines, crToCrLf makes only the second line end in CR LF.
  settings_.crToCrLf = true;
  Type("C\r");
  const auto records = Doc().CommandRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]->data, "AB\r");
  EXPECT_EQ(records[1]->data, "C\r\n");
  EXPECT_EQ(Doc().lastCommands().NewestFirst(), (std::vector<std::string>{"C\r\n", "AB\r"}));
  EXPECT_EQ(panes_.Text(0), "AB\rC\r\n");
  EXPECT_EQ(panes_.Text(2), "[41][42][0D][43][0D][0A]");
  EXPECT_EQ(log_.All(), "\r\nCMD >> AB\r\r\nCMD >> C\r\n");
  EXPECT_FALSE(Doc().TypedLinePending());
}

// The device's chunks while a line is typed (an echo, a notice) do not cut
// it: it becomes one command, stamped when its line end goes out.
TEST_F(DocTest, ATypedLineStaysOneCommandAcrossResponsesAndIsStampedAtItsEnd) {
  // The response that arrives mid-line is stored and stamped T2 first; the typed line is committed
  // at its CR, so it comes second, stamped T3.
  Doc().ToggleTimeStamp();
  Doc().SetLogging({true, 2, false, true});
  Type("ver");
  EXPECT_TRUE(Doc().TypedLinePending());
  Response("v");
  EXPECT_TRUE(Doc().TypedLinePending());
  Type("\r");
  ASSERT_EQ(Doc().AllRecords().size(), 2u);
  EXPECT_EQ(Doc().AllRecords()[1]->data, "ver\r");
  EXPECT_EQ(Doc().AllRecords()[1]->timeStamp, "T3  ");
  EXPECT_EQ(Doc().lastCommands().NewestFirst(), std::vector<std::string>{"ver\r"});
  EXPECT_EQ(log_.All(), "\r\nT2  vT3  ver\r") << "a committed typed line has no leading line break";
}

TEST_F(DocTest, ATypedLineLongerThanARecordIsKeptWhole) {
  std::string line(kRecordCapacity + 100, 'x');
  Type(line + "\r");
  // A line over a record's capacity spans two records yet is one entry in the last commands.
  EXPECT_EQ(Doc().CommandRecords().size(), 2u);
  EXPECT_EQ(Data(Doc().CommandRecords()), line + "\r");
  EXPECT_EQ(Doc().lastCommands().NewestFirst().at(0), line + "\r");
}

TEST_F(DocTest, ClearAllEmptiesEverythingAndLeavesOneCarriageReturn) {
  Command("a");
  Response("b");
  Type("c");
  Doc().ClearAll();
  // Each of the four panes holds a single CR after the clear.
  for (int pane = 0; pane < 4; ++pane) EXPECT_EQ(panes_.Text(pane), "\r");
  EXPECT_TRUE(Doc().AllRecords().empty());
  EXPECT_TRUE(Doc().CommandRecords().empty());
  EXPECT_TRUE(Doc().PanesEmpty());
  EXPECT_FALSE(Doc().ResponseOpen());
  EXPECT_FALSE(Doc().TypedLinePending());
}

TEST_F(DocTest, ClearPaneClearsTheSideThePaneShows) {
  struct Case {
    int split, pane;
    size_t commandsLeft, responsesLeft;
  };
  // In the no-split layout any pane clears both sides; otherwise only the side the pane shows is
  // cleared, so in four views the command hexadecimal pane 2 clears commands.
  const Case cases[] = {
      {kSplitNone, 0, 0, 0},       {kSplitNone, 3, 0, 0},      {kSplitVertical, 0, 0, 1},  {kSplitVertical, 1, 1, 0},
      {kSplitHorizontal, 2, 1, 0}, {kSplitFourViews, 2, 0, 1}, {kSplitFourViews, 3, 1, 0},
  };
  for (const Case& c : cases) {
    doc_.reset();
    panes_.Reset();
    settings_.splitType = c.split;
    Command("cmd");
    Response("res");
    Doc().ClearPane(c.pane);
    EXPECT_EQ(Doc().CommandRecords().size(), c.commandsLeft) << c.split << "/" << c.pane;
    EXPECT_EQ(Doc().ResponseRecords().size(), c.responsesLeft) << c.split << "/" << c.pane;
    EXPECT_EQ(Doc().AllRecords().size(), c.commandsLeft + c.responsesLeft);
    // RolesFor gives the pane that shows the side left, which must still hold its text.
    const PaneRoles roles = RolesFor(c.split);
    if (c.commandsLeft) {
      EXPECT_EQ(panes_.Text(roles.commandText[0]), "cmd");
    }
    if (c.responsesLeft) {
      EXPECT_EQ(panes_.Text(roles.responseText[0]), "res");
    }
  }
}

TEST_F(DocTest, AutoScrollMovesEveryCaretBeforeEachInsertion) {
  Response("a");
  auto carets = [&] {
    int n = 0;
    for (const auto& call : panes_.Calls()) n += call.kind == testing::PaneCall::Kind::Caret;
    return n;
  };
  // One response moves a caret in each of the four panes.
  EXPECT_EQ(carets(), 4);
  struct Status final : WindowStatus {
    void SetStatusText(int part, std::string_view text) override {
      texts.push_back(std::to_string(part) + ":" + std::string(text));
    }
    void SetTitle(std::string_view) override {}
    std::vector<std::string> texts;
  } status;
  Doc().SetWindowStatus(&status);
  Doc().SetAutoScroll(false);
  panes_.ForgetCalls();
  // With auto-scroll off an insertion moves no caret; status part 0 then gets the re-enable hint
  // and, once it is back on, the help text.
  Response("b");
  EXPECT_EQ(carets(), 0);
  Doc().SetAutoScroll(true);
  EXPECT_EQ(status.texts,
            (std::vector<std::string>{"0:Please press <TAB> to re-enable auto-scrolling", "0:For Help, press F1"}));
  // Detached because status is a local that dies before the fixture's document.
  Doc().SetWindowStatus(nullptr);
}

TEST_F(DocTest, NoColourInsertsWithoutColourAndKeepsPlainCopies) {
  settings_.splitType = kSplitNone;
  Doc(DocumentFlags{false, true}).ToggleTimeStamp();
  // Built from a string literal, the command stops at its NUL and is just a; the response keeps
  // its NUL through the explicit length.
  Command("a\0b");
  Response(std::string("o\0k", 3));
  for (const PaneRun& run : panes_.Runs(0)) EXPECT_EQ(run.colour, kNoColour);
  const PlainCopies copies = Doc().Copies();
  // The response's NUL is dropped from the text copies and kept as [00] in the hexadecimal one.
  EXPECT_EQ(copies.commandText, "\r\nT1  a");
  EXPECT_EQ(copies.responseHex, "\r\nT2  [6F][00][6B]");
  EXPECT_EQ(copies.combinedText, "\r\nT1  a\r\nT2  ok");
  const std::string before = panes_.Text(0);
  Doc().ReLayout();
  EXPECT_EQ(panes_.Text(0), before);
  // Switching to hexadecimal re-renders both sides' records in pane 0 in hex form.
  Doc().ToggleHexadecimal();
  EXPECT_EQ(panes_.Text(0), "\r\nT1  [61]\r\nT2  [6F][00][6B]");
}

TEST_F(DocTest, HexadecimalToggleIsRefusedInFourViews) {
  Doc().SetSplitType(kSplitFourViews);
  // Refused in four views; switching to four views afterwards puts viewType back to 0.
  EXPECT_FALSE(Doc().ToggleHexadecimal());
  Doc().SetSplitType(kSplitNone);
  EXPECT_TRUE(Doc().ToggleHexadecimal());
  EXPECT_EQ(settings_.viewType, 1);
  Doc().SetSplitType(kSplitFourViews);
  EXPECT_EQ(settings_.viewType, 0);
}

}  // namespace
}  // namespace lintrova
