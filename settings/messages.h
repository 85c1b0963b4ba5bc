// The program's own message texts that start-up and the settings need, with
// their numbers in the string table. Texts are used exactly as they stand.
#pragma once

#include <string_view>

#include "platform/user_prompt.h"

namespace lintrova {

struct MessageText {
  int id;  // 0 for fixed texts outside the string table
  std::string_view text;
};

namespace messages {

inline constexpr MessageText kInvalidIpAddress{
    61469, "'%s' is not a valid IP Address.\n\nPlease ensure that you have entered a valid IP Address and try again."};
inline constexpr MessageText kIncompleteCommand{
    61528, "'%s'\n\nis incomplete command.  Please try 'lintrova /help' for more information."};
inline constexpr MessageText kInvalidRs232Format{
    61525,
    "'%s'\nis not a valid format for RS-232.\n\nPlease ensure that you have entered a valid format and try again."};
inline constexpr MessageText kIncompleteHexNumber{61523,
                                                  "Incomplete HEX number.\n\nIf you are trying to print \"%\", it must "
                                                  "be represented in hexadecimal format.\n\nPlease try again."};
inline constexpr MessageText kPortOutOfRange{
    0, "'%s'\n\nholds a port number outside 1 to 65535.  Please give a port from 1 to 65535 and try again."};
inline constexpr MessageText kTitleFormat{61491, "Lintrova - %s"};
inline constexpr MessageText kNewInstanceFailed{0, "A new Lintrova session cannot be started."};
// Typing, sending and disconnecting are refused while a script runs.
inline constexpr MessageText kScriptRunning{
    0,
    "A script is actively running at this moment.  Please stop the script now or wait until the script "
    "is finished and try again."};
inline constexpr MessageText kSocketsFailed{104, "Windows sockets initialization failed."};

}  // namespace messages

// Replaces the first "%s" of `format` by `argument`.
std::string FormatMessage(std::string_view format, std::string_view argument);

// A message box with a text from the table.
PromptMessage MakePrompt(const MessageText& message, std::string text, PromptIcon icon);

}  // namespace lintrova
