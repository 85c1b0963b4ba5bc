// Colour on the console: messages are coloured only when they go to a
// terminal, and never when the user set NO_COLOR (to any non-empty value),
// so pipes, files and logs only ever hold plain text.
#pragma once

#include <string>
#include <string_view>

namespace lintrova {

enum class ConsoleColour { Red, Yellow, Bold };

// Whether text for this file descriptor may be coloured: it is a terminal
// and NO_COLOR is unset or empty.
bool ColourWanted(int fd);
// The rule itself, on the facts: `noColor` is the environment's NO_COLOR
// (nullptr when unset).
bool ColourWanted(bool isTerminal, const char* noColor);

// `text` between the terminal's colour sequence and its reset.
std::string Coloured(std::string_view text, ConsoleColour colour);

}  // namespace lintrova
