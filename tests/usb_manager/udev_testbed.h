// A umockdev test bed with USB serial devices: each one a USB parent with a
// product and a serial number and its tty, whose device node is a
// pseudo-terminal; the test holds the other end. Plug and unplug send the
// uevents a udev monitor in this process receives.
//
// Only works inside umockdev-wrapper; Available() says so.
#pragma once

#include <umockdev.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace lintrova::testing {

class UdevTestbed {
 public:
  UdevTestbed() : testbed_(umockdev_testbed_new()) {}
  ~UdevTestbed() { g_object_unref(testbed_); }
  UdevTestbed(const UdevTestbed&) = delete;
  UdevTestbed& operator=(const UdevTestbed&) = delete;

  // umockdev_in_mock_environment() only answers once a test bed exists (it
  // looks at what /sys is) and keeps its first answer, so ask the loader.
  static bool Available() {
    const char* preload = std::getenv("LD_PRELOAD");
    return preload && std::strstr(preload, "libumockdev-preload") != nullptr;
  }

  // "ttyUSB0" or "ttyACM0" on USB port `port` (1-1, 1-2, ...); returns the
  // tty's sysfs path. `announce` sends the "add" uevent.
  std::string Add(const std::string& tty, int port, const std::string& product, const std::string& serial,
                  bool announce = false) {
    const std::string usb = "/devices/pci0000:00/0000:00:14.0/usb1/1-" + std::to_string(port);
    const bool acm = tty.rfind("ttyACM", 0) == 0;
    const std::string minor = tty.substr(6);
    const std::string ttyPath = usb + "/1-" + std::to_string(port) + ":1.0/" + (acm ? "tty/" : tty + "/tty/") + tty;
    std::string record = "P: " + usb + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n";
    if (!product.empty()) record += "A: product=" + product + "\n";
    if (!serial.empty()) record += "A: serial=" + serial + "\n";
    record += "\nP: " + ttyPath + "\nN: " + tty + "\nE: SUBSYSTEM=tty\nE: DEVNAME=/dev/" + tty +
              "\nA: dev=" + (acm ? "166:" : "188:") + minor + "\n";
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed_, record.c_str(), &error)) {
      lastError_ = error ? error->message : "unknown";
      if (error) g_error_free(error);
      return {};
    }
    const std::string syspath = "/sys" + ttyPath;
    if (announce) umockdev_testbed_uevent(testbed_, syspath.c_str(), "add");
    return syspath;
  }

  // The unplug: the "remove" uevent, then the device leaves the test bed.
  void Remove(const std::string& syspath) {
    umockdev_testbed_uevent(testbed_, syspath.c_str(), "remove");
    umockdev_testbed_remove_device(testbed_, syspath.c_str());
  }

  // The test's end of the device's pseudo-terminal.
  int DeviceEnd(const std::string& devnode) { return umockdev_testbed_get_dev_fd(testbed_, devnode.c_str()); }

  const std::string& LastError() const { return lastError_; }

 private:
  UMockdevTestbed* testbed_;
  std::string lastError_;
};

}  // namespace lintrova::testing
