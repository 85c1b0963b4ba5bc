/*
 * Finds, for a serial device path, the USB product and serial number from sysfs and the by-id link
 * that resolves to the same device. DescribeSerialDevice resolves every path with canonical before
 * comparing, so symlinks on either side lead to the same real path. StableSerialName and
 * DeviceDescription build on its result. A path that does not resolve leaves the fields empty.
 */
#include "connections/serial_device_info.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace lintrova {
namespace fs = std::filesystem;

namespace {

// The first line of a sysfs attribute file, "" when there is none.
std::string ReadAttribute(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

fs::path Canonical(const fs::path& path) {
  std::error_code ec;
  fs::path real = fs::canonical(path, ec);
  // An empty path means the resolution failed; callers test for it.
  return ec ? fs::path() : real;
}

// The USB device folder above the tty's device folder: the first folder up
// the chain that carries a product name. The walk stays inside sysfs.
void ReadUsbParent(const fs::path& ttyDevice, const fs::path& sysRoot, SerialDeviceInfo& info) {
  const std::string root = sysRoot.string();
  // The walk stops once the path is no longer than the sysfs root, so it never reads attribute
  // files above sysfs.
  for (fs::path folder = ttyDevice; !folder.empty() && folder.string().size() > root.size();
       folder = folder.parent_path()) {
    std::error_code ec;
    if (!fs::exists(folder / "product", ec)) continue;
    info.product = ReadAttribute(folder / "product");
    info.serial = ReadAttribute(folder / "serial");
    return;
  }
}

std::string EnvironmentOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  // An unset or empty variable gives the fallback.
  return value && *value ? value : fallback;
}

}  // namespace

SerialDeviceTree SerialDeviceTree::FromEnvironment() {
  return {EnvironmentOr("LINTROVA_SYSFS_ROOT", "/sys"), EnvironmentOr("LINTROVA_SERIAL_BY_ID", "/dev/serial/by-id")};
}

SerialDeviceInfo DescribeSerialDevice(const std::string& path, const SerialDeviceTree& tree) {
  SerialDeviceInfo info;
  const fs::path real = Canonical(path);
  if (real.empty()) return info;
  const fs::path sysRoot = Canonical(tree.sysRoot);
  if (!sysRoot.empty()) {
    // sysfs lists each tty under class/tty by its device name, ttyUSB0 for /dev/ttyUSB0, and its
    // device link leads into the device tree.
    const fs::path device = Canonical(sysRoot / "class" / "tty" / real.filename() / "device");
    if (!device.empty()) ReadUsbParent(device, sysRoot, info);
  }
  std::error_code ec;
  // A missing by-id folder sets ec and the loop runs zero times, which leaves byId empty.
  for (const auto& entry : fs::directory_iterator(tree.byIdFolder, ec)) {
    if (Canonical(entry.path()) == real) {
      info.byId = entry.path().string();
      break;
    }
  }
  return info;
}

std::string StableSerialName(const std::string& path, const SerialDeviceTree& tree) {
  // The parent folders are compared as text, so a path already in the by-id folder comes back
  // without any file-system access.
  if (fs::path(path).parent_path() == fs::path(tree.byIdFolder)) return path;
  const SerialDeviceInfo info = DescribeSerialDevice(path, tree);
  return info.byId.empty() ? path : info.byId;
}

std::string DeviceDescription(const SerialDeviceInfo& info) {
  if (info.product.empty()) return info.serial;
  // For example "FT232R USB UART A10K3", just "FT232R USB UART" without a serial, or "" when both
  // are missing.
  return info.serial.empty() ? info.product : info.product + " " + info.serial;
}

}  // namespace lintrova
