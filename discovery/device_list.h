// The discovery control's ordered list of device records: merging answers,
// the queries that mark records as the current result, the edits, the XML
// result text and the XML and comma-separated files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/device_record.h"
#include "discovery/discovery_datagram.h"

namespace lintrova::discovery {

// Discovery stops adding records beyond this many: a flood of distinct
// answers must not exhaust the memory.
inline constexpr std::size_t kMaxDevices = 4096;

// "a, b,c" -> {"a", "b", "c"}: split at every comma, leading blanks removed,
// empty items kept.
std::vector<std::string> SplitCommaList(std::string_view text);
// Dotted addresses compared octet by octet as numbers: <0, 0, >0.
int CompareAddresses(std::string_view a, std::string_view b);

class DeviceList {
 public:
  std::vector<DeviceRecord>& Records() { return records_; }
  const std::vector<DeviceRecord>& Records() const { return records_; }
  bool Empty() const { return records_.empty(); }

  // Discovery run support.
  void MarkAllUnconfirmed();
  void RemoveUnconfirmed();
  // Merges one answer from `ip`; true when a record was added or a field
  // changed. `full` is set when a new device was refused at kMaxDevices.
  bool Merge(const std::string& ip, const ParsedAnswer& answer, bool* full = nullptr);

  // Queries: they set the included flags; `overwrite` clears the others first.
  void IncludeAll();
  void IncludeRange(std::string_view from, std::string_view to, bool overwrite);
  void IncludeModels(std::string_view models, bool overwrite);
  void IncludeLocations(std::string_view locations, bool overwrite);
  void IncludeFiltered(std::string_view from, std::string_view to, std::string_view locations, std::string_view models,
                       bool overwrite);
  // The XML result text of the included records.
  std::string ResultText() const;

  // Edits.
  void SetLocation(std::string_view ip, std::string_view location);
  void AssignLocation(std::string_view ip, std::string_view mac, std::string_view location);
  bool AddDevice(std::string_view ip, std::string_view mac, std::string_view port, std::string_view password,
                 std::string_view partNum, std::string_view model, std::string_view hostName, std::string_view group,
                 std::string_view guiName);
  bool DeleteDevice(std::string_view mac);

  // Files; false on failure, `reason` says why.
  bool Export(const std::string& fileName, std::string* reason = nullptr) const;
  // Import replaces the list, merge adds to it (comma-separated only).
  // `loaded` tells whether the list now holds the file's devices (an XML
  // file without devices leaves the list as it was and still succeeds).
  bool Import(const std::string& fileName, bool* loaded, std::string* reason = nullptr);
  bool Merge(const std::string& fileName, std::string* reason = nullptr);
  // The parsers behind them, on text already read.
  bool ImportCsvText(std::string_view text, bool mergeForm);
  bool ImportXmlText(std::string_view text);

 private:
  void StoreImported(const std::array<std::string, 9>& values);

  std::vector<DeviceRecord> records_;
};

}  // namespace lintrova::discovery
