// The panes as the document sees them. Calls come from any thread (socket
// readers, the script runner, the window thread). Each pane has a queue of
// its own under one short lock; the window thread takes all four queues at
// once in a frame (an O(1) swap, so a producer never waits for the window's
// work) and shows them, at most ~30 frames a second, so a device that floods
// the link costs the window one update per frame instead of one per chunk.
//
// Cost per chunk is constant and memory is bounded, whatever the rate:
//   * the producer converts a chunk's line ends and cuts long lines as it
//     queues it, so the queue counts exactly the lines the pane will get;
//   * a pane's queue keeps at most its newest `kFloodLines` lines and
//     `kFloodChars` characters: nobody reads a flood line by line, and one
//     frame never lays out more than that. Older queued text is dropped from
//     the front, whole runs at a time (O(1) per chunk);
//   * caret moves, captions and clears collapse into one per pane and frame;
//   * each pane's text of a frame goes in as one edit block, so the control
//     lays it out once and trims its scrollback once.
// The records, the log and the saves keep every byte; under a flood only the
// pane's scrollback has gaps.
//
// What the user sees is kept steady: text is appended with a cursor of its
// own, so the user's selection stays; while auto-scroll is off the view
// stays where the user scrolled it. Each pane keeps its newest scrollback
// of lines (the "ScrollbackLines" setting); a line that runs on without a
// break is shown in pieces of `kMaxLineChars`.
//
// A day of light traffic costs little once the scrollback is full:
//   * the oldest lines go in batches, not one frame at a time: once at
//     least `TrimSlack` lines came in since the last trim, a pane over its
//     scrollback goes back to exactly its scrollback in one removal (an edit
//     of its own, so the text control lays out nothing but the lines it
//     shows). So a pane holds at most its scrollback plus the slack, and a
//     trickle pays for a trim every few seconds instead of every frame;
//   * frames follow the traffic: one per arriving chunk, at most ~30 a
//     second; traffic that outruns that for a second is steady and shown
//     10 times a second until it slows down or the user types, clicks or
//     scrolls; no timer runs while nothing arrives;
//   * a frame lays out and paints only what is new: a pane the layout
//     hides takes its text without laying it out (until it is shown), the
//     scroll bar is repainted only when its look changes;
//   * memory goes back to the system after a clear, and after the trims
//     have dropped a good deal of text.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTextBlock>
#include <QTimer>
#include <array>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "traffic/pane_output.h"
#include "traffic/qt/pane_views.h"

class QTextCursor;

namespace lintrova {

class QtPaneOutput final : public QObject, public PaneOutput {
  Q_OBJECT

 public:
  // Frames start at least this far apart (about 30 a second), and a frame
  // that took long is followed by as long a rest for input and painting.
  static constexpr int kFrameIntervalMs = 33;
  // Traffic whose chunks have kept coming sooner than kFrameIntervalMs
  // after the last frame for this long is steady, and is shown at this
  // rate (10 frames a second) until it slows down or the user does
  // something (NoteInput). Each frame scrolls the view of every shown pane
  // and paints its new lines whatever their number, so the rate, not the
  // traffic, sets the window's cost of a steady stream.
  static constexpr int kSteadyAfterMs = 1000;
  static constexpr int kSteadyFrameIntervalMs = 100;
  static constexpr int kMaxLineChars = 1000;
  // The most a pane takes in one frame; more queued than this is a flood,
  // and the pane skips to its newest text.
  static constexpr size_t kFloodLines = 1000;
  static constexpr size_t kFloodChars = 64 * 1024;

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
  // Shows everything queued so far, now.
  void Flush();
  // The user typed, clicked or scrolled: frames go back to their full rate,
  // so what the device answers shows at once.
  void NoteInput();
  // Nothing queued and no frame waiting.
  bool Idle() const;
  // Lines a pane may hold over its scrollback before the oldest go in one
  // batch.
  static int TrimSlack(int scrollback);
  // The least time between the starts of two frames just now:
  // kFrameIntervalMs, or kSteadyFrameIntervalMs under steady traffic.
  int FrameIntervalMs() const { return Steady(clock_.elapsed()) ? kSteadyFrameIntervalMs : kFrameIntervalMs; }
  // Whether a timer of the panes is running (none is while nothing arrives).
  bool TimerActive() const { return frameTimer_.isActive(); }

  // Safe from any thread: characters waiting to be shown, and one pane's
  // queued line ends (both within the bounds above).
  size_t Backlog() const;
  size_t QueuedLines(int pane) const;

 signals:
  // After each frame that changed a pane (window thread).
  void frameApplied();

 private:
  // Text of one colour, line ends already "\n", long lines already cut.
  struct Run {
    std::string text;
    int colour;
    size_t lines;  // "\n" in text
  };
  // What waits for one pane. Guarded by mutex_.
  struct PaneQueue {
    bool clear = false;  // empty the pane before the runs
    bool gap = false;    // older text was dropped: the runs start a new line
    bool caret = false;  // move to the end (auto-scroll)
    std::optional<std::string> caption;
    std::deque<Run> runs;
    size_t lines = 0, chars = 0;
    bool Empty() const { return !clear && !caret && !caption && runs.empty(); }
  };
  // The producers' view of the text stream of one pane, for the line-end
  // conversion. Guarded by mutex_.
  struct LineState {
    bool lastWasCr = false;
    int lineLength = 0;
  };

  void Enqueue(int pane, std::string_view text, int colour);
  void RequestFrameLocked();
  void DropOldestLocked(PaneQueue& queue);
  void ConvertText(LineState& state, std::string_view text, std::string& out, size_t& lines) const;
  void ScheduleFrame();
  qint64 NextFrameAt(qint64 now) const;
  bool Steady(qint64 now) const { return steadySinceMs_ >= 0 && now - steadySinceMs_ >= kSteadyAfterMs; }
  void ApplyFrame();
  bool ApplyPane(int pane, PaneQueue& taken);
  void InsertRuns(QTextCursor& cursor, const std::deque<Run>& runs);
  void Trim(int pane);
  void FinishPanes();

  std::array<CPaneView*, kPaneCount> views_;
  std::array<bool, kPaneCount> scrollToEnd_{};        // window thread
  std::array<size_t, kPaneCount> linesSinceTrim_{};   // window thread
  std::array<QTextBlock, kPaneCount> repaintFrom_{};  // window thread: new text from here
  QTimer frameTimer_;                                 // window thread
  QElapsedTimer clock_;                               // window thread
  qint64 lastFrameAtMs_ = 0;                          // window thread: when the last frame started
  qint64 restUntilMs_ = 0;                            // window thread: after a long frame
  qint64 steadySinceMs_ = -1;                         // window thread: frames outrun since then
  bool releaseMemory_ = false;                        // window thread: a pane was emptied
  size_t charsSinceRelease_ = 0;                      // window thread: text that went into the panes
  size_t charsTrimmed_ = 0;                           // window thread: text the trims dropped since a release
  int scrollback_ = 20000;                            // window thread
  bool laterReleaseDue_ = false;                      // window thread
  bool noColour_ = false;                             // window thread
  bool autoScroll_ = true;                            // window thread

  mutable std::mutex mutex_;
  std::array<PaneQueue, kPaneCount> queues_;  // guarded by mutex_
  std::array<LineState, kPaneCount> lines_;   // guarded by mutex_
  bool frameRequested_ = false;               // guarded by mutex_
  size_t maxQueuedLines_ = kFloodLines;       // guarded by mutex_: no more than the pane keeps
};

}  // namespace lintrova
