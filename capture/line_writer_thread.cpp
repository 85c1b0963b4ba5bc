#include "capture/line_writer_thread.h"

namespace lintrova {

LineWriterThread::LineWriterThread(size_t boundBytes, WhenFull whenFull, WriteText write, bool mergeTexts,
                                   EndBatch endBatch)
    : bound_(boundBytes == 0 ? 1 : boundBytes),
      whenFull_(whenFull),
      write_(std::move(write)),
      merge_(mergeTexts),
      endBatch_(std::move(endBatch)),
      thread_([this] { Run(); }) {}

LineWriterThread::~LineWriterThread() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

bool LineWriterThread::Push(std::string_view text) {
  if (text.empty()) return true;
  std::unique_lock lock(mutex_);
  // A text larger than the whole bound is taken when the queue is empty, so
  // that a waiting producer cannot wait for ever.
  const auto fits = [&] { return queuedBytes_ == 0 || queuedBytes_ + text.size() <= bound_; };
  if (!fits()) {
    if (whenFull_ == WhenFull::Drop) return false;
    written_.wait(lock, [&] { return fits() || stop_; });
  }
  // Consecutive texts share one item: fewer allocations in a flood.
  if (merge_ && !queue_.empty() && !queue_.back().action && queue_.back().text.size() < 65536)
    queue_.back().text.append(text);
  else {
    queue_.push_back({std::string(text), {}});
    ++pushed_;
  }
  queuedBytes_ += text.size();
  lock.unlock();
  wake_.notify_one();
  return true;
}

void LineWriterThread::PushAction(std::function<void()> action) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({{}, std::move(action)});
    ++pushed_;
  }
  wake_.notify_one();
}

void LineWriterThread::Flush() {
  std::unique_lock lock(mutex_);
  // Texts are only ever appended to an item still in the queue, so once
  // the items counted now are written, so is every text queued before.
  const size_t target = pushed_;
  written_.wait(lock, [&] { return finished_ >= target; });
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
    batch.swap(queue_);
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

}  // namespace lintrova
