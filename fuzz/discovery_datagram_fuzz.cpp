// Feeds arbitrary datagrams to the discovery answer parser and merges them
// into a device list from two source addresses: nothing may read past the
// datagram, and a device may only ever come from an answer with a MAC.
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
  (void)list.ResultText();
  return 0;
}
