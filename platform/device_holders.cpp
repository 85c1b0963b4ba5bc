#include "platform/device_holders.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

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
    if (::stat(fd.path().c_str(), &target) == 0 && S_ISCHR(target.st_mode) && target.st_rdev == device) return true;
  }
  return false;
}

// Pseudo-terminal device sides have majors 136 to 143; their number is the
// minor counted on across those majors.
constexpr unsigned kFirstPtyMajor = 136, kLastPtyMajor = 143;
std::optional<unsigned> PseudoTerminalIndex(dev_t device) {
  const unsigned ma = major(device);
  if (ma < kFirstPtyMajor || ma > kLastPtyMajor) return std::nullopt;
  return (ma - kFirstPtyMajor) * 256 + minor(device);
}

// True when the process holds the controlling side of pseudo-terminal
// `index`: it is the device behind the port (a simulator, a serial-over-network
// bridge), not a second reader of it. Its descriptor's fdinfo names the pair.
bool ControlsPseudoTerminal(const fs::path& process, unsigned index) {
  std::error_code ec;
  const std::string wanted = std::to_string(index);
  for (const auto& info : fs::directory_iterator(process / "fdinfo", ec)) {
    std::ifstream in(info.path());
    std::string line;
    while (std::getline(in, line)) {
      if (!line.starts_with("tty-index:")) continue;
      std::string value = line.substr(line.find(':') + 1);
      value.erase(0, value.find_first_not_of(" \t"));
      if (value == wanted) return true;
    }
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
    if (!HoldsDevice(entry.path(), device.st_rdev)) continue;
    if (const auto pty = PseudoTerminalIndex(device.st_rdev); pty && ControlsPseudoTerminal(entry.path(), *pty))
      continue;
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
