/*
 * Display names for CommType values, and the reading of stored numbers back into them.
 */
#include "settings/connection_parameters.h"

namespace lintrova {

const char* CommTypeName(CommType type) {
  switch (type) {
    case CommType::Rs232: return "RS-232";
    case CommType::TcpIp: return "TCP/IP";
    case CommType::RaruraRs232: return "Rarura RS-232";
    case CommType::RaruraTcpIp: return "Rarura TCP/IP";
    case CommType::Usb: return "USB";
  }
  return "RS-232";
}

CommType CommTypeFromInt(int value) {
  // Checking the range before the cast means 7 or -1 reads as Rs232, never an unnamed value.
  return value >= 0 && value <= 4 ? static_cast<CommType>(value) : CommType::Rs232;
}

}  // namespace lintrova
