// What the program and a USB device manager component agree on: the program
// identifiers of the two objects, the numbers of their methods and events,
// and how values travel through the component mechanism's text arguments.
//
// Byte arrays (what is written and what is read) travel as hexadecimal text,
// two digits a byte, so that every byte, a zero byte too, reaches the other
// side. The device list is one device a line, "number<TAB>name". A removal
// notice may name the removed device's number as its argument; a component
// that does not say is handled by the older rule of full 4096-byte blocks
// (see usb_detach_rules.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lintrova::usb {

inline constexpr const char* kDeviceManagerProgramId = "QUORILUSB.DeviceManager.1";
inline constexpr const char* kPortProgramId = "QUORILUSB.Port.1";
// Where the program looks when the profile registers no other component.
inline constexpr const char* kDefaultLibrary = "libQuorilUsbManager.so";

// Method numbers (dispatch ids).
inline constexpr int kGetDeviceList = 12;  // device manager: () -> list text
inline constexpr int kCloseMethod = 13;    // port: ()
inline constexpr int kOpenMethod = 15;     // port: ()
inline constexpr int kWriteMethod = 22;    // port: (hex bytes)
inline constexpr int kSelectDevice = 33;   // port: (device number)
inline constexpr int kReadMethod = 38;     // port: () -> hex bytes; fails once the device is gone
// Port: (line-settings text such as "9600-N-8-1 RTS/CTS") for devices that
// need a speed; a component that has no use for it answers "unknown method".
inline constexpr int kSetLineSettings = 40;

// Event numbers.
inline constexpr int kDeviceListChanged = 1;  // device manager
inline constexpr int kDeviceRemoved = 2;      // device manager; argument: the number, when known
inline constexpr int kDataAvailable = 1;      // port

struct Device {
  int number = 0;
  std::string name;
  bool operator==(const Device&) const = default;
};

std::string HexFromBytes(std::string_view bytes);
// Null when the text is not an even run of hexadecimal digits.
std::optional<std::string> BytesFromHex(std::string_view hex);

std::string FormatDeviceList(const std::vector<Device>& devices);
// Lines that do not hold a number from 0 up and a tab are skipped; control
// characters in a name become blanks.
std::vector<Device> ParseDeviceList(std::string_view text);

// A device number given as a text (the removal notice's argument).
std::optional<int> ParseDeviceNumber(const char* text);

}  // namespace lintrova::usb
