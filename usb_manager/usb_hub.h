// What all objects of the USB device manager share while any of them lives:
// the numbered table of USB serial devices and udev's hot-plug monitor.
// The monitor thread keeps the table up to date and raises "device list
// changed" (a device was plugged in) and "device removed" (with the removed
// device's number) on every device manager object.
//
// Listing also reads the devices afresh, so a missed event (or a system
// without the monitor) still lists what is there.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "usb_manager/device_numbers.h"
#include "usb_manager/event_source.h"

struct udev;
struct udev_monitor;

namespace lintrova::usbmanager {

class UsbHub {
 public:
  // The one hub of the library, made on first use and ended with the last
  // object that holds it.
  static std::shared_ptr<UsbHub> Get();
  ~UsbHub();
  UsbHub(const UsbHub&) = delete;
  UsbHub& operator=(const UsbHub&) = delete;

  std::vector<usb::Device> List();
  std::optional<FoundDevice> Find(int number);

  void AddManager(EventSource* events);
  void RemoveManager(EventSource* events);

 private:
  UsbHub();
  void StartMonitor();
  void MonitorLoop(udev_monitor* monitor);
  void RaiseAll(int eventId, const char* argument);

  std::mutex mutex_;
  DeviceNumbers numbers_;               // guarded by mutex_
  std::vector<EventSource*> managers_;  // guarded by mutex_
  std::thread monitor_;
  int wake_[2] = {-1, -1};
  udev* udev_ = nullptr;  // the monitor thread's own context
};

}  // namespace lintrova::usbmanager
