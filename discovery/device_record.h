// One Ovalis interface as the discovery control knows it: sixteen texts and
// two flags. Discovery fills some texts from the device's answers; the device
// list's edits and imports fill the others.
#pragma once

#include <array>
#include <string>

namespace lintrova::discovery {

enum class Field : int {
  IpAddress = 0,
  MacAddress = 1,
  Name = 2,
  PartNum = 3,
  ModelName = 4,
  Version = 5,
  HasPassword = 7,
  Password = 8,
  ImportTime = 10,
  TelnetPort = 11,
  Location = 14,
  GuiName = 15,
};

inline constexpr int kFieldCount = 16;

struct DeviceRecord {
  std::array<std::string, kFieldCount> texts;
  bool included = false;     // part of the current query result
  bool unconfirmed = false;  // not yet answered during the current run

  std::string& operator[](Field field) { return texts[static_cast<int>(field)]; }
  const std::string& operator[](Field field) const { return texts[static_cast<int>(field)]; }
};

}  // namespace lintrova::discovery
