// CLintrovaDoc: the document. Every command and every chunk of response data
// enters here. The document keeps the view state (the layout, the toggles
// of the Edit and View menus, auto-scroll, the status text, the typed line)
// and coordinates three parts that each do one thing:
//   RecordStore    the record lists and their overflow rule, the plain text
//                  copies, the hand-off to the journal and the log writer;
//   ChunkClock     time stamps, "+t" time and the response latency;
//   ChunkRenderer  the pane text, the hexadecimal form and the log line,
//                  made once per chunk.
// It shows each chunk in the panes of the current layout and rebuilds the
// panes from the records after a view change.
//
// Threads: the window thread, the two socket reader threads and the script
// runner thread all enter it. One mutex (`mutex_`) guards every field below
// it and the three parts, and the pane and log output of a chunk happen
// while it is held, so each side's chunks keep their order in the records,
// the panes, the journal and the log, and a re-layout never falls between
// the pieces of one chunk. Nothing here prompts the user while holding it.
// Callbacks handed in (the response observer) run before the lock is taken.
//
// Lock order: the document's mutex first; while it is held, only the locks
// of the queues behind it are taken, each on its own and briefly: the
// panes' queue to the window thread (PaneOutput), the log's writer queue
// (LogWriter) and the journal's writer queue (RecordJournal). None of them
// calls back into the document, and their writer threads write files
// without any of these locks, so a slow log medium never holds the
// document. The one wait under the lock is the journal's, for room when
// its bounded queue is full, so that it never loses a record. Code that
// holds one of those queue locks must never call into the document.
//
// Settings: the document reads the Settings it is given under its lock and
// changes them only under its lock, on the window thread (the menu toggles
// and ApplySettings). Other window-thread code may therefore read them
// without the lock, but must change them only through ApplySettings.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/command_line.h"
#include "settings/settings.h"
#include "traffic/last_commands.h"
#include "settings/connection_parameters.h"
#include "traffic/chunk_clock.h"
#include "traffic/chunk_renderer.h"
#include "traffic/chunk_timing.h"
#include "traffic/log_lines.h"
#include "traffic/log_writer.h"
#include "traffic/pane_output.h"
#include "traffic/pane_roles.h"
#include "traffic/record_journal.h"
#include "traffic/record_store.h"
#include "traffic/render.h"
#include "traffic/time_stamp.h"
#include "traffic/traffic_record.h"
#include "traffic/traffic_sink.h"

namespace lintrova {

inline constexpr int kBlack = 0;
inline constexpr std::string_view kAutoScrollOffText = "Please press <TAB> to re-enable auto-scrolling";
inline constexpr std::string_view kReadyText = "For Help, press F1";
inline constexpr int kScriptGreen = 52224;  // red 0, green 204, blue 0

class CLintrovaDoc final : public TrafficSink {
 public:
  CLintrovaDoc(Settings& settings, DocumentFlags flags, PaneOutput& panes);

  // TrafficSink. A chunk longer than kRecordCapacity is handled as several
  // chunks of at most that size, in order.
  void EchoCommand(const char* data, size_t length) override;
  void ShowResponse(const char* data, size_t length) override;
  void EchoTypedChar(char ch) override;
  void CommitTypedLine() override;
  // "--- <time stamp> text ---" on a line of its own in every pane of the
  // layout, kept as a marker record in the lists of both sides (so a
  // re-layout and the saves keep it) and written to the log while logging
  // is on, whatever side the log takes.
  void ShowMarker(std::string_view text) override;
  void MarkTypedLineNotSent(std::string_view reason) override;
  void CommandWritten() override;

  // A record read back from a traffic file: stored with its own time stamp
  // and shown as stored records are shown when the panes are rebuilt.
  void ImportRecord(const TrafficRecord& record);

  // Edit > Clear All.
  void ClearAll();
  // Clear Pane in the context menu of `pane` (0..3).
  void ClearPane(int pane);
  // Rebuilds the four panes for the current layout from the records (or from
  // the plain copies) and sets their captions.
  void ReLayout();

  // Menu commands that change state. Each layout or rendering change commits
  // a pending typed line and re-lays the panes.
  void ToggleTimeStamp();
  void ToggleAllChunkTimeStamps();
  void SetSplitType(int splitType);  // No Split 2, Horizontal 1, Vertical 0, 4 Views 3
  // The Hexadecimal command; false (nothing done) in the 4 Views layout.
  bool ToggleHexadecimal();
  void ToggleLineBreakInHex();
  void ToggleCrToCrLf();
  // A confirmed dialog (view options, character mapping, string filters):
  // the change is made under the document's lock, then the break pattern is
  // rebuilt, a pending typed line committed and the panes re-laid.
  void ApplySettings(const std::function<void(Settings&)>& change);

  // Auto-scroll: switched off by the user scrolling a pane, on by Tab. The
  // status line's message area tells the user how to switch it on again.
  void SetAutoScroll(bool on);
  void SetWindowStatus(WindowStatus* status);
  // While the connection is down the command side ignores calls. The
  // document watches the connection manager's "disconnected" flag (set once,
  // before traffic starts); without one it keeps its own, set here.
  void WatchDisconnectedFlag(const std::atomic<bool>& flag) { disconnected_ = &flag; }
  void SetDisconnected(bool disconnected);
  // The connection the captions name (Rarura ports and addresses).
  void SetConnection(const ConnectionParameters& connection);

  // Logging: where the lines go and what is logged. The writer must outlive
  // the document or be replaced first.
  void SetLogWriter(LogWriter* writer);
  void SetLogging(const LogOptions& options);
  void SetScriptHexLogging(bool on);
  // Every record and marker also goes to `journal` (nullptr: none); it
  // must outlive the document or be replaced first.
  void SetRecordJournal(RecordJournal* journal);

  // Called with each response chunk on the calling thread before the chunk
  // is taken in, outside the lock (a script's wait for the device's login).
  using ResponseObserver = std::function<void(std::string_view chunk)>;
  void SetResponseObserver(ResponseObserver observer);
  void SetTimeStampSource(TimeStampSource source);
  // Where the chunk timing (time between chunks, response latency, silence)
  // takes the time from; tests replace it.
  using ClockSource = ChunkClock::ClockSource;
  void SetClockSource(ClockSource clock);
  // The time from the last command to the first chunk of its answer, as
  // recorded when that chunk arrived; nullopt before the first answer.
  std::optional<Microseconds> LastLatency() const;

  // State, for menus and tests. The first three never wait for the lock.
  bool TimeStampOn() const;
  bool AutoScroll() const;
  bool PanesEmpty() const;
  bool ResponseOpen() const;
  bool TypedLinePending() const;
  bool Disconnected() const { return disconnected_->load(); }
  LogOptions Logging() const;
  std::vector<RecordPtr> CommandRecords() const;
  std::vector<RecordPtr> ResponseRecords() const;
  std::vector<RecordPtr> AllRecords() const;
  PlainCopies Copies() const;
  LastCommands& lastCommands() { return lastCommands_; }
  const LastCommands& lastCommands() const { return lastCommands_; }

 private:
  void EchoCommandLocked(std::string_view data);
  void ShowResponseLocked(std::string_view data);
  void CommitTypedLineLocked();
  void AddMarkerLocked(std::string_view text);
  void ShowMarkerRecord(const TrafficRecord& record, const PaneList& panes);
  PaneList MarkerPanes(const PaneRoles& roles) const;
  void StartTypedLineLocked(MonotonicClock::time_point now);
  void ShowScriptLine(std::string_view data, const PaneRoles& roles);
  void ShowChunk(Side side, std::string_view data, const std::string& timeStamp, const PaneRoles& roles, bool replay,
                 bool breakBefore = false);
  // The stamp text of a chunk made now: the time stamp when it is on, the
  // "+t" gap when the timing option is on.
  std::string StampText(bool timeStamp, MonotonicClock::time_point now) const;
  // The latency mark of a response chunk (and the status bar's latency)
  // when the chunk is the first of an answer and the timing option is on.
  std::string LatencyText(MonotonicClock::time_point now);
  void Insert(const PaneList& panes, std::string_view text, int colour);
  void Insert(int pane, std::string_view text, int colour);
  void MoveCaretsIfAutoScroll();
  void AddRecord(Side side, std::string timeStamp, std::string_view data, bool breakBefore = false);
  void ClearSide(Side side);
  void ReLayoutLocked();
  bool UsePlainCopies() const;
  void RefillFromCopies(const PaneRoles& roles);
  void ReplayRecords(const PaneRoles& roles);
  int Colour(int colour) const;

  const DocumentFlags flags_;
  PaneOutput& panes_;
  LastCommands lastCommands_;
  std::atomic<bool> ownDisconnected_{true};
  const std::atomic<bool>* disconnected_ = &ownDisconnected_;  // see WatchDisconnectedFlag

  // The state the menus and the status line show. Written under mutex_,
  // read without it, so that the window's menu update never waits for a
  // reader that holds the lock.
  std::atomic<bool> timeStampOn_{false};
  std::atomic<bool> panesEmpty_{true};
  std::atomic<bool> autoScroll_{true};

  mutable std::mutex mutex_;
  // Everything below is guarded by mutex_.
  Settings& settings_;
  ChunkRenderer renderer_;
  RecordStore store_;
  ChunkClock clock_;
  std::string typedLine_;  // the typed line being built, grows as needed
  std::string typedLineTimeStamp_;
  bool typedLinePending_ = false;
  // Why the line being typed did not go out; empty while it goes out.
  std::string typedLineNotSent_;
  bool responseOpen_ = false;
  WindowStatus* windowStatus_ = nullptr;
  ConnectionParameters connection_;
  ResponseObserver responseObserver_;  // called outside the lock; set before traffic flows
};

}  // namespace lintrova
