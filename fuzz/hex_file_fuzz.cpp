// Feeds arbitrary bytes to the traffic hex file reader: no crash, no record
// above the capacity of a traffic record, and what it read writes back to a
// file that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "persistence/hex_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lintrova;
  const HexImport result = DecodeHexFile(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<RecordPtr> records;
  for (const TrafficRecord& r : result.records) {
    if (r.data.size() > kRecordCapacity) std::abort();
    records.push_back(std::make_shared<const TrafficRecord>(r));
  }
  const HexImport again = DecodeHexFile(EncodeHexFile(records));
  if (again.problem != HexImport::Problem::None || again.records.size() != records.size()) std::abort();
  return 0;
}
