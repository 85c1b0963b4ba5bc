/*
 * Converts serial line settings between command-line tokens, table indices and real rates or text.
 * Each token lookup maps a spelling to the stored index, so several spellings can share one index.
 * A custom rate sits beside the baud index. BaudRateOf and LineSettingsText let the custom rate
 * win, and BaudFromNumber sets both fields together when a typed rate is stored.
 */
#include "settings/line_settings.h"

#include <algorithm>
#include <array>

namespace lintrova {
namespace {

struct Token {
  std::string_view text;
  int index;
};

// This is a linear search with exact, case-sensitive comparison; the first matching entry wins,
// and a token in no entry gives nullopt.
std::optional<int> Lookup(std::string_view token, std::initializer_list<Token> table) {
  for (const Token& t : table)
    if (t.text == token) return t.index;
  return std::nullopt;
}

}  // namespace

std::optional<int> BaudIndexFromToken(std::string_view token) {
  // The texts are in the same order as kBaudRates, so a token's position is its table index:
  // "9600" gives 8.
  static const std::array<std::string_view, 18> texts = {"300",   "600",   "1200",  "1800",   "2400",   "3600",
                                                         "4800",  "7200",  "9600",  "14400",  "19200",  "28800",
                                                         "38400", "56000", "57600", "115200", "128000", "256000"};
  const auto it = std::find(texts.begin(), texts.end(), token);
  if (it == texts.end()) return std::nullopt;
  return static_cast<int>(it - texts.begin());
}

int BaudRateOf(const LineSettings& s) {
  if (s.customBaud > 0) return s.customBaud;
  return s.baudIndex >= 0 && s.baudIndex < 18 ? kBaudRates[s.baudIndex] : -1;
}

bool BaudFromNumber(int rate, int& baudIndex, int& customBaud) {
  const auto table = std::find(std::begin(kBaudRates), std::end(kBaudRates), rate);
  if (table != std::end(kBaudRates)) {
    baudIndex = static_cast<int>(table - std::begin(kBaudRates));
    customBaud = 0;
    return true;
  }
  // A rate that is not in the table is accepted only within the custom range; otherwise both
  // outputs are left untouched.
  if (rate < kMinCustomBaud || rate > kMaxCustomBaud) return false;
  baudIndex = 0;
  // The table rises, so the last rate below the typed one is the nearest below it: 921600 gives
  // index 17 (256000), while 100 finds none and keeps index 0 (300).
  for (int i = 0; i < 18; ++i)
    if (kBaudRates[i] < rate) baudIndex = i;
  customBaud = rate;
  return true;
}

std::optional<int> ParityIndexFromToken(std::string_view token) {
  return Lookup(token, {{"NONE", 0},
                        {"N", 0},
                        {"ODD", 1},
                        {"O", 1},
                        {"EVEN", 2},
                        {"E", 2},
                        {"MARK", 3},
                        {"M", 3},
                        {"SPACE", 4},
                        {"S", 4}});
}

std::optional<int> DataBitsIndexFromToken(std::string_view token) {
  return Lookup(token, {{"5", 0}, {"6", 1}, {"7", 2}, {"8", 3}});
}

std::optional<int> StopBitsIndexFromToken(std::string_view token) {
  return Lookup(token, {{"1", 0}, {"1.5", 1}, {"2", 2}});
}

std::optional<int> HandshakeIndexFromToken(std::string_view token) {
  return Lookup(token, {{"NONE", 0}, {"N", 0}, {"HW", 1}, {"H", 1}, {"SW", 2}, {"S", 2}});
}

std::string LineSettingsText(const LineSettings& s) {
  static const char* const parity = "NOEMS";
  static const char* const dataBits[] = {"5", "6", "7", "8"};
  static const char* const stopBits[] = {"1", "1.5", "2"};
  // Each index is clamped into its table, so an out-of-range stored index still prints. A custom
  // rate replaces the table rate: 921600 with index 17 prints "921600-N-8-1". Handshake values
  // other than 1 and 2 add nothing.
  const int baud = std::clamp(s.baudIndex, 0, 17);
  std::string text = std::to_string(s.customBaud > 0 ? s.customBaud : kBaudRates[baud]);
  text += '-';
  text += parity[std::clamp(s.parityIndex, 0, 4)];
  text += '-';
  text += dataBits[std::clamp(s.dataBitsIndex, 0, 3)];
  text += '-';
  text += stopBits[std::clamp(s.stopBitsIndex, 0, 2)];
  if (s.handshakeIndex == 1) text += " RTS/CTS";
  if (s.handshakeIndex == 2) text += " XON/XOFF";
  return text;
}

}  // namespace lintrova
