// The discovery control's result text as the TCP/IP page reads it: any text
// may come back from a component, and nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "connections/chosen_device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (const auto device = lintrova::ParseChosenDevice(text)) {
    volatile size_t total = device->address.size() + device->telnetPort.size() + device->password.size();
    (void)total;
  }
  return 0;
}
