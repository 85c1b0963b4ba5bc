/*
 * Builds the port list by probing COM1..COMn, then every /dev entry whose name starts with ttyUSB
 * or ttyACM. Only probes that report an existing device are kept. AddIfPresent turns each such
 * probe into an entry: the long reason and a few-word note come from the probe, the device file
 * from SerialDevicePath, and the adapter details from the device tree. ListSerialPorts and
 * PortLabel only read those entries.
 */
#include "connections/serial_port_list.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "connections/serial_device_name.h"
#include "connections/serial_port.h"

namespace lintrova {
namespace {

// Maps the failing errno to a few words for lists. A usable port gets no note, and a failed probe
// with error 0 reads "cannot be used".
std::string ShortNote(const SerialPortProbe& probe) {
  if (probe.state == 0) return {};
  switch (probe.error) {
    case EACCES:
    case EPERM: return "permission denied";
    case EBUSY: return "in use";
    case 0: return "cannot be used";
    default: return std::strerror(probe.error);
  }
}

void AddIfPresent(const std::string& name, const ProfileStore* ports, const SerialDeviceTree& tree,
                  std::vector<SerialPortEntry>& list) {
  const SerialPortProbe probe = CSerial::ProbePort(name, ports);
  // A port that is held or refused still exists and is listed; only a missing one is dropped.
  if (!probe.exists) return;
  SerialPortEntry entry;
  entry.name = name;
  entry.note = probe.state == 0 ? std::string() : probe.reason;
  entry.shortNote = ShortNote(probe);
  entry.device = SerialDevicePath(name, ports);
  entry.info = DescribeSerialDevice(entry.device, tree);
  list.push_back(std::move(entry));
}

}  // namespace

std::vector<SerialPortEntry> ProbeSerialPorts(const ProfileStore* ports, int lastComNumber,
                                              const SerialDeviceTree& tree) {
  std::vector<SerialPortEntry> list;
  // COM names come first, in number order, before any adapter path.
  for (int n = 1; n <= lastComNumber; ++n) AddIfPresent("COM" + std::to_string(n), ports, tree, list);
  std::vector<std::string> adapters;
  std::error_code ec;
  // An unreadable /dev sets ec instead of throwing, and the loop then adds no adapters.
  for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
    const std::string file = entry.path().filename().string();
    if (file.rfind("ttyUSB", 0) == 0 || file.rfind("ttyACM", 0) == 0) adapters.push_back(entry.path().string());
  }
  // Directory order is unspecified, so the paths are sorted, e.g. /dev/ttyACM0 before
  // /dev/ttyUSB0.
  std::sort(adapters.begin(), adapters.end());
  for (const auto& path : adapters) AddIfPresent(path, ports, tree, list);
  return list;
}

std::vector<std::string> ListSerialPorts(const ProfileStore* ports, int lastComNumber) {
  std::vector<std::string> names;
  // Probes every port again on each call, with the default device tree.
  for (const SerialPortEntry& entry : ProbeSerialPorts(ports, lastComNumber)) names.push_back(entry.name);
  return names;
}

std::string PortLabel(const SerialPortEntry& entry) {
  std::string label = entry.name;
  // A COM name is followed by its device file ("COM3 /dev/ttyUSB0"); a device equal to the name is
  // not repeated.
  if (!entry.device.empty() && entry.device != entry.name) label += " " + entry.device;
  if (const std::string description = DeviceDescription(entry.info); !description.empty()) label += " - " + description;
  if (!entry.shortNote.empty()) label += " - " + entry.shortNote;
  return label;
}

}  // namespace lintrova
