// Finding the USB serial devices (ttyUSB*, ttyACM*) through libudev, with a
// name made of the USB device's product and serial number, so that the user
// sees "Model X 4A21" rather than "/dev/ttyACM0".
#pragma once

#include <optional>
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
// Whether a tty's kernel name is one of ours.
bool IsUsbSerialName(const char* sysname);

}  // namespace lintrova::usbmanager
