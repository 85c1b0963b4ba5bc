/*
 * Takes echoed commands, device responses, typed characters, markers and imported records, each
 * under mutex_. Each chunk is rendered by renderer_ and inserted into the panes that the current
 * split type gives its side. It is then stored in store_ as a record, together with plain copies
 * when the store keeps them, and its log line is written when the renderer makes one. Typed
 * characters are echoed at once but collected in typedLine_; they become one command record only
 * on commit, which runs before markers, clears and re-layouts so the line is neither lost nor
 * split around them. A re-layout empties every pane and refills it, either from the plain copies
 * or by replaying all stored records.
 */
#include "traffic/lintrova_doc.h"

#include <algorithm>

namespace lintrova {
namespace {

// Calls `handle` for each piece of at most kRecordCapacity bytes, in order.
template <typename Handle>
void ForEachPiece(std::string_view data, Handle&& handle) {
  // With capacity N, data of 2N + 1 bytes gives the pieces N, N and 1. Empty data gives no call at
  // all.
  for (size_t at = 0; at < data.size(); at += kRecordCapacity) handle(data.substr(at, kRecordCapacity));
}

}  // namespace

// The renderer holds a reference to the same Settings object that the document changes under its
// lock, so every change reaches the next chunk rendered.
CLintrovaDoc::CLintrovaDoc(Settings& settings, DocumentFlags flags, PaneOutput& panes)
    : flags_(flags), panes_(panes), settings_(settings), renderer_(settings, flags), store_(flags.noColor) {}

// ---- entry points -------------------------------------------------------

void CLintrovaDoc::EchoCommand(const char* data, size_t length) {
  // Null or empty input returns before the lock is taken.
  if (data == nullptr || length == 0) return;
  std::lock_guard lock(mutex_);
  // Read under the lock: while it reports disconnected, an echoed command is neither shown nor
  // recorded.
  if (disconnected_->load()) return;
  ForEachPiece({data, length}, [this](std::string_view piece) { EchoCommandLocked(piece); });
}

void CLintrovaDoc::ShowResponse(const char* data, size_t length) {
  if (data == nullptr || length == 0) return;
  // Copied under the lock and called after the lock is released. An observer set meanwhile takes
  // effect from the next response.
  ResponseObserver observer;
  {
    std::lock_guard lock(mutex_);
    observer = responseObserver_;
    // Each piece becomes its own record, but the observer below gets the whole answer in one call.
    ForEachPiece({data, length}, [this](std::string_view piece) { ShowResponseLocked(piece); });
  }
  // The observer (a script's checks) hears the answer only once it is in
  // the record, so that what it echoes about the answer comes after it.
  if (observer) observer(std::string_view(data, length));
}

void CLintrovaDoc::EchoTypedChar(char ch) {
  std::lock_guard lock(mutex_);
  panesEmpty_ = false;
  MoveCaretsIfAutoScroll();
  const PaneRoles roles = RolesFor(settings_.splitType);
  const auto now = clock_.Now();
  // Only a line's first non-CR character inserts a stamp into the panes. A CR that opens a line
  // shows none, although its record is stamped below.
  if (!typedLinePending_ && ch != '\r') StartTypedLineLocked(now);
  typedLine_ += ch;
  typedLinePending_ = true;
  if (ch != '\r') {
    // Each character is rendered alone through the byte renderer and echoed in the send colour.
    // The hexadecimal pane, if the layout has one, gets its byte as hexadecimal.
    Insert(roles.commandText, renderer_.util().RenderByte(static_cast<unsigned char>(ch)), Colour(settings_.sendColor));
    if (roles.commandHex >= 0)
      Insert(roles.commandHex, CLintrovaUtil::FormatHexBytes({&ch, 1}), Colour(settings_.sendColor));
    return;
  }
  // With CR to CR-LF on, an LF is added after the CR, both to the stored line and to the panes.
  const std::string_view lineEnd = settings_.crToCrLf ? "\r\n" : "\r";
  if (settings_.crToCrLf) typedLine_ += '\n';
  Insert(roles.commandText, renderer_.util().RenderText(lineEnd), Colour(settings_.sendColor));
  if (roles.commandHex >= 0)
    Insert(roles.commandHex, CLintrovaUtil::FormatHexBytes(lineEnd), Colour(settings_.sendColor));
  typedLinePending_ = false;
  // The line goes out with its line end: its record's time and gap, and the
  // latency of its answer, run from here, whatever the typing speed. A line
  // that did not go out is measured against nothing.
  if (typedLineNotSent_.empty()) {
    // This overwrites the stamp made at the line's first character, so a line typed over several
    // seconds is stamped, and its answer timed, from its CR.
    typedLineTimeStamp_ = StampText(timeStampOn_, now);
    clock_.NoteCommandSent(now);
  }
  CommitTypedLineLocked();
}

void CLintrovaDoc::MarkTypedLineNotSent(std::string_view reason) {
  std::lock_guard lock(mutex_);
  // Only the first reason is kept until the line is committed or cleared; later reasons are
  // dropped.
  if (typedLineNotSent_.empty()) typedLineNotSent_ = reason;
}

void CLintrovaDoc::CommandWritten() {
  std::lock_guard lock(mutex_);
  clock_.CommandWritten();
}

void CLintrovaDoc::CommitTypedLine() {
  std::lock_guard lock(mutex_);
  CommitTypedLineLocked();
}

void CLintrovaDoc::ShowMarker(std::string_view text) {
  std::lock_guard lock(mutex_);
  // The pending typed line is committed first, so its record comes before the marker.
  if (typedLinePending_) CommitTypedLineLocked();
  AddMarkerLocked(text);
}

// A marker is kept in the lists of both sides, so that the panes of either
// side still show it after a re-layout and a save of either side holds it.
void CLintrovaDoc::AddMarkerLocked(std::string_view text) {
  MoveCaretsIfAutoScroll();
  panesEmpty_ = false;
  responseOpen_ = false;  // the next response starts a line of its own
  // Room is made on both sides because the marker goes into both lists.
  store_.MakeRoom(Side::Command);
  store_.MakeRoom(Side::Response);
  TrafficRecord made;
  made.timeStamp = clock_.TimeStamp();
  // A marker is stored as a command with the marker flag set. Replay and NewestRecord tell it
  // apart by that flag.
  made.kind = Side::Command;
  made.data = std::string(text);
  made.marker = true;
  auto record = std::make_shared<const TrafficRecord>(std::move(made));
  ShowMarkerRecord(*record, MarkerPanes(RolesFor(settings_.splitType)));
  const std::string line = FormatMarkerLine(record->timeStamp, record->data);
  // Written whenever logging is on, whichever sides are logged.
  if (renderer_.Logging().on) store_.WriteLog("\r\n" + line);
  // The copies get the marker line framed by line breaks only when copies are kept; otherwise an
  // empty string is passed.
  store_.AddMarker(std::move(record), store_.KeepsCopies() ? "\r\n" + line + "\r\n" : std::string());
}

void CLintrovaDoc::ShowMarkerRecord(const TrafficRecord& record, const PaneList& panes) {
  Insert(panes, "\r\n" + FormatMarkerLine(record.timeStamp, record.data) + "\r\n", Colour(kBlack));
}

PaneList CLintrovaDoc::MarkerPanes(const PaneRoles& roles) const {
  // A pane that shows both sides is added only once, so the marker appears once in it.
  PaneList panes = roles.SidePanes(Side::Command);
  for (const int pane : roles.SidePanes(Side::Response))
    if (std::find(panes.begin(), panes.end(), pane) == panes.end()) panes.Add(pane);
  return panes;
}

// ---- the two sides --------------------------------------------------------

void CLintrovaDoc::EchoCommandLocked(std::string_view data) {
  // A command closes the response line. The next response chunk is then stamped as a first chunk
  // and can get no silence break.
  responseOpen_ = false;
  panesEmpty_ = false;
  MoveCaretsIfAutoScroll();
  store_.MakeRoom(Side::Command);
  const PaneRoles roles = RolesFor(settings_.splitType);
  // Script lines get no stamp and do not start the latency clock. They are shown in green and
  // recorded with an empty stamp.
  if (IsScriptLine(data)) {
    ShowScriptLine(data, roles);
    // Of the script lines, only comments and check lines are logged, and only when the command
    // side is logged.
    if ((IsCommentLine(data) || IsCheckLine(data)) && renderer_.LogsSide(Side::Command))
      store_.WriteLog(ChunkRenderer::ScriptLineText(data));
    AddRecord(Side::Command, {}, data);
    return;
  }
  const auto now = clock_.Now();
  std::string timeStamp = StampText(timeStampOn_, now);
  // The latency of the next answer is measured from this moment.
  clock_.NoteCommandSent(now);
  ShowChunk(Side::Command, data, timeStamp, roles, false);
  AddRecord(Side::Command, std::move(timeStamp), data);
}

void CLintrovaDoc::ImportRecord(const TrafficRecord& record) {
  std::lock_guard lock(mutex_);
  if (typedLinePending_) CommitTypedLineLocked();
  MoveCaretsIfAutoScroll();
  panesEmpty_ = false;
  responseOpen_ = false;
  store_.MakeRoom(record.kind);
  const PaneRoles roles = RolesFor(settings_.splitType);
  // An imported record longer than kRecordCapacity is cut to that length, both in the panes and in
  // the new record.
  const std::string_view data(record.data.data(), std::min(record.data.size(), kRecordCapacity));
  // Shown as a replay: nothing is logged again, the record's own stamp and break are kept, and the
  // clock is not touched.
  if (record.kind == Side::Command && IsScriptLine(data)) ShowScriptLine(data, roles);
  else ShowChunk(record.kind, data, record.timeStamp, roles, true, record.breakBefore);
  AddRecord(record.kind, record.timeStamp, data, record.breakBefore);
}

// A line being typed stays pending across the device's chunks (an echo, a
// notice): it becomes one command when its line end goes out.
void CLintrovaDoc::ShowResponseLocked(std::string_view data) {
  MoveCaretsIfAutoScroll();
  panesEmpty_ = false;
  store_.MakeRoom(Side::Response);
  const PaneRoles roles = RolesFor(settings_.splitType);
  const auto now = clock_.Now();
  // The device had been silent for the option's time since its last chunk,
  // and that chunk's line is still open.
  const bool silence = responseOpen_ && clock_.SilentFor(now, settings_.silenceBreakMs);
  // With timestampResponseChunks off, only the first chunk of an answer is stamped; with it on,
  // every chunk is.
  const bool stamp = timeStampOn_ && (settings_.timestampResponseChunks || !responseOpen_);
  std::string timeStamp = StampText(stamp, now);
  // The latency mark is appended even when there is no stamp text, and it then suppresses the
  // silence break.
  timeStamp += LatencyText(now);
  // A stamp starts a line of its own already.
  const bool breakBefore = silence && timeStamp.empty();
  ShowChunk(Side::Response, data, timeStamp, roles, false, breakBefore);
  AddRecord(Side::Response, std::move(timeStamp), data, breakBefore);
  // Later chunks continue this line until a command, marker, commit or clear closes it.
  responseOpen_ = true;
}

// ---- chunk timing -----------------------------------------------------------

std::string CLintrovaDoc::StampText(bool timeStamp, MonotonicClock::time_point now) const {
  // Gives the stamp, the gap, both, or nothing. With stamps off and timing on, it is the gap text
  // alone.
  std::string text = timeStamp ? clock_.TimeStamp() : std::string();
  if (settings_.chunkTiming) text += clock_.GapText(now);
  return text;
}

std::string CLintrovaDoc::LatencyText(MonotonicClock::time_point now) {
  // Called for every response chunk, even with timing off, so the clock's record of commands and
  // answers stays current. The mark and the status text appear only with timing on.
  const std::optional<Microseconds> latency = clock_.NoteResponse(now);
  if (!latency || !settings_.chunkTiming) return {};
  // windowStatus_ stays null until a window is set, and the status is then skipped.
  if (windowStatus_ != nullptr) windowStatus_->SetStatusText(kLatencyStatusPart, FormatLatencyStatus(*latency));
  return FormatLatencyMark(*latency);
}

// ---- pane output of a chunk ---------------------------------------------------

// Shows one chunk in the panes of its side and, unless replaying, logs it.
void CLintrovaDoc::ShowChunk(Side side, std::string_view data, const std::string& timeStamp, const PaneRoles& roles,
                             bool replay, bool breakBefore) {
  const int hexPane = roles.HexPane(side);
  // A log line is asked for only for a new chunk while a log writer is set. The renderer still
  // returns an empty line for a side that is not logged.
  const RenderedChunk chunk =
      renderer_.Render({side, data, timeStamp, hexPane, breakBefore, !replay && store_.HasLogWriter()});
  // The stamp starts a new line in every pane of the side, text and hexadecimal alike, in black.
  if (!timeStamp.empty()) Insert(roles.SidePanes(side), "\r\n" + timeStamp, Colour(kBlack));
  const int colour = Colour(side == Side::Command ? settings_.sendColor : settings_.recvColor);
  if (breakBefore) Insert(roles.SidePanes(side), "\r\n", colour);
  // The text goes to the side's text panes, and the hexadecimal form only to its hexadecimal pane.
  Insert(roles.TextPanes(side), chunk.text, colour);
  if (hexPane >= 0) Insert(hexPane, chunk.hex, colour);
  if (!chunk.logLine.empty()) store_.WriteLog(chunk.logLine);
}

void CLintrovaDoc::ShowScriptLine(std::string_view data, const PaneRoles& roles) {
  Insert(roles.SidePanes(Side::Command), ChunkRenderer::ScriptLineText(data), Colour(kScriptGreen));
}

// ---- the typed line ---------------------------------------------------------

void CLintrovaDoc::StartTypedLineLocked(MonotonicClock::time_point now) {
  // The stamp text is kept for the record, and shown at once on a line of its own, before the
  // first echoed character.
  typedLineTimeStamp_ = StampText(timeStampOn_, now);
  if (typedLineTimeStamp_.empty()) return;
  Insert(RolesFor(settings_.splitType).SidePanes(Side::Command), "\r\n" + typedLineTimeStamp_, Colour(kBlack));
}

void CLintrovaDoc::CommitTypedLineLocked() {
  typedLinePending_ = false;
  // An empty line also drops its not-sent reason, so the reason cannot attach to the next line.
  if (typedLine_.empty()) {
    typedLineNotSent_.clear();
    return;
  }
  if (!typedLineNotSent_.empty()) {
    // Shown as typed, recorded and logged as not sent, and not offered
    // among the Last Commands (which are the commands sent).
    const std::string text = NotSentText(typedLineNotSent_, typedLine_);
    typedLineNotSent_.clear();
    typedLine_.clear();
    typedLineTimeStamp_.clear();
    AddMarkerLocked(text);
    return;
  }
  bool first = true;
  // A long typed line is split like any chunk; only its first piece carries the stamp.
  ForEachPiece(typedLine_, [&](std::string_view piece) {
    store_.MakeRoom(Side::Command);
    AddRecord(Side::Command, first ? typedLineTimeStamp_ : std::string(), piece);
    first = false;
  });
  // The whole line, not its pieces, goes to Last Commands and to the log.
  lastCommands_.Add(typedLine_);
  if (store_.HasLogWriter()) store_.WriteLog(renderer_.TypedLineLog(typedLineTimeStamp_, typedLine_));
  typedLine_.clear();
  typedLineTimeStamp_.clear();
  // The answer to this command starts a line of its own.
  responseOpen_ = false;
}

// ---- records ------------------------------------------------------------------

void CLintrovaDoc::AddRecord(Side side, std::string timeStamp, std::string_view data, bool breakBefore) {
  std::string copyText, copyHex;
  // Copies are rendered only when the store keeps them; otherwise empty strings are stored.
  if (store_.KeepsCopies()) renderer_.CopyForms(side, timeStamp, data, breakBefore, copyText, copyHex);
  store_.AddChunk(side, std::move(timeStamp), data, breakBefore, copyText, copyHex);
}

// ---- pane output --------------------------------------------------------------

void CLintrovaDoc::Insert(const PaneList& panes, std::string_view text, int colour) {
  for (const int pane : panes) Insert(pane, text, colour);
}

void CLintrovaDoc::Insert(int pane, std::string_view text, int colour) {
  // Empty text is never passed to a pane.
  if (!text.empty()) panes_.InsertText(pane, text, colour);
}

void CLintrovaDoc::MoveCaretsIfAutoScroll() {
  if (!autoScroll_) return;
  // With auto-scroll on, every pane's caret is moved to its end before each insertion.
  for (int pane = 0; pane < kPaneCount; ++pane) panes_.MoveCaretToEnd(pane);
}

// With the no-colour flag, every colour, black and script green included, becomes kNoColour.
int CLintrovaDoc::Colour(int colour) const { return flags_.noColor ? kNoColour : colour; }

// ---- clearing -------------------------------------------------------------------

void CLintrovaDoc::ClearAll() {
  std::lock_guard lock(mutex_);
  typedLinePending_ = false;
  typedLine_.clear();
  typedLineTimeStamp_.clear();
  typedLineNotSent_.clear();
  responseOpen_ = false;
  panesEmpty_ = true;
  // The break counters restart, so a fixed-count break counts again from the next byte.
  renderer_.util().ResetBreakCounter();
  for (int pane = 0; pane < kPaneCount; ++pane) panes_.ClearPane(pane);
  store_.Clear();
  // Each emptied pane is left holding a single CR in black.
  for (int pane = 0; pane < kPaneCount; ++pane) panes_.InsertText(pane, "\r", Colour(kBlack));
}

void CLintrovaDoc::ClearPane(int pane) {
  std::unique_lock lock(mutex_);
  switch (ClearScopeFor(settings_.splitType, pane)) {
    case ClearScope::All:
      // ClearAll takes the lock itself, so it is released first.
      lock.unlock();
      ClearAll();
      return;
    case ClearScope::Commands: ClearSide(Side::Command); return;
    case ClearScope::Responses: ClearSide(Side::Response); return;
  }
}

// Empties the panes that show `side` in the current layout and its records.
void CLintrovaDoc::ClearSide(Side side) {
  // Clearing the commands discards the typed line without recording it.
  if (side == Side::Command) {
    typedLine_.clear();
    typedLineTimeStamp_.clear();
    typedLineNotSent_.clear();
  } else {
    // Clearing the responses also restarts the break counters, which only this side resets here.
    CommitTypedLineLocked();  // typed text belongs to the command side; keep it
    renderer_.util().ResetBreakCounter();
  }
  for (const int pane : RolesFor(settings_.splitType).SidePanes(side)) panes_.ClearPane(pane);
  store_.ClearSide(side);
  typedLinePending_ = false;
  responseOpen_ = false;
}

// ---- re-layout --------------------------------------------------------------------

void CLintrovaDoc::ReLayout() {
  std::lock_guard lock(mutex_);
  ReLayoutLocked();
}

void CLintrovaDoc::ReLayoutLocked() {
  const int split = settings_.splitType;
  const PaneRoles roles = RolesFor(split);
  // 4 Views never gets hexadecimal captions, since its text panes are held at the ASCII view.
  const bool hexCaptions = split != kSplitFourViews && CLintrovaUtil::IsHexView(settings_);
  const auto captions = PaneCaptions(split, hexCaptions, connection_);
  for (int pane = 0; pane < kPaneCount; ++pane) panes_.SetCaption(pane, captions[static_cast<size_t>(pane)]);
  // Both paths clear every pane before refilling.
  if (UsePlainCopies()) RefillFromCopies(roles);
  else ReplayRecords(roles);
  MoveCaretsIfAutoScroll();
}

// The copies give the same picture as a replay only when nothing but the
// mapping shapes the text: no colours, one mapping for all classes, no
// interpreted line break and no filters.
bool CLintrovaDoc::UsePlainCopies() const {
  if (!store_.KeepsCopies() || !store_.CopiesValid() || settings_.lineBreakCharMap) return false;
  const int low = settings_.lowCharMap;
  if (low != settings_.stdCharMap || low != settings_.highCharMap) return false;
  // Copies exist in two forms only, text and hexadecimal, which match the normal and hexadecimal
  // mappings.
  if (low != kMapNormal && low != kMapHexadecimal) return false;
  // Filters change the text only with the maker flag. An active, valid, non-empty filter then
  // forces a replay.
  if (flags_.maker)
    for (const StringFilter& f : settings_.filters)
      if (f.active && f.valid && !f.bytes.empty()) return false;
  return true;
}

void CLintrovaDoc::RefillFromCopies(const PaneRoles& roles) {
  const bool hex = settings_.lowCharMap == kMapHexadecimal;
  const PlainCopies& copies = store_.Copies();
  for (int pane = 0; pane < kPaneCount; ++pane) panes_.ClearPane(pane);
  // The same text pane for both sides means no split, so the combined copy goes to kTerminalPane.
  const bool noSplit = roles.commandText == roles.responseText;
  if (noSplit) {
    Insert(kTerminalPane, hex ? copies.combinedHex : copies.combinedText, kNoColour);
  } else {
    Insert(roles.commandText, hex ? copies.commandHex : copies.commandText, kNoColour);
    Insert(roles.responseText, hex ? copies.responseHex : copies.responseText, kNoColour);
  }
  // The hexadecimal panes always get the hexadecimal copies, whatever the text mapping.
  if (roles.commandHex >= 0) Insert(roles.commandHex, copies.commandHex, kNoColour);
  if (roles.responseHex >= 0) Insert(roles.responseHex, copies.responseHex, kNoColour);
}

void CLintrovaDoc::ReplayRecords(const PaneRoles& roles) {
  for (int pane = 0; pane < kPaneCount; ++pane) panes_.ClearPane(pane);
  // Restarted so that fixed-count breaks fall as they would on a fresh arrival from an empty pane.
  renderer_.util().ResetBreakCounter();
  // A marker goes to the panes of the list being shown.
  auto show = [&](const RecordPtr& record, const PaneList& markerPanes) {
    if (record->marker) ShowMarkerRecord(*record, markerPanes);
    else if (record->kind == Side::Command && IsScriptLine(record->data)) ShowScriptLine(record->data, roles);
    else ShowChunk(record->kind, record->data, record->timeStamp, roles, true, record->breakBefore);
  };
  // Without a split, the combined list is replayed in order, and each marker is shown once in all
  // panes. With a split, each side replays its own list, so a marker, which is stored in both,
  // appears once in each side's panes.
  if (roles.commandText == roles.responseText) {
    const PaneList panes = MarkerPanes(roles);
    for (const RecordPtr& record : store_.All().Records()) show(record, panes);
    return;
  }
  for (const RecordPtr& record : store_.Commands().Records()) show(record, roles.SidePanes(Side::Command));
  for (const RecordPtr& record : store_.Responses().Records()) show(record, roles.SidePanes(Side::Response));
}

// ---- commands and state -------------------------------------------------------------

void CLintrovaDoc::ToggleTimeStamp() {
  std::lock_guard lock(mutex_);
  // timeStampOn_ is atomic, so TimeStampOn reads it without the lock.
  timeStampOn_ = !timeStampOn_.load();
}

void CLintrovaDoc::ToggleAllChunkTimeStamps() {
  std::lock_guard lock(mutex_);
  settings_.timestampResponseChunks = !settings_.timestampResponseChunks;
}

void CLintrovaDoc::SetSplitType(int splitType) {
  std::lock_guard lock(mutex_);
  settings_.splitType = splitType;
  // 4 Views shows text and hexadecimal side by side: its text panes are held
  // at the ASCII view (all classes shown as normal).
  if (splitType == kSplitFourViews) {
    // The view type and all three class mappings are set to 0, the ASCII view.
    settings_.viewType = 0;
    settings_.lowCharMap = settings_.stdCharMap = settings_.highCharMap = 0;
  }
  // The pending line is committed before the panes are emptied, so its echo is redrawn from its
  // record.
  CommitTypedLineLocked();
  ReLayoutLocked();
}

bool CLintrovaDoc::ToggleHexadecimal() {
  std::lock_guard lock(mutex_);
  // In 4 Views the toggle is refused: it returns false and nothing is committed or re-laid.
  if (settings_.splitType == kSplitFourViews) return false;
  CLintrovaUtil::ToggleViewType(settings_);
  CommitTypedLineLocked();
  ReLayoutLocked();
  return true;
}

void CLintrovaDoc::ToggleLineBreakInHex() {
  std::lock_guard lock(mutex_);
  // Committed before the flag changes, so the line's record is made under the old setting.
  CommitTypedLineLocked();
  settings_.lineBreakCharMap = !settings_.lineBreakCharMap;
  ReLayoutLocked();
}

void CLintrovaDoc::ToggleCrToCrLf() {
  std::lock_guard lock(mutex_);
  // Takes effect from the next typed CR; there is no re-layout.
  settings_.crToCrLf = !settings_.crToCrLf;
}

void CLintrovaDoc::ApplySettings(const std::function<void(Settings&)>& change) {
  std::lock_guard lock(mutex_);
  change(settings_);
  // The break pattern is rebuilt from the changed settings before the replay uses it.
  renderer_.util().RefreshBreakPattern();
  CommitTypedLineLocked();
  ReLayoutLocked();
}

void CLintrovaDoc::SetAutoScroll(bool on) {
  std::lock_guard lock(mutex_);
  // The status text changes only when the state actually changes.
  if (autoScroll_ == on) return;
  autoScroll_ = on;
  if (windowStatus_ != nullptr) windowStatus_->SetStatusText(0, on ? kReadyText : kAutoScrollOffText);
}

void CLintrovaDoc::SetWindowStatus(WindowStatus* status) {
  std::lock_guard lock(mutex_);
  windowStatus_ = status;
}

// Stored atomically without the document's lock.
void CLintrovaDoc::SetDisconnected(bool disconnected) { ownDisconnected_.store(disconnected); }

void CLintrovaDoc::SetConnection(const ConnectionParameters& connection) {
  std::lock_guard lock(mutex_);
  connection_ = connection;
}

void CLintrovaDoc::SetLogWriter(LogWriter* writer) {
  std::lock_guard lock(mutex_);
  store_.SetLogWriter(writer);
}

void CLintrovaDoc::SetLogging(const LogOptions& options) {
  std::lock_guard lock(mutex_);
  renderer_.SetLogging(options);
}

void CLintrovaDoc::SetRecordJournal(RecordJournal* journal) {
  std::lock_guard lock(mutex_);
  store_.SetJournal(journal);
}

void CLintrovaDoc::SetScriptHexLogging(bool on) {
  std::lock_guard lock(mutex_);
  renderer_.SetScriptHexLogging(on);
}

void CLintrovaDoc::SetResponseObserver(ResponseObserver observer) {
  std::lock_guard lock(mutex_);
  responseObserver_ = std::move(observer);
}

void CLintrovaDoc::SetTimeStampSource(TimeStampSource source) {
  std::lock_guard lock(mutex_);
  clock_.SetTimeStampSource(std::move(source));
}

void CLintrovaDoc::SetClockSource(ClockSource clock) {
  std::lock_guard lock(mutex_);
  clock_.SetClockSource(std::move(clock));
}

std::optional<Microseconds> CLintrovaDoc::LastLatency() const {
  std::lock_guard lock(mutex_);
  return clock_.LastLatency();
}

bool CLintrovaDoc::TimeStampOn() const { return timeStampOn_; }

bool CLintrovaDoc::AutoScroll() const { return autoScroll_; }

bool CLintrovaDoc::PanesEmpty() const { return panesEmpty_; }

bool CLintrovaDoc::ResponseOpen() const {
  std::lock_guard lock(mutex_);
  return responseOpen_;
}

bool CLintrovaDoc::TypedLinePending() const {
  std::lock_guard lock(mutex_);
  return typedLinePending_;
}

LogOptions CLintrovaDoc::Logging() const {
  std::lock_guard lock(mutex_);
  return renderer_.Logging();
}

std::vector<RecordPtr> CLintrovaDoc::CommandRecords() const {
  std::lock_guard lock(mutex_);
  // Each of these returns a list copied under the lock; the records themselves are shared const
  // objects.
  return store_.Commands().Records();
}

std::vector<RecordPtr> CLintrovaDoc::ResponseRecords() const {
  std::lock_guard lock(mutex_);
  return store_.Responses().Records();
}

std::vector<RecordPtr> CLintrovaDoc::AllRecords() const {
  std::lock_guard lock(mutex_);
  return store_.All().Records();
}

PlainCopies CLintrovaDoc::Copies() const {
  std::lock_guard lock(mutex_);
  return store_.Copies();
}

}  // namespace lintrova
