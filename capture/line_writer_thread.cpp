#include "capture/line_writer_thread.h"

#include <algorithm>

namespace lintrova {
namespace {

// The size at which consecutive texts stop sharing an item.
constexpr size_t kItemBytes = 65536;

}  // namespace

LineWriterThread::LineWriterThread(size_t boundBytes, WhenFull whenFull, WriteText write, bool mergeTexts,
                                   EndBatch endBatch, std::chrono::milliseconds gatherFor)
    : bound_(boundBytes == 0 ? 1 : boundBytes),
      whenFull_(whenFull),
      write_(std::move(write)),
      merge_(mergeTexts),
      endBatch_(std::move(endBatch)),
      gatherFor_(gatherFor),
      // Gathering never waits for more than half the bound, so a producer
      // never waits for room that a gathering writer holds back.
      gatherBytes_(std::max<size_t>(1, std::min(kGatherBytes, bound_ / 2))),
      thread_([this] { Run(); }) {}

LineWriterThread::~LineWriterThread() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

bool LineWriterThread::Push(std::initializer_list<std::string_view> parts) {
  size_t size = 0;
  for (const std::string_view part : parts) size += part.size();
  if (size == 0) return true;
  std::unique_lock lock(mutex_);
  // A text larger than the whole bound is taken when the queue is empty, so
  // that a waiting producer cannot wait for ever.
  const auto fits = [&] { return queuedBytes_ == 0 || queuedBytes_ + size <= bound_; };
  if (!fits()) {
    if (whenFull_ == WhenFull::Drop) return false;
    ++hurry_;  // the writer stops gathering: this producer waits for room
    wake_.notify_one();
    written_.wait(lock, [&] { return fits() || stop_; });
    --hurry_;
  }
  // The writer waits for texts only while the queue is empty, and gathers
  // until gatherBytes_: only those two moments need to wake it.
  const bool wake = queue_.empty() || (pendingBytes_ < gatherBytes_ && pendingBytes_ + size >= gatherBytes_);
  // Consecutive texts share one item: fewer allocations in a flood.
  if (!merge_ || queue_.empty() || queue_.back().action || queue_.back().text.size() >= kItemBytes) {
    queue_.push_back({});
    // A merging item is made once at its full size (a record or two past
    // kItemBytes), so appending never moves it.
    queue_.back().text.reserve(merge_ ? std::max(size, kItemBytes + 8192) : size);
    ++pushed_;
  }
  for (const std::string_view part : parts) queue_.back().text.append(part);
  queuedBytes_ += size;
  pendingBytes_ += size;
  lock.unlock();
  if (wake) wake_.notify_one();
  return true;
}

void LineWriterThread::PushAction(std::function<void()> action) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({{}, std::move(action)});
    ++pushed_;
    actionQueued_ = true;
  }
  wake_.notify_one();
}

void LineWriterThread::Flush() {
  std::unique_lock lock(mutex_);
  // Texts are only ever appended to an item still in the queue, so once
  // the items counted now are written, so is every text queued before.
  const size_t target = pushed_;
  if (finished_ >= target) return;
  ++hurry_;
  wake_.notify_one();
  written_.wait(lock, [&] { return finished_ >= target; });
  --hurry_;
}

size_t LineWriterThread::Backlog() const {
  std::lock_guard lock(mutex_);
  return queuedBytes_;
}

void LineWriterThread::Run() {
  std::vector<Item> batch;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopped and written
    if (!WriteNow()) wake_.wait_for(lock, gatherFor_, [&] { return WriteNow(); });
    batch.swap(queue_);
    pendingBytes_ = 0;
    actionQueued_ = false;
    lock.unlock();
    size_t bytes = 0;
    for (Item& item : batch) {
      if (item.action) item.action();
      else write_(item.text);
      bytes += item.text.size();
    }
    if (endBatch_) endBatch_();
    const size_t count = batch.size();
    batch.clear();
    lock.lock();
    // Room is made once the batch is written through, so a medium that
    // stalls in the middle of a batch frees nothing.
    queuedBytes_ -= bytes;
    finished_ += count;  // written through: Flush may return
    written_.notify_all();
  }
}

bool LineWriterThread::WriteNow() const {
  return stop_ || hurry_ > 0 || actionQueued_ || pendingBytes_ >= gatherBytes_;
}

}  // namespace lintrova
