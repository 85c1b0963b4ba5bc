/*
 * Keeps one profile entry per file kind: FolderFor trusts it only while it is still a directory,
 * and RememberFolder stores the parent of a chosen file.
 */
#include "app/recent_folders.h"

namespace lintrova {

namespace {

constexpr const char* kFoldersSection = "Folders";

const char* KeyOf(FileKind kind) { return kind == FileKind::Scripts ? "Scripts" : "Sessions"; }

}  // namespace

std::filesystem::path FolderFor(const ProfileStore& profile, FileKind kind, const std::filesystem::path& fallback) {
  const std::string stored = profile.GetProfileString(kFoldersSection, KeyOf(kind), "");
  std::error_code ec;
  // The error_code form returns false instead of throwing, so an unreadable folder falls back as
  // well.
  if (!stored.empty() && std::filesystem::is_directory(stored, ec)) return stored;
  return fallback;
}

void RememberFolder(ProfileStore& profile, FileKind kind, const std::filesystem::path& chosenFile) {
  const std::filesystem::path folder = chosenFile.parent_path();
  if (folder.empty()) return;
  profile.WriteProfileString(kFoldersSection, KeyOf(kind), folder.string());
}

}  // namespace lintrova
