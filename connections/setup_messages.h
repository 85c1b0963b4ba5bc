// The texts of the connection set-up pages and the Set Com Port window.
#pragma once

#include "settings/messages.h"

namespace lintrova::messages {

// A one-line text, without the tab and blank line that the longer texts below put after their
// first sentence.
inline constexpr MessageText kNoMatchingSelection{0, "No matching selection found.  Please try again."};
// Adjacent string literals join into one text; the first sentence ends in a tab and a blank line
// before the advice.
inline constexpr MessageText kBaudOutOfRange{
    0,
    "The Baud Rate must be one of the list or a number from 50 to 4000000.\t\n\nPlease choose or type a rate that the "
    "device uses and try again."};
// The inner \n breaks the advice before the quoted field label.
inline constexpr MessageText kRaruraPortsEqual{0,
                                               "In Rarura Mode, the Com Ports must be different.\t\n\nPlease make sure "
                                               "that the 'Select Com Port' entries \nare not the same and try again."};
inline constexpr MessageText kTelnetPortRange{
    0,
    "The Telnet Port must be between 1 and 65535.\t\n\nPlease enter a valid integer within this range\nand try again."};
// A narrower range than kTelnetPortRange: only 2001 to 2006.
inline constexpr MessageText kRaruraTelnetPortRange{0,
                                                    "The Rarura Telnet Port must be between 2001 and 2006.\t\n\nPlease "
                                                    "enter a valid integer within this range\nand try again."};
// The message names special characters as the cause but does not list which ones.
inline constexpr MessageText kInvalidPassword{0,
                                              "The password entered is invalid.  Please make sure there are no special "
                                              "characters in the password and try again."};
// A caption of its own for the password message; ValidationMessage otherwise uses "Lintrova".
inline constexpr std::string_view kInvalidPasswordCaption = "Lintrova - Invalid Password";

}  // namespace lintrova::messages
