#include "connections/serial_port_list.h"

#include <algorithm>
#include <filesystem>

#include "connections/serial_port.h"

namespace lintrova {
namespace {

void AddIfPresent(const std::string& name, const ProfileStore* ports, std::vector<SerialPortEntry>& list) {
  const SerialPortProbe probe = CSerial::ProbePort(name, ports);
  if (probe.exists) list.push_back({name, probe.state == 0 ? std::string() : probe.reason});
}

}  // namespace

std::vector<SerialPortEntry> ProbeSerialPorts(const ProfileStore* ports, int lastComNumber) {
  std::vector<SerialPortEntry> list;
  for (int n = 1; n <= lastComNumber; ++n) AddIfPresent("COM" + std::to_string(n), ports, list);
  std::vector<std::string> adapters;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
    const std::string file = entry.path().filename().string();
    if (file.rfind("ttyUSB", 0) == 0 || file.rfind("ttyACM", 0) == 0) adapters.push_back(entry.path().string());
  }
  std::sort(adapters.begin(), adapters.end());
  for (const auto& path : adapters) AddIfPresent(path, ports, list);
  return list;
}

std::vector<std::string> ListSerialPorts(const ProfileStore* ports, int lastComNumber) {
  std::vector<std::string> names;
  for (const SerialPortEntry& entry : ProbeSerialPorts(ports, lastComNumber)) names.push_back(entry.name);
  return names;
}

}  // namespace lintrova
