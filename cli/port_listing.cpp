#include "cli/port_listing.h"

#include "cli/json_text.h"
#include "connections/serial_device_name.h"

namespace lintrova {

std::string DescribePorts(const std::vector<std::string>& ports, const ProfileStore& profile) {
  std::string out;
  for (const auto& port : ports) {
    const std::string device = SerialDevicePath(port, &profile);
    out += port == device ? port + "\n" : port + " " + device + "\n";
  }
  return out;
}

std::string DescribePortsJson(const std::vector<std::string>& ports, const ProfileStore& profile) {
  std::string out = "[";
  for (const auto& port : ports) {
    if (out.size() > 1) out += ", ";
    out += "{\"port\": " + JsonString(port) + ", \"device\": " + JsonString(SerialDevicePath(port, &profile)) + "}";
  }
  return out + "]\n";
}

}  // namespace lintrova
