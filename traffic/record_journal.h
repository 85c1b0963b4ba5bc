// Where the document hands each finished record besides its record lists:
// the session journal (capture/session_journal.h), which keeps the whole
// session on disk for the saves while the lists keep their bounds for the
// panes.
//
// The document calls these while holding its lock, in the order the records
// were made; an implementation only queues (no file I/O, no prompt).
#pragma once

#include <string_view>

#include "traffic/traffic_record.h"

namespace lintrova {

class RecordJournal {
 public:
  virtual ~RecordJournal() = default;
  virtual void Append(const TrafficRecord& record) = 0;
  // A connection marker line ("Disconnected", "Waiting for ..."), with the
  // time stamp text it was shown with.
  virtual void AppendMarker(std::string_view timeStamp, std::string_view text) = 0;
  // Clear All: the session's record starts again.
  virtual void Restart() = 0;
};

}  // namespace lintrova
