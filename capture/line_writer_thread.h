// A writer thread with a bounded queue: traffic threads hand it finished
// text (log lines, journal records) and go on at once; the thread writes
// the text in batches, so a slow medium (a USB stick, a network share, a
// pipe read slowly) never holds a reader, the panes, the menus or the end of
// a session that waits on the document's lock.
//
// The bound is in bytes. What happens when it is reached is chosen per
// queue: a log drops the text and counts it (Push returns false; the owner
// says in the log how much was lost and from when), the session journal
// waits for room, so it never loses a record and its memory stays bounded.
//
// Besides text, the queue carries actions (open another file, close it,
// empty the journal), run on the writer thread in their place among the
// texts, so that every line goes to the file that was open when it was
// written.
//
// Gathering: the writer wakes when texts arrive in an empty queue, then
// gathers for up to `gatherFor` (or until 64 KB wait) before it writes, so
// that a flood of small records costs one wake-up and one write per batch
// rather than one per record. A Flush, an action, a producer waiting for
// room and the end of the thread cut the gathering short.
//
// Thread-safe: any thread may push; the writer callbacks run on the writer
// thread only, never while the queue's lock is held.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace lintrova {

class LineWriterThread {
 public:
  enum class WhenFull { Drop, Wait };
  // How long the writer gathers texts before it writes them (see above).
  static constexpr std::chrono::milliseconds kGatherFor{10};
  static constexpr size_t kGatherBytes = 64 * 1024;
  // Writes a run of texts, joined, in their order (writer thread).
  using WriteText = std::function<void(std::string_view text)>;

  // Called after each batch of texts (writer thread).
  using EndBatch = std::function<void()>;

  // `mergeTexts`: consecutive texts may reach `write` joined (the journal);
  // without it each text arrives alone (the log, which rolls over between
  // lines).
  LineWriterThread(size_t boundBytes, WhenFull whenFull, WriteText write, bool mergeTexts = true,
                   EndBatch endBatch = {}, std::chrono::milliseconds gatherFor = kGatherFor);
  // Writes what is queued, then ends the thread.
  ~LineWriterThread();
  LineWriterThread(const LineWriterThread&) = delete;
  LineWriterThread& operator=(const LineWriterThread&) = delete;

  // Queues `text`. False when the queue was full and the text was dropped
  // (WhenFull::Drop); with WhenFull::Wait it waits for room instead.
  bool Push(std::string_view text) { return Push({text}); }
  // Queues the parts as one text, without joining them first (a journal
  // record: its header, its stamp and its data).
  bool Push(std::initializer_list<std::string_view> parts);
  // Queues an action to run on the writer thread after what is queued now.
  void PushAction(std::function<void()> action);
  // Waits until everything queued before the call has been written.
  void Flush();
  // The bytes queued and not yet written.
  size_t Backlog() const;
  size_t Bound() const { return bound_; }

 private:
  struct Item {
    std::string text;
    std::function<void()> action;  // set for an action, text empty
  };
  void Run();
  // True when the writer should stop gathering and write (mutex_ held).
  bool WriteNow() const;

  const size_t bound_;
  const WhenFull whenFull_;
  WriteText write_;
  const bool merge_;
  EndBatch endBatch_;
  const std::chrono::milliseconds gatherFor_;
  const size_t gatherBytes_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;     // the writer: work or stop
  std::condition_variable written_;  // producers: room, or a batch finished
  // Guarded by mutex_.
  std::vector<Item> queue_;
  size_t queuedBytes_ = 0;   // in queue_ and in the batch being written
  size_t pendingBytes_ = 0;  // in queue_ only
  int hurry_ = 0;            // Flush calls and producers waiting for room
  bool actionQueued_ = false;
  size_t pushed_ = 0;    // items ever queued
  size_t finished_ = 0;  // items ever written
  bool stop_ = false;
  std::thread thread_;  // last: starts after the fields above exist
};

}  // namespace lintrova
