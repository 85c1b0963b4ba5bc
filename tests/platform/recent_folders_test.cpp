// The folder each kind of file dialog opens in.
#include "platform/recent_folders.h"

#include <set>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

// RememberFolder takes a file's path and keeps its folder; FolderFor gives the fallback until
// then.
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
  // A fresh store reading the same file sees the folder, so remembering writes it to the profile.
  EXPECT_EQ(FolderFor(ProfileStore(dir / "p.conf"), FileKind::Sessions, "/s"), sessions) << "kept in the profile";
  std::filesystem::remove_all(scripts);
  // A remembered folder that no longer exists is ignored, and the fallback comes back.
  EXPECT_EQ(FolderFor(profile, FileKind::Scripts, "/data"), "/data") << "a folder that is gone no longer counts";
}

// Every kind keeps its own folder: using one kind never moves another.
TEST(RecentFolders, EveryKindKeepsItsOwnFolder) {
  testing::TempDir dir;
  ProfileStore profile(dir / "p.conf");
  const FileKind kinds[] = {FileKind::Scripts,       FileKind::Sessions,  FileKind::Logs,     FileKind::TextSaves,
                            FileKind::HtmlSaves,     FileKind::Exports,   FileKind::KeyFiles, FileKind::HexFiles,
                            FileKind::SettingsFiles, FileKind::LoopFiles, FileKind::Reports};
  std::set<std::string> keys;
  for (FileKind kind : kinds) {
    // The key of each of the 11 kinds must be distinct, or two kinds would share a folder.
    EXPECT_TRUE(keys.insert(FolderKey(kind)).second) << FolderKey(kind) << " is the key of two kinds";
    // Each kind's folder is named after its key, so each kind expects a different path.
    const auto folder = dir / FolderKey(kind);
    std::filesystem::create_directories(folder);
    RememberFolder(profile, kind, folder / "file.txt");
  }
  ProfileStore reread(dir / "p.conf");
  for (FileKind kind : kinds) EXPECT_EQ(FolderFor(reread, kind, "/data"), dir / FolderKey(kind)) << FolderKey(kind);
}

// Where a dialog starts from what its field holds.
TEST(RecentFolders, StartPathKeepsTheFieldsFileName) {
  testing::TempDir dir;
  ProfileStore profile(dir / "p.conf");
  const auto used = dir / "used", other = dir / "other";
  std::filesystem::create_directories(used);
  std::filesystem::create_directories(other);
  struct Case {
    bool remembered;
    std::string current;
    std::filesystem::path expected;
  } cases[] = {
      {false, "", dir / "data"},                                           // nothing: the fallback
      {false, (other / "a.log").string(), other / "a.log"},                // the field's own folder
      {false, "a.log", dir / "data" / "a.log"},                            // a bare name: in the fallback
      {false, (dir / "gone" / "a.log").string(), dir / "data" / "a.log"},  // a folder that is gone
      {false, other.string(), other},                                      // a folder: no file name
      {true, (other / "a.log").string(), used / "a.log"},                  // the kind's folder wins
      {true, "", used},
      {true, "a.log", used / "a.log"},
  };
  for (const Case& c : cases) {
    // The shared profile keeps the folder once it is remembered, so every remembered case comes
    // after the unremembered ones.
    if (c.remembered) RememberFolder(profile, FileKind::Logs, used / "x.log");
    // A remembered folder replaces the field's folder but keeps its file name; without one, a
    // folder that exists is used, and a bare name or a missing folder falls back to dir/data.
    EXPECT_EQ(StartPathFor(profile, FileKind::Logs, c.current, dir / "data"), c.expected) << c.current;
  }
}

}  // namespace
}  // namespace lintrova
