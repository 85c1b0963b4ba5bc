// The recent-entry list behind the combo boxes.
#include "ui/recent_list.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

using Entries = std::vector<std::string>;

// Each new text goes to the top, so each add returns 0; an add past the limit of 5 drops the
// oldest, and re-adding an entry moves it up. An empty text is refused with -1 and leaves the list
// as it was.
TEST(RecentList, NewestFirstWithLimitAndCaseInsensitiveReplacement) {
  RecentList list(5);
  for (const char* t : {"a", "b", "c", "d", "e"}) EXPECT_EQ(list.AddToList(t), 0);
  EXPECT_EQ(list.Entries(), (Entries{"e", "d", "c", "b", "a"}));
  list.AddToList("f");
  EXPECT_EQ(list.Entries(), (Entries{"f", "e", "d", "c", "b"})) << "the oldest is dropped";
  list.AddToList("d");
  EXPECT_EQ(list.Entries(), (Entries{"d", "f", "e", "c", "b"})) << "an existing entry moves to the top";
  // "PROJ" pushes out "b"; "proj" differs only in case, so it replaces "PROJ" at the top with its
  // own spelling, giving proj d f e c, and the size stays 5.
  list.AddToList("PROJ");
  list.AddToList("proj");
  EXPECT_EQ(list.Entries().front(), "proj");
  EXPECT_EQ(list.Entries().size(), 5u);
  EXPECT_EQ(list.AddToList(""), -1);
  EXPECT_EQ(list.Entries().front(), "proj");
}

// Complete scans from the newest entry and returns the first one that starts with the prefix,
// ignoring case. "pro" finds "Proj-2" before the older "projector.av.example", while "PROJE" skips
// "Proj-2" because its fifth character is "-". An unmatched or empty prefix gives nullopt.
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

// A place names a section, a key format containing %d and a maximum size; the newest entry is
// saved under key number 1, and loading the same place gives the entries back in the same order.
TEST(RecentList, StoredFormRoundTripsAndChecksItsPlace) {
  testing::TempDir dir;
  ProfileStore store(dir / "p.conf");
  const StoredListPlace place{"LogToFile", "File #%d", 5};
  RecentList list(5);
  for (const char* t : {"/a.log", "/b.log", "/c.log"}) list.AddToList(t);
  ASSERT_TRUE(SaveRecentList(store, place, list));
  EXPECT_EQ(store.GetProfileString("LogToFile", "File #1", ""), "/c.log");
  EXPECT_EQ(LoadRecentList(store, place).Entries(), list.Entries());

  // A valid place checks to an empty text; otherwise the text names the problem: an empty section,
  // a format without %d, or a size of zero or less.
  EXPECT_EQ(CheckStoredListPlace(place), "");
  EXPECT_NE(CheckStoredListPlace({"", "File #%d", 5}).find("registry key name not set"), std::string::npos);
  EXPECT_NE(CheckStoredListPlace({"S", "File", 5}).find("doesn't contain \"%d\""), std::string::npos);
  EXPECT_NE(CheckStoredListPlace({"S", "F%d", 0}).find("<= 0"), std::string::npos);
}

}  // namespace
}  // namespace lintrova

namespace lintrova {
namespace {

// The combo box's stored form: its methods, the refresh and save after a
// change, and every refusal with the steps that failed.
struct StoredForm : ::testing::Test {
  // The list writes to this test's own store and reports through the recording prompt; shown
  // collects what the show-item callbacks display, and Told drains the prompt so each check sees
  // only the messages since the previous call.
  testing::TempDir dir;
  ProfileStore store{dir / "p.conf"};
  RecordingPrompt prompt;
  StoredRecentList list{store, prompt};
  std::vector<std::string> shown;
  std::vector<std::string> Told() {
    std::vector<std::string> texts;
    for (const auto& m : prompt.Messages()) texts.push_back(m.text);
    prompt.Clear();
    return texts;
  }
};

// "/old/one" is in the store before the list is first used, so the first add merges it below "/a".
// After three adds with size 3, keys 1 to 3 hold the entries from newest to oldest and key 4 stays
// absent.
TEST_F(StoredForm, AddRefreshesAndSavesUnderTheFormat) {
  store.Write("Recent", "Path1", "/old/one");
  list.SetMRURegKey("Recent");
  ASSERT_TRUE(list.SetMRUValueFormat("Path%d"));
  ASSERT_TRUE(list.SetMaxMRUSize(3));
  // The first callback clears the display and the second shows one item, returning false for
  // "/refused" so that the control turns that item down.
  list.SetShowItem([this] { shown.clear(); },
                   [this](const std::string& item) {
                     shown.push_back(item);
                     return item != "/refused";
                   });
  EXPECT_TRUE(list.AddToMRU("/a"));
  EXPECT_EQ(shown, (Entries{"/a", "/old/one"})) << "made from the stored entries on first use";
  EXPECT_TRUE(list.AddToMRU("/b"));
  EXPECT_TRUE(list.AddToMRU("/c"));
  EXPECT_EQ(store.Read("Recent", "Path1"), "/c");
  EXPECT_EQ(store.Read("Recent", "Path3"), "/a");
  EXPECT_FALSE(store.Read("Recent", "Path4"));
  // A smaller size keeps the newest entries.
  ASSERT_TRUE(list.SetMaxMRUSize(2));
  EXPECT_EQ(list.List().Entries(), (Entries{"/c", "/b"}));
  // Without the switches nothing is shown or saved until asked.
  list.SetAutoRefreshAfterAdd(false);
  list.SetAutoSaveAfterAdd(false);
  EXPECT_TRUE(list.AddToMRU("/d"));
  EXPECT_EQ(store.Read("Recent", "Path1"), "/c");
  // Refresh is off, so the display still shows the list as it was before "/d" was added.
  EXPECT_EQ(shown.front(), "/c");
  EXPECT_TRUE(list.SaveMRU());
  EXPECT_EQ(store.Read("Recent", "Path1"), "/d");
  // An item the control cannot show is a warning, not a silent gap.
  list.SetAutoRefreshAfterAdd(true);
  EXPECT_TRUE(list.AddToMRU("/refused"));
  // "/refused" is the newest entry, at the top, which is why the warning numbers it as item 1.
  EXPECT_EQ(Told(), Entries{"CComboBoxCus -- Warning - RefreshCtrl() couldn't add MRU item 1 to combobox.\n"});
}

TEST_F(StoredForm, EveryRefusalNamesTheStepsThatFailed) {
  // A refusal joins the texts of every failing step into one prompt message: first the parameter
  // check's own line, then the allocation failure, then the calling method's line.
  const std::string params = "CComboBoxCus -- AllocNewMRU() returning FALSE - MRU list params invalid or not set.\n";
  const std::string inAdd = "CComboBoxCus -- AllocNewMRU() failed in AddToMRU().\n";
  const std::string noKey = "CComboBoxCus -- VerifyMRUParams() - registry key name not set.\n";
  const std::string noFormat = "CComboBoxCus -- VerifyMRUParams() - registry value format not set.\n";
  struct Case {
    const char* section;
    const char* format;
    std::string check;
  } cases[] = {{"", "Path%d", noKey}, {"Recent", "", noFormat}};
  // Each fresh list is missing either the section or the format; both AddToMRU and SaveMRU fail,
  // and the list stays empty.
  for (const auto& c : cases) {
    StoredRecentList fresh(store, prompt);
    fresh.SetMRURegKey(c.section);
    if (*c.format) {
      ASSERT_TRUE(fresh.SetMRUValueFormat(c.format));
    }
    EXPECT_FALSE(fresh.AddToMRU("/x"));
    EXPECT_EQ(Told(), Entries{c.check + params + inAdd}) << c.section << "|" << c.format;
    EXPECT_FALSE(fresh.SaveMRU());
    EXPECT_EQ(Told(), Entries{c.check + "CComboBoxCus -- SaveMRU() failed - params not set.\n"});
    EXPECT_TRUE(fresh.List().Entries().empty());
  }
  list.SetMRURegKey("Recent");
  // Each setter refuses its bad argument, a format without %d or a size of 0, and reports a
  // message of its own.
  EXPECT_FALSE(list.SetMRUValueFormat("Path"));
  EXPECT_FALSE(list.SetMaxMRUSize(0));
  EXPECT_EQ(Told(), (Entries{"CComboBoxCus -- SetMRUValueFormat() returning FALSE - argument didn't contain \"%d\"\n",
                             "CComboBoxCus -- SetMaxMRUSize() failed - couldn't allocate new CRecentFileList.\n"}));
  ASSERT_TRUE(list.SetMRUValueFormat("Path%d"));
  ASSERT_TRUE(list.AddToMRU("/kept"));
  // Emptying the section after a successful add makes the next save fail at the parameter check.
  list.SetMRURegKey("");
  EXPECT_FALSE(list.SaveMRU());
  EXPECT_EQ(Told(), Entries{noKey + "CComboBoxCus -- SaveMRU failed - couldn't reallocate CRecentFileList with new "
                                    "MRU params.\n"});
  EXPECT_EQ(store.Read("Recent", "Path1"), "/kept") << "the stored values stay as they were";
  // The two checks a method cannot reach are the place check's own.
  EXPECT_EQ(CheckStoredListPlace({"Recent", "Path", 5}),
            "CComboBoxCus -- VerifyMRUParams() - registry value format doesn't contain \"%d\"\n");
  EXPECT_EQ(CheckStoredListPlace({"Recent", "Path%d", 0}),
            "CComboBoxCus -- VerifyMRUParams() - max MRU size is set to <= 0\n");
}

}  // namespace
}  // namespace lintrova
