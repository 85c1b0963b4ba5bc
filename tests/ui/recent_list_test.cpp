// The recent-entry list behind the combo boxes.
#include "ui/recent_list.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

using Entries = std::vector<std::string>;

TEST(RecentList, NewestFirstWithLimitAndCaseInsensitiveReplacement) {
  RecentList list(5);
  for (const char* t : {"a", "b", "c", "d", "e"}) EXPECT_EQ(list.AddToList(t), 0);
  EXPECT_EQ(list.Entries(), (Entries{"e", "d", "c", "b", "a"}));
  list.AddToList("f");
  EXPECT_EQ(list.Entries(), (Entries{"f", "e", "d", "c", "b"})) << "the oldest is dropped";
  list.AddToList("d");
  EXPECT_EQ(list.Entries(), (Entries{"d", "f", "e", "c", "b"})) << "an existing entry moves to the top";
  list.AddToList("PROJ");
  list.AddToList("proj");
  EXPECT_EQ(list.Entries().front(), "proj");
  EXPECT_EQ(list.Entries().size(), 5u);
  EXPECT_EQ(list.AddToList(""), -1);
  EXPECT_EQ(list.Entries().front(), "proj");
}

TEST(RecentList, CompletesFromTheFirstMatchIgnoringCase) {
  RecentList list;
  list.AddToList("projector.av.example");
  list.AddToList("127.0.0.1");
  list.AddToList("Proj-2");
  EXPECT_EQ(list.Complete("pro"), "Proj-2");
  EXPECT_EQ(list.Complete("PROJE"), "projector.av.example");
  EXPECT_EQ(list.Complete("x"), std::nullopt);
  EXPECT_EQ(list.Complete(""), std::nullopt);
}

TEST(RecentList, StoredFormRoundTripsAndChecksItsPlace) {
  testing::TempDir dir;
  ProfileStore store(dir / "p.conf");
  const StoredListPlace place{"LogToFile", "File #%d", 5};
  RecentList list(5);
  for (const char* t : {"/a.log", "/b.log", "/c.log"}) list.AddToList(t);
  ASSERT_TRUE(SaveRecentList(store, place, list));
  EXPECT_EQ(store.GetProfileString("LogToFile", "File #1", ""), "/c.log");
  EXPECT_EQ(LoadRecentList(store, place).Entries(), list.Entries());

  EXPECT_EQ(CheckStoredListPlace(place), "");
  EXPECT_NE(CheckStoredListPlace({"", "File #%d", 5}).find("registry key name not set"), std::string::npos);
  EXPECT_NE(CheckStoredListPlace({"S", "File", 5}).find("doesn't contain \"%d\""), std::string::npos);
  EXPECT_NE(CheckStoredListPlace({"S", "F%d", 0}).find("<= 0"), std::string::npos);
}

}  // namespace
}  // namespace lintrova
