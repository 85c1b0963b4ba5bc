// The ASCII chart: the 128 ASCII codes with their decimal and hexadecimal
// values, the "%NN" form that command strings, filters and break patterns
// use, and for the control characters their short and long names.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace lintrova {

struct AsciiChartRow {
  int code;
  std::string hex;        // "1B"
  std::string escape;     // "%1B"
  std::string symbol;     // "ESC" for control characters, "SP" for 32, else the character
  std::string_view name;  // "Escape"; empty for printable characters
};

inline constexpr int kAsciiCodeCount = 128;

std::array<AsciiChartRow, kAsciiCodeCount> AsciiChart();

}  // namespace lintrova
