// The texts udev gives about a USB serial device (the USB device's product
// and serial attributes, the database's model and serial, the kernel name)
// through the naming of the device manager, and device node names through
// its natural order. Nothing may crash; the name never holds more than the
// texts it came from and one blank; the order is a strict weak order.
//
// Input: "\0"-separated fields: product, serial, model, short serial,
// kernel name, then two device node names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "usb_manager/udev_devices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> fields;
  while (fields.size() < 7) {
    const size_t nul = rest.find('\0');
    fields.emplace_back(rest.substr(0, nul));
    if (nul == std::string_view::npos) break;
    rest.remove_prefix(nul + 1);
  }
  fields.resize(7);
  // An empty field stands for a text udev does not have.
  auto text = [&](size_t i) { return fields[i].empty() ? nullptr : fields[i].c_str(); };
  lintrova::usbmanager::DeviceTexts texts{text(0), text(1), text(2), text(3), text(4)};
  const std::string name = lintrova::usbmanager::DeviceName(texts);
  size_t total = 1;
  for (size_t i = 0; i < 5; ++i) total += fields[i].size();
  if (name.size() > total) __builtin_trap();
  const std::string& a = fields[5];
  const std::string& b = fields[6];
  using lintrova::usbmanager::NodeBefore;
  if (NodeBefore(a, a)) __builtin_trap();
  if (NodeBefore(a, b) && NodeBefore(b, a)) __builtin_trap();
  (void)lintrova::usbmanager::IsUsbSerialName(text(4));
  return 0;
}
