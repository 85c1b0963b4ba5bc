// The serial line settings as the program stores them: indices into fixed
// tables (baud rate, parity, data bits, stop bits, handshake). The command
// line, the settings, the set-up dialog and session files all use these
// indices; only the serial port converts them to real values.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lintrova {

struct LineSettings {
  int baudIndex = 8;       // 9600
  int parityIndex = 0;     // none
  int dataBitsIndex = 3;   // 8
  int stopBitsIndex = 0;   // 1
  int handshakeIndex = 0;  // none
  // A rate outside the table (921600), 0 for none; it then wins over
  // baudIndex, which keeps the nearest table rate for older readers.
  int customBaud = 0;
  bool operator==(const LineSettings&) const = default;
};

inline constexpr int kBaudRates[] = {300,   600,   1200,  1800,  2400,  3600,  4800,   7200,   9600,
                                     14400, 19200, 28800, 38400, 56000, 57600, 115200, 128000, 256000};

inline constexpr int kMinCustomBaud = 50;
inline constexpr int kMaxCustomBaud = 4000000;

// The rate the line runs at: the custom rate when there is one, else the
// table's, -1 for an index outside the table.
int BaudRateOf(const LineSettings& settings);
// A typed rate: the table index when it is a table rate, else a custom rate
// of kMinCustomBaud to kMaxCustomBaud with the index of the nearest table rate below it
// (or the first); false for anything else.
bool BaudFromNumber(int rate, int& baudIndex, int& customBaud);

// Upper-case tokens of the command-line grammar; nullopt when not in the table.
std::optional<int> BaudIndexFromToken(std::string_view token);
std::optional<int> ParityIndexFromToken(std::string_view token);     // NONE/N ODD/O EVEN/E MARK/M SPACE/S
std::optional<int> DataBitsIndexFromToken(std::string_view token);   // 5 6 7 8
std::optional<int> StopBitsIndexFromToken(std::string_view token);   // 1 1.5 2
std::optional<int> HandshakeIndexFromToken(std::string_view token);  // NONE/N HW/H SW/S

// "9600-N-8-1", then " RTS/CTS" or " XON/XOFF" for a handshake. Indices past
// the end of a table show the table's last entry.
std::string LineSettingsText(const LineSettings& settings);

}  // namespace lintrova
