// The device that ovalis-sim plays behind its interface: a small switcher
// with a projector's power, volume and mute, plus the interface's own
// commands (serial port set-up, connection time-out, "**q"). It takes one
// command line and gives the answer; it does no I/O, so the telnet session,
// the Rarura ports and the pseudo-terminal share it unchanged.
//
// The command set is documented in `ovalis-sim --help` and docs/ovalis-sim.md.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace lintrova::sim {

struct DeviceAnswer {
  std::string reply;                   // with its CR LF; empty for no answer
  std::optional<int> connTimeoutTens;  // a time-out command set this value
};

class DeviceModel {
 public:
  static constexpr int kInputs = 8;
  static constexpr int kOutputs = 4;
  static constexpr int kComPorts = 14;

  // `line` without its terminator.
  DeviceAnswer Answer(std::string_view line);

  // The interface's connection time-out, in tens of seconds; 0 is none.
  void SetConnTimeoutTens(int tens) { connTimeoutTens_ = tens; }

 private:
  std::string Route(std::string_view line);
  std::string RouteAll(std::string_view line);
  std::string Routes() const;
  std::string Power(std::string_view argument);
  std::string Volume(std::string_view argument);
  std::string Mute(std::string_view argument);
  std::string ComPort(std::string_view line);
  DeviceAnswer Timeout(std::string_view line);

  std::array<int, kOutputs> routes_{1, 2, 3, 4};  // input per output, 0 = none
  bool power_ = false;
  int volume_ = 40;
  bool mute_ = false;
  std::array<std::string, kComPorts> comPorts_;  // "9600,N,8,1" per port
  int connTimeoutTens_ = 0;
};

// The text of `ovalis-sim --help` that lists the commands.
std::string_view DeviceCommandHelp();

}  // namespace lintrova::sim
