// Where the program finds its own files and keeps the user's.
//
// The install folder is the profile's "Path" value when the installer wrote
// one; otherwise the folder where the program's data is installed (beside
// the binary in a build tree, else the configured share folder). Sessions
// live under the install folder only when "Path" names it: an installed share
// folder is not writable by users, so without "Path" the sessions folder is
// inside the user's data folder.
#pragma once

#include <filesystem>
#include <string>

#include "platform/profile_store.h"

namespace lintrova {

struct ProgramFolders {
  std::filesystem::path install;   // templates, help pages
  std::filesystem::path sessions;  // session files
  std::filesystem::path help;      // one HTML page per help context number
  std::filesystem::path data;      // $XDG_DATA_HOME/Quoril/Lintrova/
};

// `storedPath` is the profile's "Path" value ("" when absent). The sessions
// and data folders are created when missing; a folder that cannot be made is
// reported through `warn` and the path is kept.
ProgramFolders ResolveProgramFolders(const std::string& storedPath, const WarningSink& warn);

// $XDG_DATA_HOME/Quoril/Lintrova/ (~/.local/share/Quoril/Lintrova/), with a
// trailing separator as the data folder's users expect.
std::filesystem::path DataFolder();

// The folder holding the running executable.
std::filesystem::path ExecutableFolder();

}  // namespace lintrova
