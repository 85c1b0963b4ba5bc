// One chunk of traffic as the document keeps it, and the record lists with
// their overflow rule.
//
// A record never holds more than kRecordCapacity bytes; the document cuts a
// longer chunk into several records. Records are immutable once made and are
// shared between the list of their side and the list of both sides.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace lintrova {

inline constexpr size_t kRecordCapacity = 4096;

enum class Side : int { Command = 0, Response = 1 };

struct TrafficRecord {
  std::string timeStamp;  // the time stamp text shown before the chunk, or empty
  Side kind = Side::Command;
  std::string data;  // the raw bytes, at most kRecordCapacity
  // A response shown on a new line because the device had been silent
  // (the "new line after silence" view option).
  bool breakBefore = false;
  // A line of the program's own (a connection event, a command not sent):
  // `data` holds its text, `timeStamp` the time it happened. It is kept in
  // the lists of both sides and shown on a line of its own.
  bool marker = false;
  size_t length() const { return data.size(); }
};

using RecordPtr = std::shared_ptr<const TrafficRecord>;

// An ordered list that is emptied completely (not trimmed) when a record is
// about to be added while it already holds more than its maximum; so it holds
// at most maximum + 1 records and starts again from the new one.
class RecordList {
 public:
  explicit RecordList(size_t maximum) : maximum_(maximum) {}
  // True when the list overflowed and was emptied.
  bool ApplyOverflowRule() {
    if (records_.size() <= maximum_) return false;
    records_.clear();
    return true;
  }
  void Add(RecordPtr record) { records_.push_back(std::move(record)); }
  void Clear() { records_.clear(); }
  void RemoveSide(Side side) {
    std::erase_if(records_, [side](const RecordPtr& r) { return r->kind == side && !r->marker; });
  }
  const std::vector<RecordPtr>& Records() const { return records_; }
  size_t Maximum() const { return maximum_; }

 private:
  size_t maximum_;
  std::vector<RecordPtr> records_;
};

inline constexpr size_t kSideRecordMaximum = 200;
inline constexpr size_t kAllRecordMaximum = 400;

}  // namespace lintrova
