/*
 * Works out the program's folders from the profile's stored install path, the location of the
 * running binary and the XDG environment variables. ResolveProgramFolders picks the install
 * folder, takes sessions from it or from the data folder and help from the install folder, then
 * creates the data and sessions folders, reporting a failure through the sink but still returning
 * the paths.
 */
#include "platform/program_folders.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "lintrova_version.h"

namespace lintrova {
namespace fs = std::filesystem;

namespace {

fs::path DefaultInstallFolder() {
  // A build tree keeps its data in <build>/share/lintrova beside <build>/bin.
  std::error_code ec;
  // Example: a binary at <build>/bin/lintrova gives <build>/share/lintrova; the error code keeps a
  // failed check from throwing, so the macro's share folder is used instead.
  const fs::path besideBinary = ExecutableFolder().parent_path() / "share" / "lintrova";
  if (fs::is_directory(besideBinary, ec)) return besideBinary;
  return LINTROVA_SHARE_DIR;
}

void MakeFolder(const fs::path& folder, const WarningSink& warn) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // create_directories sets no error when the folder already exists, so only a real failure is
  // reported, and only when a sink was given.
  if (ec && warn) warn("cannot create the folder " + folder.string() + ": " + ec.message());
}

}  // namespace

fs::path ExecutableFolder() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return fs::current_path();
  return fs::path(std::string(buffer, static_cast<size_t>(n))).parent_path();
}

fs::path DataFolder() {
  fs::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".local" / "share";
  } else {
    base = fs::temp_directory_path();
  }
  // The empty last element adds the trailing separator; with neither variable set the base is the
  // temporary folder.
  return base / "Quoril" / "Lintrova" / "";
}

ProgramFolders ResolveProgramFolders(const std::string& storedPath, const WarningSink& warn) {
  ProgramFolders folders;
  folders.data = DataFolder();
  if (!storedPath.empty()) {
    folders.install = storedPath;
    folders.sessions = folders.install / "sessions";
  } else {
    folders.install = DefaultInstallFolder();
    folders.sessions = folders.data / "sessions";
  }
  folders.help = folders.install / "help";
  MakeFolder(folders.data, warn);
  MakeFolder(folders.sessions, warn);
  return folders;
}

}  // namespace lintrova
