// The traffic hex file (".bin"): the captured traffic as tagged records, no
// file header. A record is "O2" 0x14, its type (1 command, 2 response, 3 the
// time stamp of the next data record), the type plus 0x14, the payload
// length as upper-case hexadecimal digits padded with NULs to four bytes,
// then the payload.
//
// The reader is a pure function of the bytes, so it is tested and fuzzed
// without files. A payload longer than a traffic record holds is split into
// records of at most kRecordCapacity bytes; a file that ends inside a record
// gives what was complete and says it is truncated.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "traffic/traffic_record.h"

namespace lintrova {

enum class HexRecordType : unsigned char { Command = 1, Response = 2, TimeStamp = 3 };

// Files larger than this are refused on import.
inline constexpr std::size_t kMaxHexFileBytes = 64 * 1024 * 1024;

// One tagged record as written.
std::string EncodeHexRecord(HexRecordType type, std::string_view payload);
// The whole file for the records, in order: a time-stamp record before each
// data record that has a time stamp.
std::string EncodeHexFile(const std::vector<RecordPtr>& records);

struct HexImport {
  enum class Problem { None, BadHeader, Truncated };
  std::vector<TrafficRecord> records;  // in file order, each at most kRecordCapacity bytes
  Problem problem = Problem::None;
};

HexImport DecodeHexFile(std::string_view bytes);

}  // namespace lintrova
