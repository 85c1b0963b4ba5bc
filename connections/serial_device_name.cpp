/*
 * Turns a port name into a device path, in three cases: a name starting with "/" is returned as
 * is, a "COMn" name is looked up in the Ports profile section, and any other name is placed under
 * /dev.
 */
#include "connections/serial_device_name.h"

#include <cctype>

#include "settings/settings_table.h"

namespace lintrova {
namespace {

// The n of "COMn" (any case), or 0 when the name is not of that form.
int ComNumber(std::string_view name) {
  // Too short for a digit, so "COM" alone gives 0.
  if (name.size() < 4) return 0;
  for (int i = 0; i < 3; ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return 0;
  int n = 0;
  for (char c : name.substr(3)) {
    // The bound stops overflow. For "COM1234567", n is 123456 after six digits, so the seventh
    // digit returns 0.
    if (!std::isdigit(static_cast<unsigned char>(c)) || n > 100000) return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

std::string SerialDevicePath(std::string_view name, const ProfileStore* ports) {
  if (!name.empty() && name.front() == '/') return std::string(name);
  // "COM0" also gives 0, so it becomes "/dev/COM0".
  if (const int n = ComNumber(name); n > 0) {
    // The key is rebuilt in canonical form, so "com03" looks up "COM3".
    const std::string key = "COM" + std::to_string(n);
    if (ports) {
      if (auto mapped = ports->Read(std::string(settings::kPorts), key); mapped && !mapped->empty()) return *mapped;
    }
    // COM1 maps to /dev/ttyS0.
    return "/dev/ttyS" + std::to_string(n - 1);
  }
  return "/dev/" + std::string(name);
}

}  // namespace lintrova
