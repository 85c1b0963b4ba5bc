// The session journal and the writer threads: the journal keeps every
// record the document makes (far more than its lists hold) and starts again
// at Clear All; its size limit drops the oldest part and says so; a journal
// whose session ended abruptly is found and read; a log on a medium nobody
// reads never holds the writer, and says once how much it lost.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "capture/line_writer_thread.h"
#include "capture/log_file.h"
#include "capture/save_page.h"
#include "capture/session_journal.h"
#include "cli/console_traffic.h"
#include "platform/user_prompt.h"
#include "tests/support/temp_dir.h"
#include "traffic/lintrova_doc.h"

namespace lintrova {
namespace {

using namespace std::chrono_literals;

std::vector<RecordPtr> ReadAll(const RecordSource& source, std::optional<Side> side = std::nullopt) {
  std::vector<RecordPtr> out;
  const auto cursor = source.Open(side);
  while (RecordPtr r = cursor->Next()) out.push_back(std::move(r));
  return out;
}

class SessionJournalTest : public ::testing::Test {
 protected:
  std::unique_ptr<SessionJournal> Make(std::uint64_t limit = SessionJournal::kDefaultLimit) {
    std::string error;
    auto journal = SessionJournal::Create((dir_ / "cache").string(), limit, &error);
    EXPECT_TRUE(journal) << error;
    return journal;
  }
  testing::TempDir dir_;
  Settings settings_;
  ConsolePanes panes_;
};

TEST_F(SessionJournalTest, KeepsEveryRecordOfTheDocumentAndStartsAgainAtClearAll) {
  auto journal = Make();
  CLintrovaDoc doc(settings_, {}, panes_);
  doc.SetDisconnected(false);
  doc.SetRecordJournal(journal.get());
  for (int n = 0; n < 1000; ++n) {
    const std::string command = "CMD" + std::to_string(n) + "\r";
    doc.EchoCommand(command.data(), command.size());
    const std::string answer = "answer " + std::to_string(n) + std::string("\0\r\n", 3);
    doc.ShowResponse(answer.data(), answer.size());
  }
  doc.ShowMarker("Disconnected");
  EXPECT_LE(doc.AllRecords().size(), 401u) << "the lists keep their bounds";
  const auto source = journal->Snapshot();
  const auto all = ReadAll(*source);
  // Every command and response, and the marker line, which a save of
  // either side holds too.
  ASSERT_EQ(all.size(), 2001u);
  EXPECT_EQ(source->Count(std::nullopt), 2000u) << "the traffic records";
  EXPECT_EQ(all.front()->data, "CMD0\r");
  EXPECT_EQ(all[1]->data, std::string("answer 0\0\r\n", 11));
  EXPECT_EQ(all[1999]->kind, Side::Response);
  EXPECT_TRUE(all.back()->marker);
  EXPECT_EQ(all.back()->data, "Disconnected");
  EXPECT_EQ(ReadAll(*source, Side::Command).size(), 1001u);
  EXPECT_EQ(source->LeftOut(), "");

  doc.ClearAll();
  const std::string after = "after";
  doc.EchoCommand(after.data(), after.size());
  const auto cleared = ReadAll(*journal->Snapshot());
  ASSERT_EQ(cleared.size(), 1u);
  EXPECT_EQ(cleared[0]->data, "after");
  EXPECT_EQ(ReadAll(*source).size(), 2001u) << "a snapshot taken before stays readable";

  const std::string folder = journal->Folder();
  doc.SetRecordJournal(nullptr);
  journal.reset();
  EXPECT_FALSE(std::filesystem::exists(folder)) << "removed when the session ends";
}

TEST_F(SessionJournalTest, TheSizeLimitDropsTheOldestPartAndSaysWhatWasLeftOut) {
  constexpr std::uint64_t kLimit = 256 << 10;
  auto journal = Make(kLimit);
  const std::string payload(1000, 'x');
  constexpr int kRecords = 2000;  // about 2 MB: eight times the limit
  for (int n = 0; n < kRecords; ++n)
    journal->Append(TrafficRecord{"", Side::Response, std::to_string(n) + ":" + payload, false});
  const auto source = journal->Snapshot();
  const auto kept = ReadAll(*source);
  ASSERT_FALSE(kept.empty());
  EXPECT_LT(kept.size(), static_cast<size_t>(kRecords));
  EXPECT_EQ(kept.back()->data, std::to_string(kRecords - 1) + ":" + payload) << "the newest part is kept";
  // The kept records run without a gap up to the newest.
  const int first = std::stoi(kept.front()->data);
  EXPECT_EQ(kept.size(), static_cast<size_t>(kRecords - first));
  size_t droppedBytes = 0;
  for (int n = 0; n < first; ++n) droppedBytes += std::to_string(n).size() + 1 + payload.size();
  const std::string leftOut = source->LeftOut();
  EXPECT_NE(leftOut.find(std::to_string(droppedBytes) + " bytes of traffic from "), std::string::npos) << leftOut;
  EXPECT_NE(leftOut.find("the log of the session holds them"), std::string::npos) << leftOut;
  std::uint64_t onDisk = 0;
  for (const auto& entry : std::filesystem::directory_iterator(journal->Folder())) onDisk += entry.file_size();
  EXPECT_LE(onDisk, kLimit + (kLimit / 4) + 70000) << "the journal stays near its limit";

  // The save starts with that line.
  SaveRecord record;
  record.source = source;
  SaveRequest request;
  request.html = false;
  EXPECT_EQ(SaveText(request, record).rfind(leftOut + "\r\n", 0), 0u);
}

// A session that ends without removing its journal (here a process that
// exits at once, as a crash would) leaves it to be found and read; one that
// ended before it recorded anything leaves nothing to offer, and its folder
// goes when the leftovers are looked for.
TEST_F(SessionJournalTest, AJournalLeftByAnAbruptEndIsFoundAndRead) {
  const std::string folder = (dir_ / "cache").string();
  const auto endAbruptlyAfter = [&folder](int records) {
    const pid_t child = ::fork();
    if (child == 0) {
      std::string error;
      auto journal = SessionJournal::Create(folder, SessionJournal::kDefaultLimit, &error);
      if (!journal) ::_exit(2);
      for (int n = 0; n < records; ++n)
        journal->Append(TrafficRecord{"", Side::Command, "line " + std::to_string(n), false});
      journal->Snapshot();  // written
      ::_exit(0);           // no destructor: as after SIGKILL
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  ASSERT_TRUE(endAbruptlyAfter(0));
  // Made a minute ago (a younger one may be a session about to lock it).
  const auto empty = std::filesystem::directory_iterator(folder)->path();
  const std::string name = empty.stem().string();
  const long long started = std::atoll(name.c_str() + name.find('-') + 1);
  std::filesystem::rename(empty, empty.parent_path() / (name.substr(0, name.find('-') + 1) +
                                                        std::to_string(started - 60'000) + ".session"));
  ASSERT_TRUE(endAbruptlyAfter(10));
  auto running = Make();  // a live session is never taken for a left-over one
  const auto leftovers = SessionJournal::LeftoverJournals(folder);
  ASSERT_EQ(leftovers.size(), 1u);
  size_t folders = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++folders;
  EXPECT_EQ(folders, 2u) << "the empty journal's folder is gone, the live session's stays";
  EXPECT_NE(leftovers[0], running->Folder());
  std::string error;
  const auto source = SessionJournal::OpenLeftover(leftovers[0], &error);
  ASSERT_TRUE(source) << error;
  const auto records = ReadAll(*source);
  ASSERT_EQ(records.size(), 10u);
  EXPECT_EQ(records[9]->data, "line 9");
  // The offer says when the session ran and how big its record is.
  const auto info = SessionJournal::DescribeLeftover(leftovers[0]);
  const auto now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  EXPECT_GT(info.startedMs, now - 600'000);
  EXPECT_GE(info.lastWrittenMs, info.startedMs - 1000);
  EXPECT_GT(info.bytes, 10u * 6);
  const std::string offer = LeftoverOfferText(info);
  EXPECT_NE(offer.find("ended abruptly"), std::string::npos) << offer;
  EXPECT_NE(offer.find(" bytes"), std::string::npos) << offer;
  EXPECT_NE(offer.find(leftovers[0]), std::string::npos) << offer;
  EXPECT_NE(offer.find("Session from 20"), std::string::npos) << offer;
  EXPECT_TRUE(SessionJournal::RemoveFolder(leftovers[0], &error)) << error;
  EXPECT_TRUE(SessionJournal::LeftoverJournals(folder).empty());
}

// The writer gathers texts before it writes them, yet never holds them back
// past its size bound, a Flush or its end: with a gathering time far longer
// than the test runs, texts that reach the bound are written without being
// asked for, and the rest by Flush and by the end of the thread, in order.
TEST(JournalWriterThread, GatheringEndsAtTheSizeBoundAFlushAndTheEnd) {
  std::mutex mutex;
  std::condition_variable grew;
  std::string written;
  auto writer = std::make_unique<LineWriterThread>(
      size_t{1} << 20, LineWriterThread::WhenFull::Wait,
      [&](std::string_view text) {
        std::lock_guard lock(mutex);
        written.append(text);
        grew.notify_all();
      },
      true, LineWriterThread::EndBatch{}, std::chrono::hours(1));
  const auto writtenReaches = [&](size_t size) {
    std::unique_lock lock(mutex);
    return grew.wait_for(lock, 60s, [&] { return written.size() >= size; });
  };
  const auto writtenNow = [&] {
    std::lock_guard lock(mutex);
    return written;
  };
  std::string expected;
  for (int n = 0; expected.size() < LineWriterThread::kGatherBytes; ++n) {
    const std::string record = std::to_string(n) + ":" + std::string(1000, 'r') + "\n";
    writer->Push(record);
    expected += record;
  }
  ASSERT_TRUE(writtenReaches(expected.size())) << "a batch at the size bound is written without a Flush";
  EXPECT_EQ(writtenNow(), expected);
  writer->Push("tail\n");
  writer->Flush();
  EXPECT_EQ(writtenNow(), expected + "tail\n");
  writer->Push("last\n");
  writer.reset();
  EXPECT_EQ(writtenNow(), expected + "tail\nlast\n") << "the end of the thread writes what it gathered";
}

// Nobody asks the journal to write (no save, no end): its records reach
// the file on the writer's own time, as a session that is killed relies on.
TEST_F(SessionJournalTest, RecordsReachTheFileWithoutASave) {
  auto journal = Make();
  for (int n = 0; n < 3; ++n) journal->Append(TrafficRecord{"", Side::Response, "VOL=4" + std::to_string(n), false});
  const auto onDisk = [&] {
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(journal->Folder())) bytes += entry.file_size();
    return bytes;
  };
  // The segment header, then three records of a 16-byte header and 6 bytes.
  const std::uintmax_t whole = 32 + 3 * (16 + 6);
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (onDisk() < whole && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(onDisk(), whole);
}

// A log on a FIFO that nobody reads: LogWrite never waits for it; what does
// not fit the queue is left out, and once the reader catches up the log
// says how much, once.
TEST(LogFileWriterThread, AStalledMediumNeverHoldsTheWriterAndTheLossIsToldOnce) {
  testing::TempDir dir;
  const std::string fifo = (dir / "slow.log").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::vector<std::string> warnings;
  std::mutex warningsMutex;
  CFileUtil log(
      [&](const SystemError& w) {
        std::lock_guard lock(warningsMutex);
        warnings.push_back(w.Message());
      },
      256 << 10);
  ASSERT_FALSE(log.LogOpen(fifo)) << "no error";
  const std::string line = "\r\nRES >> " + std::string(1000, 'y');
  auto writing = std::async(std::launch::async, [&] {
    for (int n = 0; n < 2000; ++n) log.LogWrite(line);  // 2 MB into a 64 KB pipe
  });
  const bool finished = writing.wait_for(60s) == std::future_status::ready;
  std::string text;
  const auto readSome = [&] {
    char buffer[65536];
    const ssize_t n = ::read(reader, buffer, sizeof buffer);
    if (n > 0) text.append(buffer, static_cast<size_t>(n));
    return n;
  };
  // On a failure this frees the writer before it is told.
  while (writing.wait_for(0s) != std::future_status::ready) readSome();
  ASSERT_TRUE(finished) << "LogWrite waited for the medium";
  // The reader catches up; then the next line brings the note.
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (log.Backlog() > 0 && std::chrono::steady_clock::now() < deadline) readSome();
  log.LogWrite("\r\nlast line");
  std::atomic<bool> flushed{false};
  std::thread flusher([&] {
    log.Flush();
    flushed = true;
  });
  while (!flushed && std::chrono::steady_clock::now() < deadline) readSome();
  flusher.join();
  while (readSome() > 0) {
  }
  ::close(reader);
  const size_t notes = [&] {
    size_t count = 0;
    for (size_t at = text.find("bytes of traffic from"); at != std::string::npos;
         at = text.find("bytes of traffic from", at + 1))
      ++count;
    return count;
  }();
  EXPECT_EQ(notes, 1u) << "the loss is told once, at the point where lines were left out";
  EXPECT_NE(text.find("are not in this log"), std::string::npos);
  EXPECT_NE(text.find("\r\nlast line"), std::string::npos) << "logging goes on after the loss";
  EXPECT_LT(text.size(), 2000 * line.size()) << "something was left out";
  std::lock_guard lock(warningsMutex);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("are not in this log"), std::string::npos) << warnings[0];
}

}  // namespace
}  // namespace lintrova
