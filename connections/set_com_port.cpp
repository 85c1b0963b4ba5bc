/*
 * Builds the text of the set-port command from the window's choices.
 */
#include "connections/set_com_port.h"

namespace lintrova {

std::string BuildSetComPortCommand(const SetComPortChoice& c) {
  std::string port = c.port;
  // Only the first "COM" is cut, and an empty parity falls back to 'N'. For example "COM12",
  // 115200, Even, 7, 2 gives "w12*115200,E,7,2cp\r".
  if (const auto at = port.find("COM"); at != std::string::npos) port.erase(at, 3);
  const char parity = c.parity.empty() ? 'N' : c.parity.front();
  return "w" + port + "*" + c.baud + "," + parity + "," + c.dataBits + "," + c.stopBits + "cp\r";
}

}  // namespace lintrova
