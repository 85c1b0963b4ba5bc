// The device the discovery control's dialog handed back: its result text
// (a `devices` root with one element per device) read as the TCP/IP page
// needs it.
#pragma once

#include <optional>
#include <string>

namespace lintrova {

struct ChosenDevice {
  std::string address;
  std::string telnetPort;
  std::string password;
};

// The first device of the text (each value is the attribute of that name,
// else the child element of that name); empty for an empty text (the user
// cancelled), a text that is not XML, or one without devices.
std::optional<ChosenDevice> ParseChosenDevice(const std::string& resultText);

}  // namespace lintrova
