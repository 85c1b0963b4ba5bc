// Records read in order, possibly many more than fit in memory: what a save
// reads when the session journal holds the record (capture/session_journal.h).
// A source can be read several times (a page reads the commands, then the
// responses); each read is a cursor of its own.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "traffic/traffic_record.h"

namespace lintrova {

class RecordCursor {
 public:
  virtual ~RecordCursor() = default;
  // The next record, or nullptr at the end.
  virtual RecordPtr Next() = 0;
};

class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // The records of one side, or of both in their order (nullopt).
  virtual std::unique_ptr<RecordCursor> Open(std::optional<Side> side) const = 0;
  virtual size_t Count(std::optional<Side> side) const = 0;
  // What the record leaves out (the oldest part dropped at its size limit),
  // as one line of text without a line break; empty when nothing is.
  virtual std::string LeftOut() const = 0;
};

}  // namespace lintrova
