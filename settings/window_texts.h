// The texts of the main window, its status bar and its display dialogs, with
// their numbers in the string table. Used exactly as they stand.
#pragma once

#include "settings/messages.h"

namespace lintrova::messages {

// Each MessageText pairs a string-table number with its text; this one gives the accepted 'Break
// on' count as 1 to 512.
inline constexpr MessageText kBreakOnNumberRange{
    61457,
    "The 'Break on' number must be between 1 and 512.\t\n\nPlease enter a valid integer within this "
    "range and\ntry again."};
// A format string: %s takes the rejected input, and after printf-style formatting %%1F shows as
// %1F, the %NN form that kStringFiltersHint describes.
inline constexpr MessageText kInvalidHexNumber{
    61458,
    "'%s' is not a valid hexadecimal number.\n\nPlease enter a valid hexadecimal number (ie: %%1F)\t\nand "
    "try again."};
inline constexpr MessageText kFilterTooLong{61529,
                                            "The maximum length of a command string must be 64 characters or less."};
// %s takes the pattern to break on; kBreakOnCount's %d takes the character count.
inline constexpr MessageText kBreakOnPattern{61485, "Break on %s"};
inline constexpr MessageText kBreakOnCount{61486, "Break on %d char(s)"};
// From here down, every text carries the number 0.
inline constexpr MessageText kReadyForHelp{0, "For Help, press F1"};
inline constexpr MessageText kPressTab{0, "Please press <TAB> to re-enable auto-scrolling"};
inline constexpr MessageText kMakerIndicator{0, "QUORIL"};
inline constexpr MessageText kPauseIndicator{0, "PAUSE"};
inline constexpr MessageText kFutureEnhancement{0, "Future enhancement"};
inline constexpr MessageText kClipboardOpenFailed{0, "Unable to open the clipboard!"};
// Here %NN is not a conversion; it describes the escape that filter entry accepts, two hexadecimal
// digits after a percent sign.
inline constexpr MessageText kStringFiltersHint{
    0,
    "Characters that have format constrictions or are non-printable can be entered by using:\n\t%NN\t- NN "
    "is a 2-digit hexadecimal number. Please see ASCII chart\n\t\t  within Commands menu "};

}  // namespace lintrova::messages
