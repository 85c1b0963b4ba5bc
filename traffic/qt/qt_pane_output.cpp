#include "traffic/qt/qt_pane_output.h"

#include "traffic/qt/readable_char.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "platform/free_memory.h"

namespace lintrova {

namespace {

QColor FromColourRef(int colour) { return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

bool ValidPane(int pane) { return pane >= 0 && pane < kPaneCount; }

// Text of one colour is appended to the newest run up to this size: a flood
// of small chunks makes few runs, and cutting the front of one stays cheap.
constexpr size_t kRunChars = 4096;

// After this much text has gone through the panes (and out of their
// scrollback again), the freed memory is given back to the system; and
// after the trims have dropped this much.
constexpr size_t kReleaseEveryChars = 64 * 1024 * 1024;
constexpr size_t kReleaseAfterTrimmedChars = 4 * 1024 * 1024;
constexpr int kLaterReleaseMs = 500;

// Where to cut the front of `text` so that at least `lines` line ends and
// `chars` characters go, ending just after a line end; text.size() when the
// whole of it must go.
size_t CutPosition(const std::string& text, size_t lines, size_t chars) {
  size_t cut = 0;
  for (size_t n = 0; n < lines; ++n) {
    const size_t at = text.find('\n', cut);
    if (at == std::string::npos) return text.size();
    cut = at + 1;
  }
  if (cut < chars) {
    const size_t at = text.find('\n', chars - 1);
    if (at == std::string::npos) return text.size();
    cut = at + 1;
  }
  return cut;
}

}  // namespace

QtPaneOutput::QtPaneOutput(const std::array<CPaneView*, kPaneCount>& views, QObject* parent)
    : QObject(parent), views_(views) {
  frameTimer_.setSingleShot(true);
  connect(&frameTimer_, &QTimer::timeout, this, &QtPaneOutput::ApplyFrame);
  clock_.start();
  // The text controls lay out lazily, so the scroll range grows after an
  // insertion; while auto-scroll is on, follow it to the end.
  for (CPaneView* view : views_) {
    QScrollBar* bar = view->edit()->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
      if (autoScroll_) bar->setValue(maximum);
    });
  }
}

// ---- producers (any thread) ---------------------------------------------------

void QtPaneOutput::InsertText(int pane, std::string_view text, int colour) {
  if (ValidPane(pane) && !text.empty()) Enqueue(pane, text, colour);
}

void QtPaneOutput::ClearPane(int pane) {
  if (!ValidPane(pane)) return;
  std::deque<Run> dropped;  // freed after the lock is let go
  std::lock_guard lock(mutex_);
  PaneQueue& queue = queues_[pane];
  dropped.swap(queue.runs);
  queue.lines = queue.chars = 0;
  queue.gap = false;
  queue.clear = true;
  lines_[pane] = LineState{};
  RequestFrameLocked();
}

void QtPaneOutput::MoveCaretToEnd(int pane) {
  if (!ValidPane(pane)) return;
  std::lock_guard lock(mutex_);
  queues_[pane].caret = true;
  RequestFrameLocked();
}

void QtPaneOutput::SetCaption(int pane, std::string_view caption) {
  if (!ValidPane(pane)) return;
  std::lock_guard lock(mutex_);
  queues_[pane].caption = std::string(caption);
  RequestFrameLocked();
}

void QtPaneOutput::Enqueue(int pane, std::string_view text, int colour) {
  std::lock_guard lock(mutex_);
  PaneQueue& queue = queues_[pane];
  // Into the newest run when it has the same colour and room, else a new one.
  const bool append =
      !queue.runs.empty() && queue.runs.back().colour == colour && queue.runs.back().text.size() < kRunChars;
  if (!append) queue.runs.push_back({{}, colour, 0});
  Run& run = queue.runs.back();
  const size_t before = run.text.size();
  size_t lines = 0;
  ConvertText(lines_[pane], text, run.text, lines);
  if (run.text.empty()) {  // the LF of a CR LF split over two chunks
    queue.runs.pop_back();
    return;
  }
  run.lines += lines;
  queue.lines += lines;
  queue.chars += run.text.size() - before;
  if (queue.lines > maxQueuedLines_ || queue.chars > kFloodChars) DropOldestLocked(queue);
  RequestFrameLocked();
}

// One request per frame: the first producer after a frame posts it.
void QtPaneOutput::RequestFrameLocked() {
  if (frameRequested_) return;
  frameRequested_ = true;
  QMetaObject::invokeMethod(this, &QtPaneOutput::ScheduleFrame, Qt::QueuedConnection);
}

// Under a flood the producers outrun any text control. The pane would show
// only the newest of what waits anyway (one frame holds no more than the
// bounds), so the oldest queued text goes now: whole runs from the front,
// then the front of the oldest run up to a line end. Each run is dropped
// once, so the cost per chunk stays constant.
void QtPaneOutput::DropOldestLocked(PaneQueue& queue) {
  while (queue.lines > maxQueuedLines_ || queue.chars > kFloodChars) {
    Run& front = queue.runs.front();
    const size_t excessLines = queue.lines > maxQueuedLines_ ? queue.lines - maxQueuedLines_ : 0;
    const size_t excessChars = queue.chars > kFloodChars ? queue.chars - kFloodChars : 0;
    const size_t cut = CutPosition(front.text, excessLines, excessChars);
    queue.gap = true;
    if (cut >= front.text.size()) {
      queue.lines -= front.lines;
      queue.chars -= front.text.size();
      queue.runs.pop_front();
      continue;
    }
    const auto dropped = static_cast<size_t>(std::count(front.text.begin(), front.text.begin() + cut, '\n'));
    front.text.erase(0, cut);
    front.lines -= dropped;
    queue.lines -= dropped;
    queue.chars -= cut;
  }
}

// Line ends as the panes show them: CR, LF, and CR LF as one, all "\n"; a
// line longer than kMaxLineChars goes on in a new line. Ordinary characters
// are copied a span at a time. Appends to `out`, counting the line ends it
// writes in `lines`.
void QtPaneOutput::ConvertText(LineState& state, std::string_view text, std::string& out, size_t& lines) const {
  size_t at = 0;
  while (at < text.size()) {
    const char ch = text[at];
    if (ch == '\r' || ch == '\n') {
      if (ch == '\r' || !state.lastWasCr) {
        out += '\n';
        ++lines;
        state.lineLength = 0;
      }
      state.lastWasCr = ch == '\r';
      ++at;
      continue;
    }
    if (state.lineLength >= kMaxLineChars) {
      out += '\n';
      ++lines;
      state.lineLength = 0;
    }
    const size_t limit = std::min(text.size(), at + static_cast<size_t>(kMaxLineChars - state.lineLength));
    size_t end = at;
    while (end < limit && text[end] != '\r' && text[end] != '\n') ++end;
    out.append(text.data() + at, end - at);
    state.lineLength += static_cast<int>(end - at);
    state.lastWasCr = false;
    at = end;
  }
}

size_t QtPaneOutput::Backlog() const {
  std::lock_guard lock(mutex_);
  size_t chars = 0;
  for (const PaneQueue& queue : queues_) chars += queue.chars;
  return chars;
}

int QtPaneOutput::TrimSlack(int scrollback) { return std::clamp(scrollback / 8, 64, 4096); }

size_t QtPaneOutput::QueuedLines(int pane) const {
  std::lock_guard lock(mutex_);
  return ValidPane(pane) ? queues_[pane].lines : 0;
}

bool QtPaneOutput::Idle() const {
  std::lock_guard lock(mutex_);
  return !frameRequested_;
}

// ---- the window thread ---------------------------------------------------------

void QtPaneOutput::SetScrollbackLines(int lines) {
  const int kept = std::max(lines, 1);
  scrollback_ = kept;
  // The panes trim themselves in batches (Trim); a document that dropped
  // its oldest block itself would do so in every frame.
  for (int pane = 0; pane < kPaneCount; ++pane) {
    views_[pane]->edit()->document()->setMaximumBlockCount(0);
    linesSinceTrim_[pane] = 0;
    Trim(pane);
  }
  std::lock_guard lock(mutex_);
  maxQueuedLines_ = std::min(kFloodLines, static_cast<size_t>(kept));
}

void QtPaneOutput::SetAutoScroll(bool on) {
  autoScroll_ = on;
  if (!on) return;
  scrollToEnd_.fill(true);
  FinishPanes();
}

void QtPaneOutput::Flush() {
  frameTimer_.stop();
  ApplyFrame();
}

// Frames start kFrameIntervalMs apart at most, and after a long frame the
// window rests as long as the frame took, so input and painting always get
// their turn. A chunk that comes a frame's interval or more after the last
// frame is shown at once. Traffic that has kept outrunning the frames for
// kSteadyAfterMs (every chunk came sooner) is shown every
// kSteadyFrameIntervalMs, until it slows down or the user types, clicks or
// scrolls.
void QtPaneOutput::ScheduleFrame() {
  const qint64 now = clock_.elapsed();
  if (now - lastFrameAtMs_ >= kFrameIntervalMs) {
    steadySinceMs_ = -1;  // the frames keep up with the traffic
  } else if (steadySinceMs_ < 0) {
    steadySinceMs_ = now;
  }
  const qint64 wait = NextFrameAt(now) - now;
  if (wait <= 0) {
    frameTimer_.stop();
    ApplyFrame();
  } else if (!frameTimer_.isActive()) {
    frameTimer_.start(static_cast<int>(wait));
  }
}

qint64 QtPaneOutput::NextFrameAt(qint64 now) const {
  return std::max(restUntilMs_, lastFrameAtMs_ + (Steady(now) ? kSteadyFrameIntervalMs : kFrameIntervalMs));
}

void QtPaneOutput::NoteInput() {
  steadySinceMs_ = -1;
  if (!frameTimer_.isActive()) return;
  const qint64 now = clock_.elapsed();
  frameTimer_.start(static_cast<int>(std::max<qint64>(0, NextFrameAt(now) - now)));
}

void QtPaneOutput::ApplyFrame() {
  const qint64 start = clock_.elapsed();
  bool changed = false;
  {
    std::array<PaneQueue, kPaneCount> taken;
    {
      std::lock_guard lock(mutex_);
      for (int pane = 0; pane < kPaneCount; ++pane) std::swap(taken[pane], queues_[pane]);
      frameRequested_ = false;
    }
    for (int pane = 0; pane < kPaneCount; ++pane) changed = ApplyPane(pane, taken[pane]) || changed;
    FinishPanes();
  }  // the frame's text is freed here, off the lock
  if (releaseMemory_ || charsSinceRelease_ > kReleaseEveryChars || charsTrimmed_ > kReleaseAfterTrimmedChars) {
    ReturnFreeMemoryToSystem();
    // Once more a little later: what the cleared text left behind (the
    // widgets' own caches, the records the document let go) is freed after
    // this frame, and the C library keeps it until told.
    if (!laterReleaseDue_) {
      laterReleaseDue_ = true;
      QTimer::singleShot(kLaterReleaseMs, this, [this] {
        laterReleaseDue_ = false;
        ReturnFreeMemoryToSystem();
      });
    }
    releaseMemory_ = false;
    charsSinceRelease_ = 0;
    charsTrimmed_ = 0;
  }
  const qint64 end = clock_.elapsed();
  lastFrameAtMs_ = start;
  restUntilMs_ = end + (end - start);
  if (changed) emit frameApplied();
}

// Shows what waited for one pane; false when nothing did.
bool QtPaneOutput::ApplyPane(int pane, PaneQueue& taken) {
  CPaneView* view = views_[pane];
  if (taken.caption)
    view->caption()->SetText(QString::fromLatin1(taken.caption->data(), static_cast<int>(taken.caption->size())));
  if (taken.clear) {
    view->edit()->clear();
    linesSinceTrim_[pane] = 0;
    releaseMemory_ = true;
  }
  if (!taken.runs.empty()) {
    QTextDocument* document = view->edit()->document();
    QScrollBar* bar = view->edit()->verticalScrollBar();
    // The text goes in at the end, below every line the pane shows but the
    // last ones. The text control would repaint the whole view for it; with
    // its layout's signals held back only the new text is repainted (after
    // the scroll, in FinishPanes), and only when the end is in view.
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const bool endInView = bar->value() >= bar->maximum() || autoScroll_;
    repaintFrom_[pane] = endInView ? document->lastBlock() : QTextBlock();
    const bool wasBlocked = layout->blockSignals(true);
    QTextCursor cursor(document);
    // Straight to the end inside the edit block: a cursor move would lay
    // out the line it starts from to find its place on it.
    cursor.beginEditBlock();
    cursor.setPosition(document->characterCount() - 1);
    // Text was dropped before these runs: they start a line of their own.
    if (taken.gap && cursor.block().length() > 1) cursor.insertBlock();
    InsertRuns(cursor, taken.runs);
    cursor.endEditBlock();
    layout->blockSignals(wasBlocked);
    // The scroll range, which lays out the lines at the end. A pane the
    // layout does not show lays out nothing until it is shown (it tells
    // its scroll range then, CRichEditComm::showEvent).
    if (view->edit()->isVisible()) emit layout->documentSizeChanged(layout->documentSize());
    charsSinceRelease_ += taken.chars;
    linesSinceTrim_[pane] += taken.lines;
    if (linesSinceTrim_[pane] >= static_cast<size_t>(TrimSlack(scrollback_))) Trim(pane);
    if (autoScroll_) scrollToEnd_[pane] = true;
  }
  if (taken.caret && autoScroll_) scrollToEnd_[pane] = true;
  return !taken.Empty();
}

// Runs of one colour go in as one piece of text.
void QtPaneOutput::InsertRuns(QTextCursor& cursor, const std::deque<Run>& runs) {
  std::string text;
  auto insert = [&](int colour) {
    QTextCharFormat format;
    format.setForeground(noColour_ ? QColor(Qt::black) : FromColourRef(colour));
    cursor.insertText(ReadableText(text), format);
    text.clear();
  };
  for (size_t i = 0; i < runs.size(); ++i) {
    text += runs[i].text;
    if (i + 1 == runs.size() || runs[i + 1].colour != runs[i].colour) insert(runs[i].colour);
  }
}

// Back to exactly the scrollback, in one removal of the oldest lines. It is
// an edit of its own: in the same edit block as the new text, the change
// would span the whole document and the text control would lay out every
// line again. While auto-scroll is off the view keeps the lines the user
// is reading where they were.
void QtPaneOutput::Trim(int pane) {
  QTextDocument* document = views_[pane]->edit()->document();
  const int excess = document->blockCount() - scrollback_;
  if (excess <= 0) return;
  repaintFrom_[pane] = QTextBlock();  // the whole view is repainted
  linesSinceTrim_[pane] = 0;
  QScrollBar* bar = views_[pane]->edit()->verticalScrollBar();
  const int linesBefore = document->lineCount();
  const int value = bar->value();
  const int end = document->findBlockByNumber(excess).position();
  QTextCursor cursor(document);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  charsTrimmed_ += static_cast<size_t>(end);
  if (!autoScroll_) bar->setValue(std::max(0, value - (linesBefore - document->lineCount())));
}

void QtPaneOutput::FinishPanes() {
  for (int pane = 0; pane < kPaneCount; ++pane) {
    if (scrollToEnd_[pane]) {
      scrollToEnd_[pane] = false;
      QScrollBar* bar = views_[pane]->edit()->verticalScrollBar();
      bar->setValue(bar->maximum());
    }
    if (repaintFrom_[pane].isValid()) views_[pane]->edit()->RepaintFrom(repaintFrom_[pane]);
    repaintFrom_[pane] = QTextBlock();
  }
}

}  // namespace lintrova
