#include "platform/device_holders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace lintrova {
namespace {

namespace fs = std::filesystem;

bool IsProcessId(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string ProgramName(const fs::path& process) {
  std::ifstream comm(process / "comm");
  std::string name;
  std::getline(comm, name);
  return name.empty() ? "an unnamed program" : name;
}

// True when one of the process's descriptors is the device `device`.
bool HoldsDevice(const fs::path& process, dev_t device) {
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator(process / "fd", ec)) {
    struct stat target {};
    // stat follows the descriptor's link to the file it has open.
    if (::stat(fd.path().c_str(), &target) == 0 && S_ISCHR(target.st_mode) && target.st_rdev == device)
      return true;
  }
  return false;
}

}  // namespace

std::vector<DeviceHolder> FindDeviceHolders(const std::string& devicePath) {
  std::vector<DeviceHolder> holders;
  struct stat device {};
  if (::stat(devicePath.c_str(), &device) != 0 || !S_ISCHR(device.st_mode)) return holders;
  const std::string self = std::to_string(::getpid());
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (!IsProcessId(name) || name == self) continue;
    if (HoldsDevice(entry.path(), device.st_rdev))
      holders.push_back({static_cast<pid_t>(std::strtol(name.c_str(), nullptr, 10)), ProgramName(entry.path())});
  }
  return holders;
}

std::string DescribeDeviceHolders(const std::vector<DeviceHolder>& holders) {
  std::string text;
  for (const DeviceHolder& h : holders) {
    if (!text.empty()) text += ", ";
    text += h.program + " (process " + std::to_string(h.pid) + ")";
  }
  return text;
}

}  // namespace lintrova
