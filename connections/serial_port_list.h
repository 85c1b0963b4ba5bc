// The serial ports a port list offers: COM1..COMn that exist (through the
// profile's "Ports" section or /dev/ttyS<n-1>), then the USB serial adapters
// (/dev/ttyUSB*, /dev/ttyACM*) by their device path. A port another program
// holds is listed too: the user may want to wait for it.
#pragma once

#include <string>
#include <vector>

#include "platform/profile_store.h"

namespace lintrova {

std::vector<std::string> ListSerialPorts(const ProfileStore* ports, int lastComNumber = 24);

}  // namespace lintrova
