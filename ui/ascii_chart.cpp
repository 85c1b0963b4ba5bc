/*
 * Builds the 128-row ASCII chart. Each code gets its two-digit hexadecimal text and its "%NN"
 * escape. Codes 0 to 31 take their symbol and name from kControls, while 32 and 127 have fixed
 * ones. Every other code shows as its own character with an empty name.
 */
#include "ui/ascii_chart.h"

#include <cstdio>

namespace lintrova {

namespace {

struct ControlName {
  const char* symbol;
  const char* name;
};

// Indexed by code, so the entries must stay in code order from 0 to 31.
constexpr ControlName kControls[32] = {
    {"NUL", "Null"},
    {"SOH", "Start of Heading"},
    {"STX", "Start of Text"},
    {"ETX", "End of Text"},
    {"EOT", "End of Transmission"},
    {"ENQ", "Enquiry"},
    {"ACK", "Acknowledge"},
    {"BEL", "Bell"},
    {"BS", "Backspace"},
    {"TAB", "Horizontal Tab"},
    {"LF", "Line Feed"},
    {"VT", "Vertical Tab"},
    {"FF", "Form Feed"},
    {"CR", "Carriage Return"},
    {"SO", "Shift Out"},
    {"SI", "Shift In"},
    {"DLE", "Data Link Escape"},
    {"DC1", "Device Control 1 (XON)"},
    {"DC2", "Device Control 2"},
    {"DC3", "Device Control 3 (XOFF)"},
    {"DC4", "Device Control 4"},
    {"NAK", "Negative Acknowledge"},
    {"SYN", "Synchronous Idle"},
    {"ETB", "End of Transmission Block"},
    {"CAN", "Cancel"},
    {"EM", "End of Medium"},
    {"SUB", "Substitute"},
    {"ESC", "Escape"},
    {"FS", "File Separator"},
    {"GS", "Group Separator"},
    {"RS", "Record Separator"},
    {"US", "Unit Separator"},
};

}  // namespace

std::array<AsciiChartRow, kAsciiCodeCount> AsciiChart() {
  std::array<AsciiChartRow, kAsciiCodeCount> rows;
  for (int code = 0; code < kAsciiCodeCount; ++code) {
    AsciiChartRow& row = rows[code];
    row.code = code;
    char hex[3];
    // Codes stay below 128, so "%02X" always gives two digits, which fit the three-byte buffer
    // with its terminator. For example, 27 gives "1B" and "%1B".
    std::snprintf(hex, sizeof hex, "%02X", code);
    row.hex = hex;
    row.escape = std::string("%") + hex;
    if (code < 32) {
      row.symbol = kControls[code].symbol;
      row.name = kControls[code].name;
    } else if (code == 32) {
      row.symbol = "SP";
      row.name = "Space";
    } else if (code == 127) {
      row.symbol = "DEL";
      row.name = "Delete";
    } else {
      row.symbol = std::string(1, static_cast<char>(code));
    }
  }
  return rows;
}

}  // namespace lintrova
