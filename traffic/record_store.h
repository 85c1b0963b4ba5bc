// RecordStore: the records of the session as the document keeps them for
// the panes: the list of each side and the list of both sides, each with
// its overflow rule, and the plain text copies kept while the no-colour
// flag is set. Every record and marker is also handed on to the session
// journal (which keeps the whole session for the saves), and every finished
// log line to the log writer.
//
// The lists only feed a re-layout of the panes; what a save holds comes
// from the journal, so the lists can keep their small bounds.
//
// Not thread-safe: the document calls it only while holding its lock, so
// the journal and the log receive each side's records in their order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "traffic/log_writer.h"
#include "traffic/record_journal.h"
#include "traffic/traffic_record.h"

namespace lintrova {

// The plain text copies kept while the no-colour flag is set: what each
// chunk showed, as text (classes shown as normal) and as hexadecimal groups.
struct PlainCopies {
  std::string commandText, commandHex, responseText, responseHex, combinedText, combinedHex;
};

class RecordStore {
 public:
  // `keepCopies`: keep the plain text copies (the no-colour flag).
  explicit RecordStore(bool keepCopies) : keepCopies_(keepCopies) {}

  // The journal and the log writer must outlive the store or be replaced
  // first; nullptr: none.
  void SetJournal(RecordJournal* journal) { journal_ = journal; }
  void SetLogWriter(LogWriter* writer) { logWriter_ = writer; }
  bool HasLogWriter() const { return logWriter_ != nullptr; }
  // Hands a finished log line to the log writer, when there is one.
  void WriteLog(std::string_view line) const {
    if (logWriter_ != nullptr) logWriter_->LogWrite(line);
  }

  // The overflow rule, applied before a record of `side` is added: a full
  // list is emptied whole, and the copies that mirror it with it.
  void MakeRoom(Side side);
  // Keeps a chunk of `side` (at most kRecordCapacity bytes) with the copy
  // texts it showed (used only while copies are kept).
  void AddChunk(Side side, std::string timeStamp, std::string_view data, bool breakBefore, std::string_view copyText,
                std::string_view copyHex);
  // Keeps a marker in the lists of both sides, so that the panes of either
  // side still show it after a re-layout; `shown` is its pane text.
  void AddMarker(RecordPtr marker, std::string_view shown);

  // Clear All: every list and copy emptied, the journal started again.
  void Clear();
  // A one-sided clear: the side's records go; the copies no longer mirror
  // the lists until the next Clear All.
  void ClearSide(Side side);

  const RecordList& Commands() const { return commandRecords_; }
  const RecordList& Responses() const { return responseRecords_; }
  const RecordList& All() const { return allRecords_; }
  const PlainCopies& Copies() const { return copies_; }
  // True while the copies mirror the lists (no one-sided clear since Clear All).
  bool CopiesValid() const { return copiesValid_; }
  bool KeepsCopies() const { return keepCopies_; }

 private:
  RecordList& ListOf(Side side) { return side == Side::Command ? commandRecords_ : responseRecords_; }

  const bool keepCopies_;
  RecordList commandRecords_{kSideRecordMaximum};
  RecordList responseRecords_{kSideRecordMaximum};
  RecordList allRecords_{kAllRecordMaximum};
  PlainCopies copies_;
  bool copiesValid_ = true;  // false after a one-sided clear, until Clear All
  RecordJournal* journal_ = nullptr;
  LogWriter* logWriter_ = nullptr;
};

}  // namespace lintrova
