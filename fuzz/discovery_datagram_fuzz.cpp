// Feeds arbitrary datagrams to the discovery answer parser and merges them
// into a device list from two source addresses: nothing may read past the
// datagram, a device may only ever come from an answer with a MAC, and no
// control byte of an answer reaches the result text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "discovery/device_list.h"
#include "discovery/discovery_datagram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lintrova::discovery;
  const std::string_view datagram(reinterpret_cast<const char*>(data), size);
  const ParsedAnswer answer = ParseAnswer(datagram);
  const ParsedAnswer tail = ParseAnswer(datagram.substr(size / 2));
  DeviceList list;
  list.Merge("127.0.0.2", answer);
  list.Merge("127.0.0.2", tail);
  list.Merge("127.0.0.3", answer);
  if (answer.macAddress.empty() && tail.macAddress.empty() && !list.Empty()) std::abort();
  list.IncludeAll();
  // The result crosses the control's boundary as a C string and XML: no
  // control byte of an answer may reach it.
  for (char c : list.ResultText())
    if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\r' && c != '\t') std::abort();
  return 0;
}
