/*
 * Decides whether console text is coloured and wraps text in ANSI escape sequences. The descriptor
 * overload gathers isatty and NO_COLOR, then applies the two-argument rule.
 */
#include "platform/console_colour.h"

#include <unistd.h>

#include <cstdlib>

namespace lintrova {

bool ColourWanted(bool isTerminal, const char* noColor) {
  return isTerminal && (noColor == nullptr || *noColor == '\0');
}

bool ColourWanted(int fd) { return ColourWanted(::isatty(fd) == 1, std::getenv("NO_COLOR")); }

std::string Coloured(std::string_view text, ConsoleColour colour) {
  // Any colour other than Red or Yellow gets bold.
  const char* start = colour == ConsoleColour::Red      ? "\033[31m"
                      : colour == ConsoleColour::Yellow ? "\033[33m"
                                                        : "\033[1m";
  return std::string(start) + std::string(text) + "\033[0m";
}

}  // namespace lintrova
