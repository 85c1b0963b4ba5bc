/*
 * Keeps, for each kind of file, the folder last used in a file dialog, under the profile section
 * "Folders". FolderKey gives each kind its key, RememberFolder stores the folder of a chosen file,
 * and FolderFor and StartPathFor read it back, falling back to the caller's folder whenever the
 * stored one is empty or no longer a directory.
 */
#include "platform/recent_folders.h"

namespace lintrova {

namespace {

constexpr const char* kFoldersSection = "Folders";

}  // namespace

const char* FolderKey(FileKind kind) {
  switch (kind) {
    case FileKind::Scripts: return "Scripts";
    case FileKind::Sessions: return "Sessions";
    case FileKind::Logs: return "Logs";
    case FileKind::TextSaves: return "TextSaves";
    case FileKind::HtmlSaves: return "HtmlSaves";
    case FileKind::Exports: return "Exports";
    case FileKind::KeyFiles: return "KeyFiles";
    case FileKind::HexFiles: return "HexFiles";
    case FileKind::SettingsFiles: return "SettingsFiles";
    case FileKind::LoopFiles: return "LoopFiles";
    case FileKind::Reports: return "Reports";
    case FileKind::HostLists: return "HostLists";
  }
  // Reached only by a value outside the enum.
  return "Other";
}

std::filesystem::path FolderFor(const ProfileStore& profile, FileKind kind, const std::filesystem::path& fallback) {
  const std::string stored = profile.GetProfileString(kFoldersSection, FolderKey(kind), "");
  std::error_code ec;
  if (!stored.empty() && std::filesystem::is_directory(stored, ec)) return stored;
  return fallback;
}

void RememberFolder(ProfileStore& profile, FileKind kind, const std::filesystem::path& chosenFile) {
  const std::filesystem::path folder = chosenFile.parent_path();
  // A bare file name has no folder, and nothing is written.
  if (folder.empty()) return;
  profile.WriteProfileString(kFoldersSection, FolderKey(kind), folder.string());
}

std::filesystem::path StartPathFor(const ProfileStore& profile, FileKind kind, const std::string& current,
                                   const std::filesystem::path& fallback) {
  const std::filesystem::path given(current);
  std::error_code ec;
  std::filesystem::path folder = given.has_parent_path() && std::filesystem::is_directory(given.parent_path(), ec)
                                     ? given.parent_path()
                                     : fallback;
  // A field that holds a folder (it ends in "/") names no file.
  std::filesystem::path name = given.filename();
  // Example: for "/tmp/logs/a.txt" with /tmp/logs existing, folder is /tmp/logs and name is a.txt;
  // for an existing folder "/tmp/logs" the folder is the path itself and the name is dropped.
  if (!current.empty() && std::filesystem::is_directory(given, ec)) {
    folder = given;
    name.clear();
  }
  // A remembered folder for the kind wins over both; the file name is kept, so the first example
  // gives <remembered>/a.txt.
  folder = FolderFor(profile, kind, folder);
  return name.empty() ? folder : folder / name;
}

}  // namespace lintrova
