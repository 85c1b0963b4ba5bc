// The numbers the device manager gives the USB serial devices it lists. A
// device keeps its number while it stays plugged in; a new device takes the
// lowest number free, so a single device is always number 0.
//
// The table is reconciled with each enumeration of the system's devices and
// told of hot-plug events in between. A device whose removal was announced
// is not taken back from an enumeration that still shows it (the event may
// come before the system forgets the device); it returns with its next
// "add" event or after an enumeration without it.
//
// Not thread-safe: the hub guards it.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "connections/usb_contract.h"

namespace lintrova::usbmanager {

struct FoundDevice {
  std::string syspath;  // the system's name of the device, unique while plugged in
  std::string devnode;  // /dev/ttyUSB0
  std::string name;     // "Model X 4A21": product and serial number
};

class DeviceNumbers {
 public:
  // Takes what an enumeration found; true when the table changed.
  bool Reconcile(const std::vector<FoundDevice>& present);
  // A hot-plugged device; its number, or nothing when it was known.
  std::optional<int> Add(const FoundDevice& device);
  // An unplugged device; the number it had.
  std::optional<int> Remove(const std::string& syspath);

  std::vector<usb::Device> List() const;  // by number
  const FoundDevice* Find(int number) const;

 private:
  int LowestFree() const;

  std::map<int, FoundDevice> byNumber_;
  std::set<std::string> announcedGone_;
};

}  // namespace lintrova::usbmanager
