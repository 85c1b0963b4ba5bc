// The command line under the panes: a whole command typed, seen and then
// sent as a command string. What is typed becomes the text handed to
// SendCommandString, with the chosen line end added:
//   - text mode: the typed text with its %NN and backslash escapes, which
//     SendCommandString expands;
//   - hex mode: bytes written as hexadecimal pairs ("02 50 57 52 03"), with
//     blanks, commas or nothing between them.
// It also turns a Last Commands entry (exact bytes) back into text that
// sends the same bytes, for the Up and Down keys.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lintrova {

enum class LineEnd : int { None = 0, Cr = 1, Lf = 2, CrLf = 3 };
inline constexpr int kLineEndCount = 4;

// "None", "CR", "LF", "CR LF".
std::string_view LineEndName(LineEnd end);
std::string_view LineEndBytes(LineEnd end);
// A stored value outside 0..3 gives CR.
LineEnd LineEndFromInt(int value);

struct CommandLineText {
  std::string text;   // for SendCommandString; empty when nothing is to be sent
  std::string error;  // why the typed text cannot be sent; empty when it can
};

// The command string for what is typed. Empty input sends nothing (not even
// the line end) in hex mode; in text mode it sends the bare line end, as
// pressing Enter in a terminal does.
CommandLineText BuildCommandText(std::string_view typed, LineEnd end, bool hexMode);

// Hexadecimal pairs to bytes; nullopt (with `error` set) for a character
// that is not a hexadecimal digit or separator, or an odd digit left over.
std::optional<std::string> ParseHexBytes(std::string_view typed, std::string* error = nullptr);

// The bytes that will go out, as the panes' hexadecimal groups ("[02][50]"),
// for the preview beside the line.
std::string PreviewBytes(const CommandLineText& text);

// A Last Commands entry as command-line text: a trailing line end is left
// off (the line end is chosen separately), printable ASCII stays as it is,
// and "%", the backslash and every other byte are written as %NN.
std::string RecallText(std::string_view entry);
// The same entry for hex mode: "02 50 57 52 03".
std::string RecallHex(std::string_view entry);

}  // namespace lintrova
