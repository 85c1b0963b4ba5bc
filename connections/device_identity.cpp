/*
 * Records what a serial path leads to, using lstat, stat and the sysfs tree, without opening the
 * path. It also compares two such records to tell whether a device that came back is the one that
 * went away. IdentifyDevice fills the fields step by step and returns early when a step fails, so
 * the later fields keep their defaults. IdentityDifference reads those fields in order of trust
 * and gives an empty string for the same device, or else a text for the user.
 */
#include "connections/device_identity.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>

namespace lintrova {
namespace fs = std::filesystem;

namespace {

// Unix98 pseudo-terminal slaves have the majors 136 to 143.
bool IsPseudoTerminalMajor(unsigned major) { return major >= 136 && major <= 143; }

std::string ReadAttribute(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  // An unreadable file, or one with no line, gives an empty string; the loop after it trims
  // trailing carriage returns and spaces.
  if (!in || !std::getline(in, line)) return {};
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

// The USB device above the tty's device folder: the first folder upwards
// that has a vendor id. The walk stays inside the sysfs root.
void ReadUsbIdentity(const fs::path& device, const fs::path& sysRoot, DeviceIdentity& id) {
  const std::string root = sysRoot.string();
  // The walk ends once the path is no longer longer than the sysfs root, so it never reaches the
  // root itself; with no vendor id on the way, the USB fields stay empty.
  for (fs::path folder = device; !folder.empty() && folder.string().size() > root.size();
       folder = folder.parent_path()) {
    std::error_code ec;
    if (!fs::exists(folder / "idVendor", ec)) continue;
    id.vendorId = ReadAttribute(folder / "idVendor");
    id.productId = ReadAttribute(folder / "idProduct");
    id.serial = ReadAttribute(folder / "serial");
    return;
  }
}

std::string Numbers(const DeviceIdentity& id) {
  return "device " + std::to_string(id.major) + ":" + std::to_string(id.minor);
}

std::string Usb(const DeviceIdentity& id) {
  if (id.vendorId.empty() && id.productId.empty() && id.serial.empty()) return "no USB identity";
  std::string text = "USB " + id.vendorId + ":" + id.productId;
  if (!id.serial.empty()) text += " serial " + id.serial;
  return text;
}

}  // namespace

DeviceIdentity IdentifyDevice(const std::string& path, const SerialDeviceTree& tree) {
  DeviceIdentity id;
  const fs::path p(path);
  id.byIdName = p.parent_path() == fs::path(tree.byIdFolder);
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
    id.namedByLink = p.parent_path() != fs::path("/dev/pts");
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return id;
  id.present = true;
  id.major = ::major(st.st_rdev);
  id.minor = ::minor(st.st_rdev);
  // Seconds and nanoseconds are combined into one count: 5 s and 20 ns give 5000000020.
  id.nodeMade = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
  id.pseudoTerminal = IsPseudoTerminalMajor(id.major);
  std::error_code ec;
  const fs::path sysRoot = fs::canonical(tree.sysRoot, ec);
  if (ec) return id;
  const fs::path device = fs::canonical(
      sysRoot / "dev" / "char" / (std::to_string(id.major) + ":" + std::to_string(id.minor)) / "device", ec);
  if (ec) return id;
  id.inSysfs = true;
  ReadUsbIdentity(device, sysRoot, id);
  return id;
}

std::string IdentityDifference(const DeviceIdentity& then, const DeviceIdentity& now) {
  if (!now.present) return "not a character device";
  // A name that is made again for the same device each time.
  if (then.byIdName) return {};
  // A pseudo-terminal that sysfs does not know matches only through a link name, or through the
  // same numbers and the same node change time.
  if (then.pseudoTerminal && !then.inSysfs) {
    if (then.namedByLink) return {};
    if (now.major == then.major && now.minor == then.minor && now.nodeMade == then.nodeMade) return {};
    return "a new pseudo-terminal: a pseudo-terminal that has closed does not come back";
  }
  // Numbers are compared before the USB attributes, giving texts such as "device 5:1 instead of
  // device 5:0".
  if (then.major != now.major || then.minor != now.minor) return Numbers(now) + " instead of " + Numbers(then);
  if (then.vendorId != now.vendorId || then.productId != now.productId || then.serial != now.serial)
    return Usb(now) + " instead of " + Usb(then);
  return {};
}

std::string DifferentDeviceText(const std::string& path, const std::string& difference, const std::string& port) {
  return path + " is now a different device (" + difference + "); still waiting for " + port + "...";
}

}  // namespace lintrova
