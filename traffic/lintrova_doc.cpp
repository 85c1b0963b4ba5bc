#include "traffic/lintrova_doc.h"

#include <algorithm>
#include <cctype>

namespace lintrova {
namespace {

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The text of a chunk with every class shown as normal: the bytes
// themselves, without NUL.
std::string PlainText(std::string_view data) {
  std::string out;
  out.reserve(data.size());
  for (const char c : data)
    if (c != '\0') out += c;
  return out;
}

// The data with each NUL written as "%00": a text log or console cannot
// show the byte itself, and dropping it would lose it silently.
std::string WithVisibleNul(std::string_view data) {
  std::string out;
  for (const char c : data) {
    if (c == '\0') out += "%00";
    else out += c;
  }
  return out;
}

// Calls `handle` for each piece of at most kRecordCapacity bytes, in order.
template <typename Handle>
void ForEachPiece(std::string_view data, Handle&& handle) {
  for (size_t at = 0; at < data.size(); at += kRecordCapacity) handle(data.substr(at, kRecordCapacity));
}

}  // namespace

bool IsScriptLine(std::string_view data) {
  const std::string upper = UpperCase(data);
  for (const std::string_view marker : {"BEGIN ", "END OF", "TERMINATE", "CONNECTING", "COMMENT="})
    if (upper.find(marker) != std::string::npos) return true;
  return false;
}

std::string CommentLineText(std::string_view data) {
  const size_t at = data.find('=');
  if (at == std::string_view::npos) return std::string(data);
  return ReplaceAll(data.substr(at), "=", "\r\n// ");
}

CLintrovaDoc::CLintrovaDoc(Settings& settings, DocumentFlags flags, PaneOutput& panes)
    : flags_(flags), panes_(panes), settings_(settings), util_(settings) {}

// ---- entry points -------------------------------------------------------

void CLintrovaDoc::EchoCommand(const char* data, size_t length) {
  if (data == nullptr || length == 0) return;
  std::lock_guard lock(mutex_);
  if (disconnected_->load()) return;
  ForEachPiece({data, length}, [this](std::string_view piece) { EchoCommandLocked(piece); });
}

void CLintrovaDoc::ShowResponse(const char* data, size_t length) {
  if (data == nullptr || length == 0) return;
  ResponseObserver observer;
  {
    std::lock_guard lock(mutex_);
    observer = responseObserver_;
  }
  if (observer) observer(std::string_view(data, length));
  std::lock_guard lock(mutex_);
  ForEachPiece({data, length}, [this](std::string_view piece) { ShowResponseLocked(piece); });
}

void CLintrovaDoc::EchoTypedChar(char ch) {
  std::lock_guard lock(mutex_);
  panesEmpty_ = false;
  MoveCaretsIfAutoScroll();
  const PaneRoles roles = RolesFor(settings_.splitType);
  const auto now = Now();
  if (!typedLinePending_ && ch != '\r') StartTypedLineLocked(now);
  typedLine_ += ch;
  typedLinePending_ = true;
  if (ch != '\r') {
    Insert(roles.commandText, util_.RenderByte(static_cast<unsigned char>(ch)), Colour(settings_.sendColor));
    if (roles.commandHex >= 0)
      Insert(roles.commandHex, CLintrovaUtil::FormatHexBytes({&ch, 1}), Colour(settings_.sendColor));
    return;
  }
  const std::string_view lineEnd = settings_.crToCrLf ? "\r\n" : "\r";
  if (settings_.crToCrLf) typedLine_ += '\n';
  Insert(roles.commandText, util_.RenderText(lineEnd), Colour(settings_.sendColor));
  if (roles.commandHex >= 0)
    Insert(roles.commandHex, CLintrovaUtil::FormatHexBytes(lineEnd), Colour(settings_.sendColor));
  typedLinePending_ = false;
  // The line goes out with its line end: its record's time and gap, and the
  // latency of its answer, run from here, whatever the typing speed. A line
  // that did not go out is measured against nothing.
  if (typedLineNotSent_.empty()) {
    typedLineTimeStamp_ = timeStampOn_ ? TimeStamp() : std::string();
    if (settings_.chunkTiming) typedLineTimeStamp_ += ChunkGapText(now);
    NoteCommandSent(now);
  }
  CommitTypedLineLocked();
}

void CLintrovaDoc::MarkTypedLineNotSent(std::string_view reason) {
  std::lock_guard lock(mutex_);
  if (typedLineNotSent_.empty()) typedLineNotSent_ = reason;
}

void CLintrovaDoc::CommandWritten() {
  std::lock_guard lock(mutex_);
  if (!latencyPending_) return;  // answered while it was written
  lastChunkAt_ = lastCommandAt_ = Now();
}

void CLintrovaDoc::CommitTypedLine() {
  std::lock_guard lock(mutex_);
  CommitTypedLineLocked();
}

void CLintrovaDoc::ShowMarker(std::string_view text) {
  std::lock_guard lock(mutex_);
  if (typedLinePending_) CommitTypedLineLocked();
  AddMarkerLocked(text);
}

// A marker is kept in the lists of both sides, so that the panes of either
// side still show it after a re-layout and a save of either side holds it.
void CLintrovaDoc::AddMarkerLocked(std::string_view text) {
  MoveCaretsIfAutoScroll();
  panesEmpty_ = false;
  responseOpen_ = false;  // the next response starts a line of its own
  ApplyOverflowRule(Side::Command);
  ApplyOverflowRule(Side::Response);
  TrafficRecord made;
  made.timeStamp = TimeStamp();
  made.kind = Side::Command;
  made.data = std::string(text);
  made.marker = true;
  auto record = std::make_shared<const TrafficRecord>(std::move(made));
  ShowMarkerRecord(*record, MarkerPanes(RolesFor(settings_.splitType)));
  const std::string line = FormatMarkerLine(record->timeStamp, record->data);
  if (logWriter_ != nullptr && logging_.on) logWriter_->LogWrite("\r\n" + line);
  if (journal_ != nullptr) journal_->AppendMarker(record->timeStamp, record->data);
  if (flags_.noColor) {
    const std::string shown = "\r\n" + line + "\r\n";
    for (std::string* copy : {&copies_.commandText, &copies_.commandHex, &copies_.responseText, &copies_.responseHex,
                              &copies_.combinedText, &copies_.combinedHex})
      *copy += shown;
  }
  commandRecords_.Add(record);
  responseRecords_.Add(record);
  allRecords_.Add(std::move(record));
}

void CLintrovaDoc::ShowMarkerRecord(const TrafficRecord& record, const PaneList& panes) {
  Insert(panes, "\r\n" + FormatMarkerLine(record.timeStamp, record.data) + "\r\n", Colour(kBlack));
}

PaneList CLintrovaDoc::MarkerPanes(const PaneRoles& roles) const {
  PaneList panes = roles.SidePanes(Side::Command);
  for (const int pane : roles.SidePanes(Side::Response))
    if (std::find(panes.begin(), panes.end(), pane) == panes.end()) panes.Add(pane);
  return panes;
}

// ---- the two sides --------------------------------------------------------

void CLintrovaDoc::EchoCommandLocked(std::string_view data) {
  responseOpen_ = false;
  panesEmpty_ = false;
  MoveCaretsIfAutoScroll();
  ApplyOverflowRule(Side::Command);
  const PaneRoles roles = RolesFor(settings_.splitType);
  if (IsScriptLine(data)) {
    ShowScriptLine(data, roles);
    if (UpperCase(data).find("COMMENT=") != std::string::npos && LogsSide(logging_, Side::Command) && logWriter_)
      logWriter_->LogWrite(CommentLineText(data));
    AddRecord(Side::Command, {}, data);
    return;
  }
  const auto now = Now();
  std::string timeStamp = timeStampOn_ ? TimeStamp() : std::string();
  if (settings_.chunkTiming) timeStamp += ChunkGapText(now);
  NoteCommandSent(now);
  ShowChunk(Side::Command, data, timeStamp, roles, false);
  AddRecord(Side::Command, std::move(timeStamp), data);
}

void CLintrovaDoc::ImportRecord(const TrafficRecord& record) {
  std::lock_guard lock(mutex_);
  if (typedLinePending_) CommitTypedLineLocked();
  MoveCaretsIfAutoScroll();
  panesEmpty_ = false;
  responseOpen_ = false;
  ApplyOverflowRule(record.kind);
  const PaneRoles roles = RolesFor(settings_.splitType);
  const std::string_view data(record.data.data(), std::min(record.data.size(), kRecordCapacity));
  if (record.kind == Side::Command && IsScriptLine(data)) ShowScriptLine(data, roles);
  else ShowChunk(record.kind, data, record.timeStamp, roles, true, record.breakBefore);
  AddRecord(record.kind, record.timeStamp, data, record.breakBefore);
}

// A line being typed stays pending across the device's chunks (an echo, a
// notice): it becomes one command when its line end goes out.
void CLintrovaDoc::ShowResponseLocked(std::string_view data) {
  MoveCaretsIfAutoScroll();
  panesEmpty_ = false;
  ApplyOverflowRule(Side::Response);
  const PaneRoles roles = RolesFor(settings_.splitType);
  const auto now = Now();
  const bool silence = SilenceBefore(now);
  const bool stamp = timeStampOn_ && (settings_.timestampResponseChunks || !responseOpen_);
  std::string timeStamp = stamp ? TimeStamp() : std::string();
  if (settings_.chunkTiming) timeStamp += ChunkGapText(now);
  timeStamp += NoteResponse(now);
  // A stamp starts a line of its own already.
  const bool breakBefore = silence && timeStamp.empty();
  ShowChunk(Side::Response, data, timeStamp, roles, false, breakBefore);
  AddRecord(Side::Response, std::move(timeStamp), data, breakBefore);
  responseOpen_ = true;
}

// ---- chunk timing -----------------------------------------------------------

MonotonicClock::time_point CLintrovaDoc::Now() const { return clock_ ? clock_() : MonotonicClock::now(); }

std::string CLintrovaDoc::ChunkGapText(MonotonicClock::time_point now) const {
  const auto gap = lastChunkAt_ ? now - *lastChunkAt_ : MonotonicClock::duration::zero();
  return FormatChunkGap(std::chrono::duration_cast<Microseconds>(gap));
}

void CLintrovaDoc::NoteCommandSent(MonotonicClock::time_point now) {
  lastChunkAt_ = lastCommandAt_ = now;
  latencyPending_ = true;
}

// Takes a response chunk's time; returns the latency mark when the chunk is
// the first of an answer and the timing option is on.
std::string CLintrovaDoc::NoteResponse(MonotonicClock::time_point now) {
  lastChunkAt_ = lastResponseAt_ = now;
  if (!latencyPending_ || !lastCommandAt_) return {};
  latencyPending_ = false;
  lastLatency_ = std::chrono::duration_cast<Microseconds>(now - *lastCommandAt_);
  if (!settings_.chunkTiming) return {};
  if (windowStatus_ != nullptr) windowStatus_->SetStatusText(kLatencyStatusPart, FormatLatencyStatus(*lastLatency_));
  return FormatLatencyMark(*lastLatency_);
}

// The device had been silent for the option's time since its last chunk,
// and that chunk's line is still open.
bool CLintrovaDoc::SilenceBefore(MonotonicClock::time_point now) const {
  if (settings_.silenceBreakMs <= 0 || !responseOpen_ || !lastResponseAt_) return false;
  return now - *lastResponseAt_ >= std::chrono::milliseconds(settings_.silenceBreakMs);
}

// Shows one chunk in the panes of its side and, unless replaying, logs it.
void CLintrovaDoc::ShowChunk(Side side, std::string_view data, const std::string& timeStamp, const PaneRoles& roles,
                             bool replay, bool breakBefore) {
  if (!timeStamp.empty()) Insert(roles.SidePanes(side), "\r\n" + timeStamp, Colour(kBlack));
  const std::string text = util_.RenderText(data);
  const bool filtered = flags_.maker && util_.HasActiveFilters();
  const int colour = Colour(side == Side::Command ? settings_.sendColor : settings_.recvColor);
  if (breakBefore) Insert(roles.SidePanes(side), "\r\n", colour);
  Insert(roles.TextPanes(side), filtered ? util_.ApplyStringFilters(text, FilterForm::Text) : text, colour);
  const int hexPane = roles.HexPane(side);
  std::string hex;
  if (hexPane >= 0) {
    hex = HexPaneText(side, data, filtered);
    Insert(hexPane, hex, colour);
  }
  // The pane's groups serve the log too when they are the plain groups.
  const bool plainHex = hexPane >= 0 && !filtered && !settings_.lineBreakCharMap;
  if (!replay) WriteLog(side, timeStamp, data, text, false, plainHex ? &hex : nullptr, breakBefore);
}

// Commands show plain groups, responses the groups with the user line break;
// with the maker flag both are filtered in hexadecimal form.
std::string CLintrovaDoc::HexPaneText(Side side, std::string_view data, bool filtered) {
  if (filtered && !settings_.lineBreakCharMap) return util_.FormatHexBytesFiltered(data);
  std::string hex = side == Side::Command ? CLintrovaUtil::FormatHexBytes(data) : util_.RenderHexWithBreaks(data);
  if (filtered) hex = util_.ApplyStringFilters(std::move(hex), FilterForm::Hexadecimal);
  return hex;
}

void CLintrovaDoc::ShowScriptLine(std::string_view data, const PaneRoles& roles) {
  const bool comment = UpperCase(data).find("COMMENT=") != std::string::npos;
  Insert(roles.SidePanes(Side::Command), comment ? CommentLineText(data) : std::string(data), Colour(kScriptGreen));
}

// ---- the typed line ---------------------------------------------------------

void CLintrovaDoc::StartTypedLineLocked(MonotonicClock::time_point now) {
  typedLineTimeStamp_ = timeStampOn_ ? TimeStamp() : std::string();
  if (settings_.chunkTiming) typedLineTimeStamp_ += ChunkGapText(now);
  if (typedLineTimeStamp_.empty()) return;
  Insert(RolesFor(settings_.splitType).SidePanes(Side::Command), "\r\n" + typedLineTimeStamp_, Colour(kBlack));
}

void CLintrovaDoc::CommitTypedLineLocked() {
  typedLinePending_ = false;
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
  ForEachPiece(typedLine_, [&](std::string_view piece) {
    ApplyOverflowRule(Side::Command);
    AddRecord(Side::Command, first ? typedLineTimeStamp_ : std::string(), piece);
    first = false;
  });
  lastCommands_.Add(typedLine_);
  WriteLog(Side::Command, typedLineTimeStamp_, typedLine_, util_.RenderText(typedLine_), true);
  typedLine_.clear();
  typedLineTimeStamp_.clear();
  responseOpen_ = false;
}

// ---- records, copies and the log --------------------------------------------

void CLintrovaDoc::ApplyOverflowRule(Side side) {
  RecordList& list = side == Side::Command ? commandRecords_ : responseRecords_;
  if (list.ApplyOverflowRule()) {
    (side == Side::Command ? copies_.commandText : copies_.responseText).clear();
    (side == Side::Command ? copies_.commandHex : copies_.responseHex).clear();
  }
  if (allRecords_.ApplyOverflowRule()) {
    copies_.combinedText.clear();
    copies_.combinedHex.clear();
  }
}

void CLintrovaDoc::AddRecord(Side side, std::string timeStamp, std::string_view data, bool breakBefore) {
  AppendCopies(side, timeStamp, data, breakBefore);
  auto record =
      std::make_shared<const TrafficRecord>(TrafficRecord{std::move(timeStamp), side, std::string(data), breakBefore});
  (side == Side::Command ? commandRecords_ : responseRecords_).Add(record);
  if (journal_ != nullptr) journal_->Append(*record);
  allRecords_.Add(std::move(record));
}

void CLintrovaDoc::AppendCopies(Side side, std::string_view timeStamp, std::string_view data, bool breakBefore) {
  if (!flags_.noColor) return;
  std::string prefix = timeStamp.empty() ? std::string(breakBefore ? "\r\n" : "") : "\r\n" + std::string(timeStamp);
  const bool script = side == Side::Command && IsScriptLine(data);
  const std::string text =
      prefix +
      (script && UpperCase(data).find("COMMENT=") != std::string::npos ? CommentLineText(data) : PlainText(data));
  const std::string hex = script ? text : prefix + CLintrovaUtil::FormatHexBytes(data);
  const bool command = side == Side::Command;
  (command ? copies_.commandText : copies_.responseText) += text;
  (command ? copies_.commandHex : copies_.responseHex) += hex;
  copies_.combinedText += text;
  copies_.combinedHex += hex;
}

void CLintrovaDoc::WriteLog(Side side, std::string_view timeStamp, std::string_view data, std::string_view text,
                            bool typedLine, const std::string* plainHex, bool breakBefore) {
  if (logWriter_ == nullptr || !LogsSide(logging_, side)) return;
  std::string hex;
  const bool hexForText = scriptHexLogging_ && !logging_.bothForms && settings_.splitType == kSplitFourViews;
  if ((logging_.bothForms || hexForText) && plainHex == nullptr) hex = CLintrovaUtil::FormatHexBytes(data);
  const std::string_view hexView = plainHex ? std::string_view(*plainHex) : std::string_view(hex);
  std::string nulText;
  if (!hexForText && settings_.lowCharMap == kMapNormal && data.find('\0') != std::string_view::npos) {
    nulText = util_.RenderText(WithVisibleNul(data));
    text = nulText;
  }
  LogLineParts parts{side, timeStamp, hexForText ? hexView : text, hexView, typedLine};
  std::string line = FormatLogLine(logging_, flags_.maker, parts);
  // After a silence the bare forms start a line of their own too.
  if (breakBefore && !line.starts_with("\r\n")) line.insert(0, "\r\n");
  logWriter_->LogWrite(line);
}

// ---- pane output --------------------------------------------------------------

void CLintrovaDoc::Insert(const PaneList& panes, std::string_view text, int colour) {
  for (const int pane : panes) Insert(pane, text, colour);
}

void CLintrovaDoc::Insert(int pane, std::string_view text, int colour) {
  if (!text.empty()) panes_.InsertText(pane, text, colour);
}

void CLintrovaDoc::MoveCaretsIfAutoScroll() {
  if (!autoScroll_) return;
  for (int pane = 0; pane < kPaneCount; ++pane) panes_.MoveCaretToEnd(pane);
}

int CLintrovaDoc::Colour(int colour) const { return flags_.noColor ? kNoColour : colour; }

std::string CLintrovaDoc::TimeStamp() const { return timeStampSource_ ? timeStampSource_() : FormatTimeStamp(); }

// ---- clearing -------------------------------------------------------------------

void CLintrovaDoc::ClearAll() {
  std::lock_guard lock(mutex_);
  typedLinePending_ = false;
  typedLine_.clear();
  typedLineTimeStamp_.clear();
  typedLineNotSent_.clear();
  responseOpen_ = false;
  panesEmpty_ = true;
  util_.ResetBreakCounter();
  for (int pane = 0; pane < kPaneCount; ++pane) panes_.ClearPane(pane);
  commandRecords_.Clear();
  responseRecords_.Clear();
  allRecords_.Clear();
  copies_ = {};
  copiesValid_ = true;
  if (journal_ != nullptr) journal_->Restart();
  for (int pane = 0; pane < kPaneCount; ++pane) panes_.InsertText(pane, "\r", Colour(kBlack));
}

void CLintrovaDoc::ClearPane(int pane) {
  std::unique_lock lock(mutex_);
  switch (ClearScopeFor(settings_.splitType, pane)) {
    case ClearScope::All:
      lock.unlock();
      ClearAll();
      return;
    case ClearScope::Commands: ClearSide(Side::Command); return;
    case ClearScope::Responses: ClearSide(Side::Response); return;
  }
}

// Empties the panes that show `side` in the current layout and its records.
void CLintrovaDoc::ClearSide(Side side) {
  if (side == Side::Command) {
    typedLine_.clear();
    typedLineTimeStamp_.clear();
    typedLineNotSent_.clear();
  } else {
    CommitTypedLineLocked();  // typed text belongs to the command side; keep it
    util_.ResetBreakCounter();
  }
  for (const int pane : RolesFor(settings_.splitType).SidePanes(side)) panes_.ClearPane(pane);
  (side == Side::Command ? commandRecords_ : responseRecords_).Clear();
  allRecords_.RemoveSide(side);
  copiesValid_ = false;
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
  const bool hexCaptions = split != kSplitFourViews && CLintrovaUtil::IsHexView(settings_);
  const auto captions = PaneCaptions(split, hexCaptions, connection_);
  for (int pane = 0; pane < kPaneCount; ++pane) panes_.SetCaption(pane, captions[static_cast<size_t>(pane)]);
  if (UsePlainCopies()) RefillFromCopies(roles);
  else ReplayRecords(roles);
  MoveCaretsIfAutoScroll();
}

// The copies give the same picture as a replay only when nothing but the
// mapping shapes the text: no colours, one mapping for all classes, no
// interpreted line break and no filters.
bool CLintrovaDoc::UsePlainCopies() const {
  if (!flags_.noColor || !copiesValid_ || settings_.lineBreakCharMap) return false;
  const int low = settings_.lowCharMap;
  if (low != settings_.stdCharMap || low != settings_.highCharMap) return false;
  if (low != kMapNormal && low != kMapHexadecimal) return false;
  if (flags_.maker)
    for (const StringFilter& f : settings_.filters)
      if (f.active && f.valid && !f.bytes.empty()) return false;
  return true;
}

void CLintrovaDoc::RefillFromCopies(const PaneRoles& roles) {
  const bool hex = settings_.lowCharMap == kMapHexadecimal;
  for (int pane = 0; pane < kPaneCount; ++pane) panes_.ClearPane(pane);
  const bool noSplit = roles.commandText == roles.responseText;
  if (noSplit) {
    Insert(kTerminalPane, hex ? copies_.combinedHex : copies_.combinedText, kNoColour);
  } else {
    Insert(roles.commandText, hex ? copies_.commandHex : copies_.commandText, kNoColour);
    Insert(roles.responseText, hex ? copies_.responseHex : copies_.responseText, kNoColour);
  }
  if (roles.commandHex >= 0) Insert(roles.commandHex, copies_.commandHex, kNoColour);
  if (roles.responseHex >= 0) Insert(roles.responseHex, copies_.responseHex, kNoColour);
}

void CLintrovaDoc::ReplayRecords(const PaneRoles& roles) {
  for (int pane = 0; pane < kPaneCount; ++pane) panes_.ClearPane(pane);
  util_.ResetBreakCounter();
  // A marker goes to the panes of the list being shown.
  auto show = [&](const RecordPtr& record, const PaneList& markerPanes) {
    if (record->marker) ShowMarkerRecord(*record, markerPanes);
    else if (record->kind == Side::Command && IsScriptLine(record->data)) ShowScriptLine(record->data, roles);
    else ShowChunk(record->kind, record->data, record->timeStamp, roles, true, record->breakBefore);
  };
  if (roles.commandText == roles.responseText) {
    const PaneList panes = MarkerPanes(roles);
    for (const RecordPtr& record : allRecords_.Records()) show(record, panes);
    return;
  }
  for (const RecordPtr& record : commandRecords_.Records()) show(record, roles.SidePanes(Side::Command));
  for (const RecordPtr& record : responseRecords_.Records()) show(record, roles.SidePanes(Side::Response));
}

// ---- commands and state -------------------------------------------------------------

void CLintrovaDoc::ToggleTimeStamp() {
  std::lock_guard lock(mutex_);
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
    settings_.viewType = 0;
    settings_.lowCharMap = settings_.stdCharMap = settings_.highCharMap = 0;
  }
  CommitTypedLineLocked();
  ReLayoutLocked();
}

bool CLintrovaDoc::ToggleHexadecimal() {
  std::lock_guard lock(mutex_);
  if (settings_.splitType == kSplitFourViews) return false;
  CLintrovaUtil::ToggleViewType(settings_);
  CommitTypedLineLocked();
  ReLayoutLocked();
  return true;
}

void CLintrovaDoc::ToggleLineBreakInHex() {
  std::lock_guard lock(mutex_);
  CommitTypedLineLocked();
  settings_.lineBreakCharMap = !settings_.lineBreakCharMap;
  ReLayoutLocked();
}

void CLintrovaDoc::ToggleCrToCrLf() {
  std::lock_guard lock(mutex_);
  settings_.crToCrLf = !settings_.crToCrLf;
}

void CLintrovaDoc::ApplySettings(const std::function<void(Settings&)>& change) {
  std::lock_guard lock(mutex_);
  change(settings_);
  util_.RefreshBreakPattern();
  CommitTypedLineLocked();
  ReLayoutLocked();
}

void CLintrovaDoc::SetAutoScroll(bool on) {
  std::lock_guard lock(mutex_);
  if (autoScroll_ == on) return;
  autoScroll_ = on;
  if (windowStatus_ != nullptr) windowStatus_->SetStatusText(0, on ? kReadyText : kAutoScrollOffText);
}

void CLintrovaDoc::SetWindowStatus(WindowStatus* status) {
  std::lock_guard lock(mutex_);
  windowStatus_ = status;
}

void CLintrovaDoc::SetDisconnected(bool disconnected) { ownDisconnected_.store(disconnected); }

void CLintrovaDoc::SetConnection(const ConnectionParameters& connection) {
  std::lock_guard lock(mutex_);
  connection_ = connection;
}

void CLintrovaDoc::SetLogWriter(LogWriter* writer) {
  std::lock_guard lock(mutex_);
  logWriter_ = writer;
}

void CLintrovaDoc::SetLogging(const LogOptions& options) {
  std::lock_guard lock(mutex_);
  logging_ = options;
}

void CLintrovaDoc::SetRecordJournal(RecordJournal* journal) {
  std::lock_guard lock(mutex_);
  journal_ = journal;
}

void CLintrovaDoc::SetScriptHexLogging(bool on) {
  std::lock_guard lock(mutex_);
  scriptHexLogging_ = on;
}

void CLintrovaDoc::SetResponseObserver(ResponseObserver observer) {
  std::lock_guard lock(mutex_);
  responseObserver_ = std::move(observer);
}

void CLintrovaDoc::SetTimeStampSource(TimeStampSource source) {
  std::lock_guard lock(mutex_);
  timeStampSource_ = std::move(source);
}

void CLintrovaDoc::SetClockSource(ClockSource clock) {
  std::lock_guard lock(mutex_);
  clock_ = std::move(clock);
}

std::optional<Microseconds> CLintrovaDoc::LastLatency() const {
  std::lock_guard lock(mutex_);
  return lastLatency_;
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
  return logging_;
}

std::vector<RecordPtr> CLintrovaDoc::CommandRecords() const {
  std::lock_guard lock(mutex_);
  return commandRecords_.Records();
}

std::vector<RecordPtr> CLintrovaDoc::ResponseRecords() const {
  std::lock_guard lock(mutex_);
  return responseRecords_.Records();
}

std::vector<RecordPtr> CLintrovaDoc::AllRecords() const {
  std::lock_guard lock(mutex_);
  return allRecords_.Records();
}

PlainCopies CLintrovaDoc::Copies() const {
  std::lock_guard lock(mutex_);
  return copies_;
}

}  // namespace lintrova
