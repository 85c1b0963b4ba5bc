// The folder a file dialog opens in: the one last used for that kind of
// file, kept in the profile section "Folders" (keys of ours, one a kind:
// "Scripts", "Sessions", "Logs", ...), else the folder the dialog would
// have used without it. A remembered folder that is gone no longer counts.
// Every file dialog of the window goes through this, so that each kind of
// file is looked for where it was last put, whatever other kinds did.
#pragma once

#include <filesystem>
#include <string>

#include "platform/profile_store.h"

namespace lintrova {

enum class FileKind {
  Scripts,        // Send Script File
  Sessions,       // Open Session, Save Session
  Logs,           // Log to File, the log Create New Script reads
  TextSaves,      // Save To File as text
  HtmlSaves,      // Save To File as HTML
  Exports,        // Export as Script, the script Create New Script writes from Last Commands
  KeyFiles,       // the Shortcut Keys' import and export files
  HexFiles,       // the hex strings file of Import/Export
  SettingsFiles,  // the settings file of Import/Export
  LoopFiles,      // the loop generator's files
  Reports,        // Save Report
  HostLists,      // the hosts file of Run on Several Interfaces
};

// The profile key of a kind.
const char* FolderKey(FileKind kind);

std::filesystem::path FolderFor(const ProfileStore& profile, FileKind kind, const std::filesystem::path& fallback);
// Remembers the folder of `chosenFile`.
void RememberFolder(ProfileStore& profile, FileKind kind, const std::filesystem::path& chosenFile);

// Where a file dialog for `kind` starts when its field holds `current` (a
// path, a file name, or nothing): in the folder last used for the kind,
// else in `current`'s own folder, else in `fallback`; with `current`'s file
// name when it has one.
std::filesystem::path StartPathFor(const ProfileStore& profile, FileKind kind, const std::string& current,
                                   const std::filesystem::path& fallback);

}  // namespace lintrova
