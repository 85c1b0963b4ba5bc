// Shortcut-key files (".lk"): the twenty keys exchanged between installers.
// The file is the session file's shortcut-key section alone under its root,
// written with the XML declaration. Import also takes the older text form —
// twenty lines "label:command" (the last colon separates), Ctrl+F1..F10 then
// Shift+F1..F10. Import never writes: the source file stays as it is, the
// keys go to the dialog (and with its OK to the profile), and lines after the
// twenty records are reported as not taken. Only a regular file is read, so a
// FIFO or a device behind a ".txt" name is refused at once with the reason.
//
// Every failure comes back as an error value with the texts of the shortcut
// keys' dialog, for the dialog to show; nothing reaches the settings store
// here.
#pragma once

#include <optional>
#include <string>

#include "commands/shortcut_keys.h"
#include "platform/system_error.h"

namespace lintrova {

// "keys" -> "keys.lk"; a path that ends in ".lk" (any case) stays.
std::string WithKeyFileExtension(const std::string& path);

// Writes the keys; the failure otherwise.
std::optional<SystemError> ExportShortcutKeyFile(const std::string& path, const ShortcutKeySet& keys);

// The file's keys (commands with restricted characters replaced, keys the
// file lacks left empty) with notes on what was changed or left out, or why
// there are none.
Result<ShortcutKeySet> ImportShortcutKeyFile(const std::string& path);

}  // namespace lintrova
