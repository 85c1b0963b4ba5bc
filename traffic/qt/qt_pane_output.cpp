#include "traffic/qt/qt_pane_output.h"

#include "traffic/qt/readable_char.h"

#include <QScrollBar>
#include <QElapsedTimer>
#include <QTextCursor>
#include <algorithm>
#include <optional>

namespace lintrova {

namespace {

QColor FromColourRef(int colour) {
  return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

bool ValidPane(int pane) { return pane >= 0 && pane < kPaneCount; }

}  // namespace

namespace {

// Line ends as the panes count them: CR, LF, and CR LF as one.
size_t CountLineEnds(const std::string& text) {
  size_t count = 0;
  char previous = 0;
  for (const char ch : text) {
    if (ch == '\r' || (ch == '\n' && previous != '\r')) ++count;
    previous = ch;
  }
  return count;
}

}  // namespace

QtPaneOutput::QtPaneOutput(const std::array<CPaneView*, kPaneCount>& views, QObject* parent)
    : QObject(parent), views_(views) {
  timer_.setSingleShot(true);
  timer_.setInterval(kBatchIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &QtPaneOutput::Drain);
  // The text controls lay out lazily, so the scroll range grows after an
  // insertion; while auto-scroll is on, follow it to the end.
  for (CPaneView* view : views_) {
    QScrollBar* bar = view->edit()->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
      if (autoScroll_) bar->setValue(maximum);
    });
  }
}

void QtPaneOutput::Enqueue(Op op) {
  if (!ValidPane(op.pane)) return;
  bool schedule = false;
  if (op.kind == Op::kInsert) op.lines = CountLineEnds(op.text);
  {
    std::lock_guard lock(mutex_);
    queuedBytes_ += op.text.size();
    const int pane = op.pane;
    queuedLines_[pane] += op.lines;
    queue_.push_back(std::move(op));
    if (queuedLines_[pane] > 2 * static_cast<size_t>(keptLines_.load())) DropWhatWouldScrollAwayLocked(pane);
    schedule = !drainScheduled_;
    drainScheduled_ = true;
  }
  // Start the batch timer on the window thread.
  if (schedule) QMetaObject::invokeMethod(this, [this] { timer_.start(); }, Qt::QueuedConnection);
}

// Under a flood the producers outrun the text controls. Text that would
// scroll out of a pane's scrollback before it is ever shown is dropped from
// the queue instead of being laid out and trimmed again: the pane then shows
// exactly what it would have shown, and neither the queue's memory nor the
// time until everything is shown grows with the flood. The records and the
// log keep every byte.
void QtPaneOutput::DropWhatWouldScrollAwayLocked(int pane) {
  DropQueuedLinesLocked(pane, static_cast<size_t>(keptLines_.load()));
}

// Drops the oldest queued text of `pane` until at most `keep` lines remain.
void QtPaneOutput::DropQueuedLinesLocked(int pane, size_t keep) {
  if (queuedLines_[pane] <= keep) return;
  size_t excess = queuedLines_[pane] - keep;
  std::vector<Op> kept;
  kept.reserve(queue_.size());
  for (Op& op : queue_) {
    if (excess > 0 && op.kind == Op::kInsert && op.pane == pane && op.lines <= excess) {
      excess -= op.lines;
      queuedLines_[pane] -= op.lines;
      queuedBytes_ -= op.text.size();
      continue;
    }
    kept.push_back(std::move(op));
  }
  queue_ = std::move(kept);
}

void QtPaneOutput::InsertText(int pane, std::string_view text, int colour) {
  if (!text.empty()) Enqueue({Op::kInsert, pane, std::string(text), colour});
}
void QtPaneOutput::ClearPane(int pane) { Enqueue({Op::kClear, pane, {}, 0}); }
void QtPaneOutput::MoveCaretToEnd(int pane) { Enqueue({Op::kCaret, pane, {}, 0}); }
void QtPaneOutput::SetCaption(int pane, std::string_view caption) {
  Enqueue({Op::kCaption, pane, std::string(caption), 0});
}

size_t QtPaneOutput::Backlog() const {
  std::lock_guard lock(mutex_);
  return queuedBytes_;
}

void QtPaneOutput::SetScrollbackLines(int lines) {
  scrollback_ = std::max(lines, 1);
  keptLines_ = scrollback_;
  // The document drops the oldest blocks itself, once per edit block.
  for (CPaneView* view : views_) view->edit()->document()->setMaximumBlockCount(scrollback_);
}

void QtPaneOutput::SetAutoScroll(bool on) {
  autoScroll_ = on;
  if (!on) return;
  for (auto& state : state_) state.scrollToEnd = true;
  FinishPanes();
}

void QtPaneOutput::Flush() {
  while (ApplySlice()) {
  }
  timer_.stop();
}

void QtPaneOutput::Drain() {
  // Slices until the time budget is spent; what is left comes in the next
  // turn of the event loop, after the input and paint events waiting.
  QElapsedTimer spent;
  spent.start();
  bool more = true;
  while (more && spent.elapsed() < kDrainBudgetMs) more = ApplySlice();
  if (more) QMetaObject::invokeMethod(this, &QtPaneOutput::Drain, Qt::QueuedConnection);
}

// Takes at most kSliceBytes of queued text and shows it; true when more is
// waiting.
bool QtPaneOutput::ApplySlice() {
  std::vector<Op> ops;
  bool more = false;
  {
    std::lock_guard lock(mutex_);
    // A flood: the window would spend seconds laying out text that scrolls
    // by unread. Show the newest lines at once instead; the records, the
    // log and the saves keep every byte.
    for (int pane = 0; pane < kPaneCount; ++pane)
      if (queuedLines_[pane] > kFloodLines) DropQueuedLinesLocked(pane, kFloodLines);
    size_t taken = 0, bytes = 0;
    while (taken < queue_.size() && bytes < kSliceBytes) {
      queuedLines_[queue_[taken].pane] -= queue_[taken].lines;
      bytes += queue_[taken++].text.size();
    }
    ops.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.begin() + taken));
    queue_.erase(queue_.begin(), queue_.begin() + taken);
    queuedBytes_ -= bytes;
    more = !queue_.empty();
    drainScheduled_ = more;
  }
  if (ops.empty()) return false;
  Apply(ops);
  emit batchApplied();
  return more;
}

void QtPaneOutput::Apply(std::vector<Op>& ops) {
  // A pane cleared later in the batch need not show what came before.
  std::array<size_t, kPaneCount> lastClear{};
  for (size_t i = 0; i < ops.size(); ++i)
    if (ops[i].kind == Op::kClear) lastClear[ops[i].pane] = i + 1;

  // One edit block per pane and batch: the control lays the new text out
  // once, not once per chunk.
  std::array<std::optional<QTextCursor>, kPaneCount> cursors;
  auto closeBlock = [&cursors](int pane) {
    if (cursors[pane]) cursors[pane]->endEditBlock();
    cursors[pane].reset();
  };
  for (size_t i = 0; i < ops.size(); ++i) {
    Op& op = ops[i];
    const int pane = op.pane;
    switch (op.kind) {
      case Op::kInsert:
        if (i + 1 < lastClear[pane]) break;
        if (!cursors[pane]) {
          cursors[pane].emplace(views_[pane]->edit()->document());
          cursors[pane]->movePosition(QTextCursor::End);
          cursors[pane]->beginEditBlock();
        }
        InsertRun(*cursors[pane], pane, op.text, op.colour);
        break;
      case Op::kClear:
        if (i + 1 < lastClear[pane]) break;
        closeBlock(pane);
        views_[pane]->edit()->clear();
        state_[pane] = PaneState{};
        break;
      case Op::kCaret:
        state_[pane].scrollToEnd = autoScroll_;
        break;
      case Op::kCaption:
        views_[pane]->caption()->SetText(QString::fromLatin1(op.text.data(), static_cast<int>(op.text.size())));
        break;
    }
  }
  for (int pane = 0; pane < kPaneCount; ++pane) closeBlock(pane);
  FinishPanes();
}

QString QtPaneOutput::ConvertText(PaneState& state, const std::string& text) const {
  QString out;
  out.reserve(static_cast<int>(text.size()) + static_cast<int>(text.size()) / kMaxLineChars + 1);
  for (const char ch : text) {
    if (ch == '\r' || (ch == '\n' && !state.lastWasCr)) {
      out += QLatin1Char('\n');
      state.lineLength = 0;
    } else if (ch != '\n') {
      if (state.lineLength >= kMaxLineChars) {
        out += QLatin1Char('\n');
        state.lineLength = 0;
      }
      out += ReadableChar(static_cast<unsigned char>(ch));
      ++state.lineLength;
    }
    state.lastWasCr = ch == '\r';
  }
  return out;
}

void QtPaneOutput::InsertRun(QTextCursor& cursor, int pane, const std::string& text, int colour) {
  QTextCharFormat format;
  format.setForeground(noColour_ ? QColor(Qt::black) : FromColourRef(colour));
  cursor.insertText(ConvertText(state_[pane], text), format);
  if (autoScroll_) state_[pane].scrollToEnd = true;
}

void QtPaneOutput::FinishPanes() {
  for (int pane = 0; pane < kPaneCount; ++pane) {
    if (!state_[pane].scrollToEnd) continue;
    state_[pane].scrollToEnd = false;
    QScrollBar* bar = views_[pane]->edit()->verticalScrollBar();
    bar->setValue(bar->maximum());
  }
}

}  // namespace lintrova
