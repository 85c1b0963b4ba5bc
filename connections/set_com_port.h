// The command that sets the serial port of an Ovalis interface from afar:
// "w<port>*<baud>,<parity letter>,<data bits>,<stop bits>cp" and a CR.
#pragma once

#include <string>
#include <vector>

namespace lintrova {

struct SetComPortChoice {
  std::string port;      // "COM12"
  std::string baud;      // "115200"
  std::string parity;    // "Even"
  std::string dataBits;  // "7"
  std::string stopBits;  // "2"
};

std::string BuildSetComPortCommand(const SetComPortChoice& choice);

// The ports the window offers: COM1..COM14 that probing reports as usable or
// in use (`check` answers 0 usable, 1 missing, 2 in use). The ports named
// are the interface's, not this machine's: when this machine has none of
// them, all are offered, so that the window stays usable on a laptop
// without serial ports.
template <typename Check>
std::vector<std::string> ProbeComPorts(int last, Check check) {
  std::vector<std::string> ports, all;
  for (int n = 1; n <= last; ++n) {
    const std::string name = "COM" + std::to_string(n);
    all.push_back(name);
    const int state = check(name);
    if (state == 0 || state == 2) ports.push_back(name);
  }
  return ports.empty() ? all : ports;
}

// The ports the window offers for the connection in use. Over telnet the
// command goes to the interface, whose ports this machine cannot probe: all
// of COM1..`last` are offered and this machine's ports are never asked.
template <typename Check>
std::vector<std::string> SetComPortNames(bool overTelnet, int last, Check check) {
  if (!overTelnet) return ProbeComPorts(last, check);
  std::vector<std::string> all;
  for (int n = 1; n <= last; ++n) all.push_back("COM" + std::to_string(n));
  return all;
}

}  // namespace lintrova
