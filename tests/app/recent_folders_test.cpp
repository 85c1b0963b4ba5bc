// The folder each kind of file dialog opens in.
#include "app/recent_folders.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

// Each FileKind keeps its own folder in the profile, taken from the folder of the file last used
// with it. FolderFor returns the default it is given until something is remembered for that kind.
TEST(RecentFolders, EachKindOpensWhereItWasLastUsed) {
  testing::TempDir dir;
  ProfileStore profile(dir / "p.conf");
  const auto scripts = dir / "scripts", sessions = dir / "sessions";
  std::filesystem::create_directories(scripts);
  std::filesystem::create_directories(sessions);
  EXPECT_EQ(FolderFor(profile, FileKind::Scripts, "/data"), "/data") << "nothing used yet";
  RememberFolder(profile, FileKind::Scripts, scripts / "power.txt");
  RememberFolder(profile, FileKind::Sessions, sessions / "hall.qts");
  EXPECT_EQ(FolderFor(profile, FileKind::Scripts, "/data"), scripts);
  // A fresh ProfileStore on the same file reads back the folder for Sessions, so the remembered
  // folder outlives the store that wrote it.
  EXPECT_EQ(FolderFor(ProfileStore(dir / "p.conf"), FileKind::Sessions, "/s"), sessions) << "kept in the profile";
  std::filesystem::remove_all(scripts);
  // Once the folder is deleted, the stored entry is ignored and the default comes back.
  EXPECT_EQ(FolderFor(profile, FileKind::Scripts, "/data"), "/data") << "a folder that is gone no longer counts";
}

}  // namespace
}  // namespace lintrova
