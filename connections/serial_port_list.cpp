#include "connections/serial_port_list.h"

#include <algorithm>
#include <filesystem>

#include "connections/serial_port.h"

namespace lintrova {
namespace {

bool Present(const std::string& name, const ProfileStore* ports) {
  const int state = CSerial::CheckPort(name, ports);
  return state == 0 || state == 2;
}

}  // namespace

std::vector<std::string> ListSerialPorts(const ProfileStore* ports, int lastComNumber) {
  std::vector<std::string> list;
  for (int n = 1; n <= lastComNumber; ++n) {
    const std::string name = "COM" + std::to_string(n);
    if (Present(name, ports)) list.push_back(name);
  }
  std::vector<std::string> adapters;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
    const std::string file = entry.path().filename().string();
    if (file.rfind("ttyUSB", 0) == 0 || file.rfind("ttyACM", 0) == 0) adapters.push_back(entry.path().string());
  }
  std::sort(adapters.begin(), adapters.end());
  for (const auto& path : adapters)
    if (Present(path, ports)) list.push_back(path);
  return list;
}

}  // namespace lintrova
