// The texts of session files and of the Import/Export dialog, used exactly
// as they stand. Texts without a number in the string table carry id 0.
#pragma once

#include "settings/messages.h"

namespace lintrova::messages {

inline constexpr MessageText kSessionStatus{61503, "%s"};
inline constexpr MessageText kNotASessionFile{
    0, "%s is not a valid Lintrova session file.\n\nPlease choose a valid session file."};
// A session that cannot be read or saved: the path, then the reason.
inline constexpr MessageText kSessionUnreadable{
    0, "%s\n\ncannot be opened as a Lintrova session file: %s.\n\nThe current settings are unchanged."};
inline constexpr MessageText kSessionNotSaved{0, "The session could not be saved.\n\n%s"};

inline constexpr MessageText kNoExportFile{0, "No export file name is specified.\n\nPlease try again"};
inline constexpr MessageText kNoImportFile{0, "No import file name is specified.\n\nPlease try again"};
inline constexpr MessageText kFileExists{61490, "File %s already exists.  Do you want to replace it?"};
inline constexpr MessageText kCannotCreate{0, "%s\n\ncan NOT be created.  Please try again."};
inline constexpr MessageText kDoesNotExist{0, "%s\n\ndoes NOT exist.\n\nPlease try again"};
inline constexpr MessageText kCannotOpen{0, "%s\n\ncan NOT be opened.  Please try again."};
inline constexpr MessageText kBadHexHeader{
    0, "%s\n\ndoes NOT have the correct header for Lintrova binary file import.  Please try again"};
inline constexpr MessageText kHexTruncated{
    0, "%s\n\nends inside a record: the file is truncated.  The complete records before it have been imported."};
inline constexpr MessageText kNotAHexFile{0, "%s\n\n is not a correct binary file for Lintrova"};
inline constexpr MessageText kNotASettingsExport{
    0, "%s\n\n is not a correct settings file for Lintrova binary file export"};
inline constexpr MessageText kNotASettingsImport{
    0, "%s\n\n is not a correct settings file for Lintrova binary file import"};

// Shortcut-key files: a file that is no regular file or too large (the
// path, then the reason), and the lines of an old text-form file that were
// not taken (the path, then the number of lines).
inline constexpr MessageText kKeyFileUnreadable{0, "%s\n\ncannot be imported: %s."};
inline constexpr MessageText kKeyLinesNotTaken{
    0, "%s\n\nholds %s more lines after the twenty shortcut keys.  They were not imported."};

}  // namespace lintrova::messages
