// Two producers (a command side and a response side, as a reader thread and
// the script runner would be) and a re-layout loop on a third thread enter
// the document at once. Afterwards each side's chunks must be complete and
// in order in the records, the panes and the log, and no re-layout may have
// fallen between a chunk's time stamp and its text. Run it under
// ThreadSanitizer too (see docs/traffic.md).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "tests/traffic/doc_fixture.h"

namespace lintrova {
namespace {

constexpr int kChunksPerSide = 150;  // 300 records stay under the 400 of the list of both sides

std::string ChunkText(char side, int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%c%04d;", side, n);
  return text;
}

class DocStress : public testing::DocTest {
 protected:
  // The text the command or response text pane shows after the last re-layout.
  static std::string Expected(const std::vector<RecordPtr>& records) {
    std::string text;
    for (const auto& r : records) text += (r->timeStamp.empty() ? "" : "\r\n" + r->timeStamp) + r->data;
    return text;
  }
  static void ExpectInOrder(const std::string& text, char side, const char* where) {
    size_t from = 0;
    for (int n = 0; n < kChunksPerSide; ++n) {
      const size_t at = text.find(ChunkText(side, n), from);
      ASSERT_NE(at, std::string::npos) << where << ": chunk " << side << n << " missing or out of order";
      from = at;
    }
  }
};

TEST_F(DocStress, ProducersAndReLayoutKeepEachSideWholeAndInOrder) {
  settings_.timestampResponseChunks = true;  // a time stamp before every chunk
  Doc().ToggleTimeStamp();
  Doc().SetLogging({true, 2, false, false});
  std::atomic<int> producersDone{0};
  auto produce = [&](char side) {
    for (int n = 0; n < kChunksPerSide; ++n) {
      const std::string text = ChunkText(side, n);
      if (side == 'C') Doc().EchoCommand(text.data(), text.size());
      else Doc().ShowResponse(text.data(), text.size());
    }
    ++producersDone;
  };
  std::thread commands(produce, 'C');
  std::thread responses(produce, 'R');
  std::thread layouts([&] {
    int split = 0;
    do Doc().SetSplitType(split++ % 4);
    while (producersDone.load() < 2);
    Doc().SetSplitType(kSplitFourViews);
  });
  commands.join();
  responses.join();
  layouts.join();

  const auto commandRecords = Doc().CommandRecords();
  const auto responseRecords = Doc().ResponseRecords();
  ASSERT_EQ(commandRecords.size(), static_cast<size_t>(kChunksPerSide));
  ASSERT_EQ(responseRecords.size(), static_cast<size_t>(kChunksPerSide));
  for (int n = 0; n < kChunksPerSide; ++n) {
    EXPECT_EQ(commandRecords[static_cast<size_t>(n)]->data, ChunkText('C', n));
    EXPECT_EQ(responseRecords[static_cast<size_t>(n)]->data, ChunkText('R', n));
  }
  std::string all;
  for (const auto& r : Doc().AllRecords()) all += r->data;
  ExpectInOrder(all, 'C', "all records");
  ExpectInOrder(all, 'R', "all records");

  EXPECT_EQ(panes_.Text(kTerminalPane), Expected(commandRecords));
  EXPECT_EQ(panes_.Text(kTopRightPane), Expected(responseRecords));
  std::string commandHex;
  for (const auto& r : commandRecords) commandHex += "\r\n" + r->timeStamp + CLintrovaUtil::FormatHexBytes(r->data);
  EXPECT_EQ(panes_.Text(kBottomLeftPane), commandHex);

  // In every pane, each time stamp is followed by its chunk's text before
  // anything else reaches that pane: no re-layout fell inside a chunk.
  std::array<bool, 4> stampPending{};
  for (const auto& call : panes_.Calls()) {
    if (call.kind != testing::PaneCall::Kind::Insert && call.kind != testing::PaneCall::Kind::Clear) continue;
    auto& pending = stampPending.at(static_cast<size_t>(call.pane));
    const bool stamp = call.kind == testing::PaneCall::Kind::Insert && call.text.rfind("\r\nT", 0) == 0;
    ASSERT_FALSE(pending && (stamp || call.kind == testing::PaneCall::Kind::Clear)) << "pane " << call.pane;
    pending = stamp;
  }

  // Every log line is whole: one chunk, its side's decoration and time stamp.
  const auto lines = log_.Lines();
  ASSERT_EQ(lines.size(), 2u * kChunksPerSide);
  std::string log;
  for (const auto& line : lines) {
    EXPECT_TRUE(line.rfind("\r\nCMD >> T", 0) == 0 || line.rfind("\r\nRES >> T", 0) == 0) << line;
    log += line;
  }
  ExpectInOrder(log, 'C', "log");
  ExpectInOrder(log, 'R', "log");
}

}  // namespace
}  // namespace lintrova
