// Shortcut-key files (".lk"): the twenty keys exchanged between installers.
// The file is the session file's shortcut-key section alone under its root,
// written with the XML declaration. Import also takes the older text form —
// twenty lines "label:command" (the last colon separates), Ctrl+F1..F10 then
// Shift+F1..F10 — and converts such a file in place to the XML form first.
// The conversion goes through a temporary file and a rename: if it cannot be
// written, the user's file stays exactly as it was and nothing is imported.
//
// Every failure is told through the prompt with the texts of the shortcut
// keys' dialog; nothing reaches the settings store here.
#pragma once

#include <optional>
#include <string>

#include "commands/shortcut_keys.h"
#include "platform/user_prompt.h"

namespace lintrova {

// "keys" -> "keys.lk"; a path that ends in ".lk" (any case) stays.
std::string WithKeyFileExtension(const std::string& path);

// Writes the keys; false after telling the user why.
bool ExportShortcutKeyFile(const std::string& path, const ShortcutKeySet& keys, UserPrompt& prompt);

// The file's keys (commands with restricted characters replaced, keys the
// file lacks left empty), or nothing after telling the user why.
std::optional<ShortcutKeySet> ImportShortcutKeyFile(const std::string& path, UserPrompt& prompt);

}  // namespace lintrova
