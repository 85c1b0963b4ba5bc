// The serial ports a port list offers: COM1..COMn that exist (through the
// profile's "Ports" section or /dev/ttyS<n-1>), then the USB serial adapters
// (/dev/ttyUSB*, /dev/ttyACM*) by their device path. A port another program
// holds is listed too (the user may want to wait for it), and so is one this
// user may not open: hiding it would leave the user guessing, while its
// note says why it cannot be used and what to do.
#pragma once

#include <string>
#include <vector>

#include "platform/profile_store.h"

namespace lintrova {

struct SerialPortEntry {
  std::string name;
  std::string note;  // empty for a usable port, else why it cannot be used now
};

std::vector<SerialPortEntry> ProbeSerialPorts(const ProfileStore* ports, int lastComNumber = 24);
// The names of ProbeSerialPorts.
std::vector<std::string> ListSerialPorts(const ProfileStore* ports, int lastComNumber = 24);

}  // namespace lintrova
