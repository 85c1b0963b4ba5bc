// What the USB page of the set-up dialog needs from the USB connection: the
// devices attached now, a call when that list changes (while the page is
// open), and the line settings that devices needing a speed are opened with.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "connections/usb_contract.h"

namespace lintrova {

class UsbDeviceSource {
 public:
  virtual ~UsbDeviceSource() = default;
  // Empty with `reason` set when the device manager cannot be reached.
  virtual std::vector<usb::Device> ListDevices(std::string* reason) = 0;
  // `changed` runs on the window thread after a device was plugged in or
  // out; an empty function ends the watch.
  virtual void WatchDeviceList(std::function<void()> changed) = 0;
  // "9600-N-8-1" and the like: the RS-232 page's stored line settings.
  virtual std::string LineSettingsText() const = 0;
};

}  // namespace lintrova
