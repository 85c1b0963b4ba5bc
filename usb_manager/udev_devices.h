// Finding the USB serial devices (ttyUSB*, ttyACM*) through libudev, with a
// name made of the USB device's product and serial number, so that the user
// sees "Model X 4A21" rather than "/dev/ttyACM0".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "usb_manager/device_numbers.h"

struct udev;
struct udev_device;

namespace lintrova::usbmanager {

// The devices present now, ordered by device node.
std::vector<FoundDevice> EnumerateUsbSerialDevices();
// One tty device (from an enumeration or a hot-plug event); nothing when it
// is not a USB serial device.
std::optional<FoundDevice> DescribeDevice(udev_device* device);
// The texts udev gives about a tty (any may be missing): the USB device's
// "product" and "serial" attributes, the udev database's ID_MODEL and
// ID_SERIAL_SHORT, and the kernel name.
struct DeviceTexts {
  const char* product = nullptr;
  const char* serial = nullptr;
  const char* model = nullptr;
  const char* serialShort = nullptr;
  const char* sysname = nullptr;
};
// The name shown for the device: product and serial number, trimmed, each
// taken from the database when the attribute is missing, the kernel name
// as the last resort.
std::string DeviceName(const DeviceTexts& texts);
// The natural order of device nodes: ttyACM0 before ttyUSB0, ttyUSB2 before
// ttyUSB10.
bool NodeBefore(const std::string& a, const std::string& b);
// Whether a tty's kernel name is one of ours.
bool IsUsbSerialName(const char* sysname);

}  // namespace lintrova::usbmanager
