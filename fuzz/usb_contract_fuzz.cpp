// Feeds arbitrary text to what crosses the USB device manager contract: the
// device list, byte arrays as hexadecimal text, a removal notice's device
// number, the USB page's lines, and the line settings the component parses.
#include <cstddef>
#include <cstdint>
#include <string>

#include "connections/usb_contract.h"
#include "connections/usb_page.h"
#include "usb_manager/port_device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lintrova;
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const usb::Device& d : usb::ParseDeviceList(text)) (void)UsbDeviceNumberFromLine(UsbDeviceLine(d));
  if (const auto bytes = usb::BytesFromHex(text)) {
    if (usb::BytesFromHex(usb::HexFromBytes(*bytes)) != bytes) __builtin_trap();
  }
  (void)usb::ParseDeviceNumber(text.c_str());
  (void)UsbDeviceNumberFromLine(text);
  (void)usbmanager::ParseLineSettings(text);
  return 0;
}
