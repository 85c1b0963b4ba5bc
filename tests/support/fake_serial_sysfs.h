// A small sysfs and /dev/serial/by-id of a test's own: a serial device node
// (a pseudo-terminal's slave) is given a USB adapter parent with a product
// name and serial number, and a by-id link, as the kernel and udev would
// for a real adapter.
#pragma once

#include <filesystem>
#include <string>

#include "connections/serial_device_info.h"
#include "tests/support/temp_dir.h"

namespace lintrova::testing {

class FakeSerialSysfs {
 public:
  explicit FakeSerialSysfs(const std::filesystem::path& root) : root_(root) {
    std::filesystem::create_directories(root_ / "sys" / "class" / "tty");
    std::filesystem::create_directories(root_ / "by-id");
  }

  SerialDeviceTree Tree() const { return {(root_ / "sys").string(), (root_ / "by-id").string()}; }

  // Puts `devicePath` under a USB device `usbName` (e.g. "1-2") with the
  // given attributes (an empty one is left out) and, with `byId`, links it.
  void AddUsbSerial(const std::string& devicePath, const std::string& usbName, const std::string& product,
                    const std::string& serial, const std::string& byId = "") {
    namespace fs = std::filesystem;
    const std::string node = fs::path(devicePath).filename().string();
    const fs::path usb = root_ / "sys" / "devices" / "pci0000:00" / "usb1" / usbName;
    const fs::path interface = usb / (usbName + ":1.0") / ("tty" + node);
    fs::create_directories(interface);
    if (!product.empty()) WriteFile(usb / "product", product + "\n");
    if (!serial.empty()) WriteFile(usb / "serial", serial + "\n");
    const fs::path classEntry = root_ / "sys" / "class" / "tty" / node;
    fs::create_directories(classEntry);
    fs::create_symlink(interface, classEntry / "device");
    if (!byId.empty()) fs::create_symlink(devicePath, root_ / "by-id" / byId);
  }

  std::string ById(const std::string& name) const { return (root_ / "by-id" / name).string(); }

 private:
  std::filesystem::path root_;
};

}  // namespace lintrova::testing
