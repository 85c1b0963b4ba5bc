/*
 * Converts between the USB device list and the page's list lines of the form "name number", and
 * recovers a device number from a selected line by its last blank. After a refresh, the selected
 * line stays on the previously chosen device while it is still listed. Storing the page writes the
 * USB kind and the number taken from the line.
 */
#include "connections/usb_page.h"

#include <charconv>

#include "settings/settings_table.h"

namespace lintrova {

std::string UsbDeviceLine(const usb::Device& device) { return device.name + " " + std::to_string(device.number); }

std::vector<std::string> UsbDeviceLines(const std::vector<usb::Device>& devices) {
  std::vector<std::string> lines;
  for (const usb::Device& d : devices) lines.push_back(UsbDeviceLine(d));
  return lines;
}

int UsbDeviceNumberFromLine(const std::string& line) {
  // The last blank is used because names may contain blanks: "Port A 3" gives 3. A line with no
  // blank is read whole, and an empty or non-numeric ending gives -1.
  const size_t blank = line.find_last_of(' ');
  const std::string_view digits =
      blank == std::string::npos ? std::string_view(line) : std::string_view(line).substr(blank + 1);
  int number = -1;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || number < 0) return -1;
  return number;
}

int UsbLineToSelect(const std::vector<usb::Device>& devices, int number) {
  for (size_t i = 0; i < devices.size(); ++i)
    if (devices[i].number == number) return static_cast<int>(i);
  // Position 0 is only a fallback when the device has gone; an empty list selects nothing.
  return devices.empty() ? -1 : 0;
}

void StoreUsbPage(ProfileStore& store, ConnectionParameters& connection, const std::string& selectedLine) {
  connection.type = CommType::Usb;
  PutSetting(store, settings::CommType, static_cast<int>(CommType::Usb));
  connection.usbDevice = UsbDeviceNumberFromLine(selectedLine);
}

std::string UsbLineSettingsNote(const std::string& lineSettingsText) {
  return "USB serial adapters that need a speed are opened with the line settings of the RS-232 page: " +
         lineSettingsText + ".";
}

}  // namespace lintrova
