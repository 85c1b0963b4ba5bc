// The panes as the document sees them. Calls come from any thread (socket
// readers, the script runner, the window thread); each is queued under a
// lock and the window thread applies the queue in batches on a short timer,
// so a device that floods the link costs the window one update every
// `kBatchIntervalMs` instead of one per chunk. A batch that would keep the
// window busy too long is applied in slices, with the event loop running in
// between.
//
// What the user sees is kept steady: text is appended with a cursor of its
// own, so the user's selection stays; while auto-scroll is off the view
// stays where the user scrolled it. Each pane keeps at most its scrollback
// of lines (the "ScrollbackLines" setting), dropping the oldest; a line that
// runs on without a break is shown in pieces of `kMaxLineChars`, so neither
// memory nor the time to lay out a line grows without bound. Each pane's
// text of a batch goes in as one edit block, so it is laid out once; a batch
// is applied in slices of `kSliceBytes` within `kDrainBudgetMs` per turn of
// the event loop.
#pragma once

#include <QObject>
#include <QTextCursor>
#include <QTimer>
#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "traffic/pane_output.h"
#include "traffic/qt/pane_views.h"

namespace lintrova {

class QtPaneOutput final : public QObject, public PaneOutput {
  Q_OBJECT

 public:
  static constexpr int kBatchIntervalMs = 30;
  static constexpr int kMaxLineChars = 1000;
  static constexpr size_t kSliceBytes = 64 * 1024;
  static constexpr int kDrainBudgetMs = 25;
  // More queued lines than this for one pane at a turn of the event loop is
  // a flood no one reads line by line: the pane skips to its newest lines.
  static constexpr size_t kFloodLines = 1000;

  explicit QtPaneOutput(const std::array<CPaneView*, kPaneCount>& views, QObject* parent = nullptr);

  // PaneOutput; safe from any thread.
  void InsertText(int pane, std::string_view text, int colour) override;
  void ClearPane(int pane) override;
  void MoveCaretToEnd(int pane) override;
  void SetCaption(int pane, std::string_view caption) override;

  // Window thread.
  void SetScrollbackLines(int lines);
  void SetNoColour(bool on) { noColour_ = on; }
  void SetAutoScroll(bool on);
  bool AutoScroll() const { return autoScroll_; }
  // Applies everything queued so far, now.
  void Flush();
  // Bytes of text waiting to be shown; safe from any thread.
  size_t Backlog() const;

 signals:
  // After each applied batch (window thread).
  void batchApplied();

 private:
  struct Op {
    enum Kind { kInsert, kClear, kCaret, kCaption } kind;
    int pane;
    std::string text;
    int colour;
    size_t lines = 0;  // line ends in `text` (inserts only)
  };
  // Window-thread state of one pane's text.
  struct PaneState {
    bool lastWasCr = false;
    int lineLength = 0;
    bool scrollToEnd = false;
  };

  void Enqueue(Op op);
  void DropWhatWouldScrollAwayLocked(int pane);
  void DropQueuedLinesLocked(int pane, size_t keep);
  void Drain();
  bool ApplySlice();
  void Apply(std::vector<Op>& ops);
  void InsertRun(QTextCursor& cursor, int pane, const std::string& text, int colour);
  QString ConvertText(PaneState& state, const std::string& text) const;
  void FinishPanes();

  std::array<CPaneView*, kPaneCount> views_;
  std::array<PaneState, kPaneCount> state_;  // window thread
  QTimer timer_;                             // window thread
  bool noColour_ = false;                    // window thread
  bool autoScroll_ = true;                   // window thread
  int scrollback_ = 20000;                   // window thread

  mutable std::mutex mutex_;
  std::vector<Op> queue_;       // guarded by mutex_
  size_t queuedBytes_ = 0;      // guarded by mutex_
  std::array<size_t, kPaneCount> queuedLines_{};  // guarded by mutex_
  std::atomic<int> keptLines_{20000};  // the scrollback, read by the producers
  bool drainScheduled_ = false; // guarded by mutex_
};

}  // namespace lintrova
