// The folder a file dialog opens in: the one last used for that kind of
// file (scripts, sessions), kept in the profile section "Folders" (keys of
// ours: "Scripts", "Sessions"), else the program's folder for that kind. A
// remembered folder that is gone no longer counts.
#pragma once

#include <filesystem>
#include <string>

#include "platform/profile_store.h"

namespace lintrova {

enum class FileKind { Scripts, Sessions };

std::filesystem::path FolderFor(const ProfileStore& profile, FileKind kind, const std::filesystem::path& fallback);
// Remembers the folder of `chosenFile`.
void RememberFolder(ProfileStore& profile, FileKind kind, const std::filesystem::path& chosenFile);

}  // namespace lintrova
