// A small sysfs and /dev/serial/by-id of a test's own: a serial device node
// (a pseudo-terminal's slave) is given a USB adapter parent with a product
// name and serial number, and a by-id link, as the kernel and udev would
// for a real adapter.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <stdexcept>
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

  // The kernel's view by device numbers (/sys/dev/char/MAJ:MIN): the
  // device with those numbers is a tty under a USB device `usbName` with
  // the given vendor id, product id and serial number. Called again, it
  // rewrites them: another adapter now has those numbers.
  // `numbers` is "MAJ:MIN", as NumbersOf gives them.
  void SetUsbIdentity(const std::string& numbers, const std::string& usbName, const std::string& vendorId,
                      const std::string& productId, const std::string& serial) {
    namespace fs = std::filesystem;
    const fs::path usb = root_ / "sys" / "devices" / "pci0000:00" / "usb1" / usbName;
    const fs::path tty = usb / (usbName + ":1.0") / ("tty-" + numbers);
    fs::create_directories(tty);
    // Each change is whole at once (a program may be looking meanwhile).
    const auto put = [](const fs::path& file, const std::string& value) {
      WriteFile(file.string() + ".new", value + "\n");
      fs::rename(file.string() + ".new", file);
    };
    put(usb / "idVendor", vendorId);
    put(usb / "idProduct", productId);
    put(usb / "serial", serial);
    const fs::path byNumbers = root_ / "sys" / "dev" / "char" / numbers;
    fs::create_directories(byNumbers);
    std::error_code ec;
    if (fs::read_symlink(byNumbers / "device", ec) != tty) {
      fs::remove(byNumbers / "device", ec);
      fs::create_symlink(tty, byNumbers / "device");
    }
  }

  static std::string NumbersOf(const std::string& devicePath) {
    struct stat st {};
    if (::stat(devicePath.c_str(), &st) != 0) throw std::runtime_error("no device node " + devicePath);
    return std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
  }

  std::string ById(const std::string& name) const { return (root_ / "by-id" / name).string(); }

 private:
  std::filesystem::path root_;
};

}  // namespace lintrova::testing
