// The texts of the shortcut keys, their dialog and files, and the Send Hex
// Strings window, used exactly as they stand. Texts without a number in the
// string table carry id 0.
#pragma once

#include "settings/messages.h"

namespace lintrova::messages {

inline constexpr MessageText kNoSuchShortkey{0, "No such shortkey"};
inline constexpr MessageText kInvalidShortcutLabel{
    0,
    "A Shortcut Key label may be composed of only alphanumeric characters \n(the combined set of all letters in "
    "the alphabet and the numbers 0 through 9).  \n\nPlease enter a valid label and try again"};
inline constexpr MessageText kCommandTooLong{
    0, "The maximum length of a command string must be 255 characters or less.\n\nPlease try again."};
inline constexpr MessageText kShortcutRestricted{
    0,
    "One of the Shortcut Key commands contains at least one restricted character such as '&' (ampersand)\n "
    "''' (single quote), '\"' (double quotes), '\\' (backslash), ';' (semicolon) or ':' (colon).\n\nNOTE:  The "
    "hexadecimal format has been used in place."};
inline constexpr MessageText kShortcutNote{
    0,
    "Characters that have format constrictions or are non-printable can be entered by using:\n\n\t%NN\t- NN is "
    "a 2-digit hexadecimal number. Please see ASCII chart for help."};

// Shortcut-key files (".lk").
inline constexpr MessageText kInvalidPathName{0, "The path name is invalid.  Please try again."};
inline constexpr MessageText kNotAKeyFile{
    0,
    "The content of the imported file does not have a valid format.\t\n\nPlease import a file with the proper "
    "type of content."};
inline constexpr MessageText kImportedLabelTooLong{
    0,
    "The label of command set %d in the file being imported exceeds the maximum limit of 10 characters.  "
    "\n\nPlease decrease the amount of characters in the label and try importing the file again."};
inline constexpr MessageText kImportedCommandTooLong{
    0,
    "The command strings of command set %d in the file being imported exceeds the maximum limit of 255 "
    "characters.  \n\nPlease decrease the amount of characters in the command string and try importing the "
    "file again."};
inline constexpr MessageText kImportedLabelInvalid{
    0,
    "Command set %d in the file being imported contains one or more invalid characters.  \n\nA Shortcut key "
    "label can only have alphanumeric characters (all letters in the alphabet \nand numbers 0 through "
    "9).\n\nPlease remove these characters before attempting to import the file again.\n"};
inline constexpr MessageText kKeyFileInUse{0, "Access denied.\n\nCannot open %s.\n\nAnother process is using it."};
// A list with more than its ten keys: the rest is left out, and said so.
inline constexpr MessageText kExtraKeysIgnored{
    0, "%s holds more than ten keys in one of its lists.\n\nOnly the first ten of each list have been imported."};
// The older text form is converted to the XML form in place; when that
// cannot be written the file stays as it was.
inline constexpr MessageText kKeyFileNotConverted{
    0, "%s\n\ncould not be converted to the current shortcut key format, and is unchanged.\n\nNothing was imported."};
inline constexpr MessageText kKeyFileNotExported{0, "The shortcut keys could not be exported.\n\n%s"};

// Send Hex Strings.
inline constexpr MessageText kHexRestricted{
    0,
    "The string entered contains at least one of the restricted characters:\n'&' (ampersand) ''' (single "
    "quote), '\"' (double quotes), '\\' (backslash), ';' (semicolon) or ':' (colon),\nits hex format has been "
    "used instead."};

}  // namespace lintrova::messages
