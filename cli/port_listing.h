// What `lintrova-cli --list-ports` prints: each serial port the port lists of
// the program offer, with the device file it stands for, the adapter's
// product and serial number, and why it cannot be used when it cannot, one
// port a line (the reason indented below it), or with --json one JSON array.
#pragma once

#include <string>
#include <vector>

#include "connections/serial_port_list.h"

namespace lintrova {

std::string DescribePorts(const std::vector<SerialPortEntry>& ports);
std::string DescribePortsJson(const std::vector<SerialPortEntry>& ports);

}  // namespace lintrova
