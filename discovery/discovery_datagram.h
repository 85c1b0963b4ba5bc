// The discovery protocol's datagrams: the fixed request every Ovalis
// interface answers, and the parser of the two answer forms (the identity
// datagram starting "60-" and the single-line datagram ending CR LF).
//
// Answers come from the network: the parser never reads past the datagram
// and trusts no length or terminator to be present.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lintrova::discovery {

// The maker's organisation prefix that every Ovalis interface's MAC begins
// with (MakerOui: 02-4F-56).
inline constexpr std::array<std::uint8_t, 3> kMakerOui = {0x02, 0x4F, 0x56};

inline constexpr std::uint16_t kDevicePort = 1231;  // interfaces listen here
inline constexpr std::uint16_t kAnswerPort = 1230;  // answers come back here
inline constexpr std::size_t kMaxAnswerBytes = 1024;

// The 35-byte request.
std::string_view RequestDatagram();

// What one answer says; absent parts leave a record's field unchanged.
struct ParsedAnswer {
  bool valid = false;      // false: ignore the datagram
  bool identity = false;   // form 1
  std::string macAddress;  // empty: no recognised MAC block
  std::optional<std::string> partNum, version, name;
  std::optional<std::string> hasPassword;  // "yes" / "no"
  std::optional<std::string> telnetPort;   // leading zeros removed
  std::optional<std::string> modelName;
};

ParsedAnswer ParseAnswer(std::string_view datagram);

// "0023" -> "23"; "", "0000" -> "0".
std::string NormalizePort(std::string_view text);

// The identity datagram an interface with these values sends (the simulator
// and the tests build answers with it). An empty `password` line writes CR LF
// alone; `hasPassword` writes "****" and two bytes.
std::string BuildIdentityAnswer(std::string_view partNum, std::string_view version, std::string_view name,
                                std::array<std::uint8_t, 3> lowMacBytes, bool hasPassword, std::string_view port,
                                std::string_view model);

}  // namespace lintrova::discovery
