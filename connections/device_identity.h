// Which device a serial path led to when it was opened, so that a device
// that went away is reopened only when the same device is back at that
// path, never whatever took its place.
//
// The identity is, in this order of trust:
// - the device's /dev/serial/by-id name: udev makes it from the adapter's
//   vendor, product and serial number, so a device that appears under it is
//   the same adapter, whatever /dev/ttyUSBn it got this time;
// - otherwise the node's major and minor number and, where sysfs knows the
//   device (/sys/dev/char/MAJ:MIN/device, then its folders upwards), the USB
//   vendor id, product id and serial number. A USB adapter that comes back
//   as the same /dev/ttyUSB0 has the same numbers and the same attributes;
//   another adapter plugged into its place differs in at least one.
// - A pseudo-terminal that sysfs does not know (every /dev/pts/N) never
//   comes back: once its other side is closed the number is free, and the
//   next terminal opened anywhere on the machine gets it. So the node
//   itself is the identity: its numbers and the time its node was made
//   (its change time, set when the terminal is allocated). The same
//   terminal, still alive (the second port of a pair that was closed
//   together with the first), is reopened; a new one under the old number
//   never is. A pseudo-terminal reached through a link of the user's own (a
//   name that a tool such as socat makes again each time it starts) is
//   treated like a by-id name: the link is the device's name, and whoever
//   makes it again means the same device.
//
// The sysfs root comes from the SerialDeviceTree, so tests give their own.
#pragma once

#include <string>

#include "connections/serial_device_info.h"

namespace lintrova {

struct DeviceIdentity {
  bool present = false;         // the path led to a character device
  bool byIdName = false;        // the path is a /dev/serial/by-id name
  bool namedByLink = false;     // the path is a link outside /dev/pts
  bool pseudoTerminal = false;  // a pseudo-terminal's slave side
  bool inSysfs = false;         // sysfs knows the device behind the numbers
  unsigned major = 0, minor = 0;
  long long nodeMade = 0;                   // the node's change time, in nanoseconds
  std::string vendorId, productId, serial;  // "" when sysfs has none
};

// Looks at `path` without opening it.
DeviceIdentity IdentifyDevice(const std::string& path, const SerialDeviceTree& tree);

// "" when `now` is the device that `then` was; otherwise what differs, in
// the user's words ("USB 067b:2303 serial X instead of USB 0403:6001 serial
// A10K3", "a new pseudo-terminal").
std::string IdentityDifference(const DeviceIdentity& then, const DeviceIdentity& now);

// "/dev/ttyUSB0 is now a different device (...); still waiting for COM8..."
std::string DifferentDeviceText(const std::string& path, const std::string& difference, const std::string& port);

}  // namespace lintrova
