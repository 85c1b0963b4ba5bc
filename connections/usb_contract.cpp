/*
 * Encodes and decodes the values that cross the component boundary as text: bytes as uppercase
 * hexadecimal pairs, the device list as "number<TAB>name" lines, and a removal notice's device
 * number. Bad list lines are skipped, but every number must be a whole, non-negative decimal text.
 */
#include "connections/usb_contract.h"

#include <charconv>
#include <cstring>

namespace lintrova::usb {

namespace {

// Returns -1 for a character that is not a hex digit; a to f are accepted in either case.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<int> NumberFrom(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A sign, blanks or trailing text are refused: "+5" and "" fail in from_chars, "-3" fails the
  // range check, and "7x" fails the end check.
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

}  // namespace

std::string HexFromBytes(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // The high nibble comes first, so byte 0x4A gives "4A" and a zero byte gives "00".
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 0x0F]);
  }
  return hex;
}

std::optional<std::string> BytesFromHex(std::string_view hex) {
  // An odd length is refused outright, so "ABC" gives null rather than one byte and a half.
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexValue(hex[i]);
    const int low = HexValue(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // For "4a", the high digit is 4 and the low digit is 10, so 4 << 4 | 10 gives byte 0x4A.
    bytes.push_back(static_cast<char>(high << 4 | low));
  }
  return bytes;
}

std::string FormatDeviceList(const std::vector<Device>& devices) {
  std::string text;
  for (const Device& d : devices) text += std::to_string(d.number) + '\t' + d.name + '\n';
  return text;
}

std::vector<Device> ParseDeviceList(std::string_view text) {
  std::vector<Device> devices;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line needs no newline, and a trailing newline simply ends the loop with the text
    // empty.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const size_t tab = line.find('\t');
    // A name keeps everything after the first tab; any further tabs become blanks below.
    if (tab == std::string_view::npos) continue;
    const auto number = NumberFrom(line.substr(0, tab));
    if (!number) continue;
    Device device{*number, std::string(line.substr(tab + 1))};
    for (char& c : device.name)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    devices.push_back(std::move(device));
  }
  return devices;
}

std::optional<int> ParseDeviceNumber(const char* text) {
  // A null argument, as from a notice that names no device, gives no number.
  if (!text) return std::nullopt;
  return NumberFrom(std::string_view(text, std::strlen(text)));
}

}  // namespace lintrova::usb
