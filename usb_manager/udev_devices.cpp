/*
 * Reads tty devices from libudev and keeps those whose kernel name starts with ttyUSB or ttyACM.
 * Each becomes a FoundDevice of syspath, device node and display name. EnumerateUsbSerialDevices
 * scans once with its own udev context and sorts the result by node. DescribeDevice serves both
 * that scan and the hub's hot-plug events. DeviceName picks the parts of the name from the texts
 * that NameOf gathers.
 */
#include "usb_manager/udev_devices.h"

#include <libudev.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace lintrova::usbmanager {

namespace {

// The product and serial number of the USB device the tty belongs to; the
// udev database's model and serial when the attributes are missing; the
// kernel name as the last resort.
std::string NameOf(udev_device* tty) {
  // The product and serial sit on the ancestor USB device, which may be absent, not on the tty
  // itself.
  udev_device* usb = udev_device_get_parent_with_subsystem_devtype(tty, "usb", "usb_device");
  DeviceTexts texts;
  texts.product = usb ? udev_device_get_sysattr_value(usb, "product") : nullptr;
  texts.serial = usb ? udev_device_get_sysattr_value(usb, "serial") : nullptr;
  texts.model = udev_device_get_property_value(tty, "ID_MODEL");
  texts.serialShort = udev_device_get_property_value(tty, "ID_SERIAL_SHORT");
  texts.sysname = udev_device_get_sysname(tty);
  return DeviceName(texts);
}

// Removes only trailing spaces and newlines and leading spaces; a tab stays.
std::string Trimmed(const char* text) {
  std::string s = text ? text : "";
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
  size_t start = 0;
  while (start < s.size() && s[start] == ' ') ++start;
  return s.substr(start);
}

// A device node's name and trailing number, for a natural order.
std::pair<std::string, unsigned long> NodeOrder(const std::string& node) {
  // Example: "/dev/ttyUSB10" gives {"/dev/ttyUSB", 10}, so it sorts after "/dev/ttyUSB2", which
  // gives 2. A tail longer than nine digits counts as 0, keeping std::stoul within range.
  size_t digits = node.size();
  while (digits > 0 && node[digits - 1] >= '0' && node[digits - 1] <= '9') --digits;
  const std::string tail = node.substr(digits);
  return {node.substr(0, digits), tail.empty() || tail.size() > 9 ? 0 : std::stoul(tail)};
}

}  // namespace

// Example: with no product or serial attribute, ID_MODEL "Adapter" and no ID_SERIAL_SHORT, the
// name is "Adapter". With no texts but the kernel name, it is that name, such as "ttyACM0".
std::string DeviceName(const DeviceTexts& texts) {
  std::string product = Trimmed(texts.product);
  std::string serial = Trimmed(texts.serial);
  if (product.empty()) product = Trimmed(texts.model);
  if (serial.empty()) serial = Trimmed(texts.serialShort);
  if (product.empty()) product = Trimmed(texts.sysname);
  return serial.empty() ? product : product + " " + serial;
}

bool NodeBefore(const std::string& a, const std::string& b) { return NodeOrder(a) < NodeOrder(b); }

// A prefix test only, so any name starting with these six characters counts.
bool IsUsbSerialName(const char* sysname) {
  return sysname && (std::strncmp(sysname, "ttyUSB", 6) == 0 || std::strncmp(sysname, "ttyACM", 6) == 0);
}

std::optional<FoundDevice> DescribeDevice(udev_device* device) {
  if (!device || !IsUsbSerialName(udev_device_get_sysname(device))) return std::nullopt;
  const char* node = udev_device_get_devnode(device);
  const char* syspath = udev_device_get_syspath(device);
  // A tty without a device node cannot be opened, and one without a syspath cannot be tracked, so
  // both are required.
  if (!node || !syspath) return std::nullopt;
  return FoundDevice{syspath, node, NameOf(device)};
}

// Returns an empty list when the udev context cannot be made. Each listed device is released once
// described.
std::vector<FoundDevice> EnumerateUsbSerialDevices() {
  std::vector<FoundDevice> found;
  udev* context = udev_new();
  if (!context) return found;
  udev_enumerate* enumerate = udev_enumerate_new(context);
  if (enumerate) {
    udev_enumerate_add_match_subsystem(enumerate, "tty");
    udev_enumerate_scan_devices(enumerate);
    for (udev_list_entry* e = udev_enumerate_get_list_entry(enumerate); e; e = udev_list_entry_get_next(e)) {
      udev_device* device = udev_device_new_from_syspath(context, udev_list_entry_get_name(e));
      if (auto d = DescribeDevice(device)) found.push_back(std::move(*d));
      if (device) udev_device_unref(device);
    }
    udev_enumerate_unref(enumerate);
  }
  udev_unref(context);
  // ttyACM0 before ttyUSB0, ttyUSB2 before ttyUSB10.
  std::sort(found.begin(), found.end(),
            [](const FoundDevice& a, const FoundDevice& b) { return NodeBefore(a.devnode, b.devnode); });
  return found;
}

}  // namespace lintrova::usbmanager
