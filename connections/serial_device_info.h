// What the system knows about a serial device beyond its path: the product
// and serial number of the USB adapter behind it (from sysfs), and its
// stable name under /dev/serial/by-id, which udev derives from the same
// product and serial number and which stays the same when the adapter comes
// back under another /dev/ttyUSBn.
//
// Both folders are named by a SerialDeviceTree, so that tests can build a
// small sysfs and by-id folder of their own; the program takes them from the
// environment (LINTROVA_SYSFS_ROOT, LINTROVA_SERIAL_BY_ID), else the system's.
#pragma once

#include <string>

namespace lintrova {

struct SerialDeviceTree {
  std::string sysRoot = "/sys";
  std::string byIdFolder = "/dev/serial/by-id";

  static SerialDeviceTree FromEnvironment();
};

struct SerialDeviceInfo {
  std::string product;  // "FT232R USB UART", "" when unknown
  std::string serial;   // "A10K3", "" when unknown
  std::string byId;     // the by-id path that leads to the device, "" when none
};

SerialDeviceInfo DescribeSerialDevice(const std::string& path, const SerialDeviceTree& tree);

// The name to wait for when the device goes away: `path` itself when it
// already lies in the by-id folder, else the by-id link that leads to the
// same device, else `path`.
std::string StableSerialName(const std::string& path, const SerialDeviceTree& tree);

// "FT232R USB UART A10K3": product and serial number, either may be missing.
std::string DeviceDescription(const SerialDeviceInfo& info);

}  // namespace lintrova
