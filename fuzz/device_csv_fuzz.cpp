// Feeds arbitrary text to the device list's comma-separated import (both the
// import and the merge form) and to its XML import, then writes the result.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "discovery/device_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lintrova::discovery;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  DeviceList list;
  list.ImportCsvText(text, false);
  list.ImportCsvText(text, true);
  list.IncludeFiltered("10.0.0.1", "", "Hall", "", true);
  (void)list.ResultText();
  DeviceList fromXml;
  fromXml.ImportXmlText(text);
  return 0;
}
