// The serial ports a port list offers: COM1..COMn that exist (through the
// profile's "Ports" section or /dev/ttyS<n-1>), then the USB serial adapters
// (/dev/ttyUSB*, /dev/ttyACM*) by their device path. A port another program
// holds is listed too (the user may want to wait for it), and so is one this
// user may not open: hiding it would leave the user guessing, while its
// note says why it cannot be used and what to do.
//
// Each entry carries what people recognise a device by: the product name
// and serial number of the adapter, and its /dev/serial/by-id name, which a
// port field accepts like any other path.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "connections/serial_device_info.h"
#include "platform/profile_store.h"

namespace lintrova {

struct SerialPortEntry {
  SerialPortEntry() = default;
  // A port known by its name alone (a list a test or a caller makes).
  SerialPortEntry(std::string portName) : name(std::move(portName)) {}
  SerialPortEntry(const char* portName) : name(portName) {}

  std::string name;
  std::string note;       // empty for a usable port, else why it cannot be used now
  std::string shortNote;  // the note in a few words ("permission denied"), for lists
  std::string device;     // the device file the name stands for
  SerialDeviceInfo info;
};

std::vector<SerialPortEntry> ProbeSerialPorts(const ProfileStore* ports, int lastComNumber = 24,
                                              const SerialDeviceTree& tree = SerialDeviceTree::FromEnvironment());
// The names of ProbeSerialPorts.
std::vector<std::string> ListSerialPorts(const ProfileStore* ports, int lastComNumber = 24);

// How a list shows the port: "/dev/ttyUSB0 - FT232R USB UART A10K3", with
// the device file after a COM name ("COM3 /dev/ttyUSB0 - ...") and the short
// note at the end ("... - permission denied").
std::string PortLabel(const SerialPortEntry& entry);

}  // namespace lintrova
