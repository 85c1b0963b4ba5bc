// The list behind every combo box that remembers recent entries (addresses,
// log and save paths, hex strings, loop file names): newest first, a limit,
// case-insensitive replacement, and completion of typed text from the list.
// The stored form keeps the list in the profile under a section and a key
// format containing "%d" (numbered from 1).
//
// Plain logic: the Qt combo box binds to it, tests drive it directly.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/profile_store.h"
#include "platform/user_prompt.h"

namespace lintrova {

class RecentList {
 public:
  explicit RecentList(int limit = 5) : limit_(limit) {}

  // Refuses an empty text (-1); removes an entry equal to it ignoring case;
  // drops the oldest entry when the list is full; inserts the text on top.
  // Returns the new index (0).
  int AddToList(const std::string& text);

  // The first entry that begins with `typed` (ignoring case), if any.
  std::optional<std::string> Complete(const std::string& typed) const;

  const std::vector<std::string>& Entries() const { return entries_; }
  void Clear() { entries_.clear(); }
  int Limit() const { return limit_; }

 private:
  int limit_;
  std::vector<std::string> entries_;
};

// The stored form: where in the profile the list lives.
struct StoredListPlace {
  std::string section;
  std::string keyFormat;  // must contain "%d"
  int maxSize = 5;
};

// An empty string when the place is usable, else the reason, as the combo box
// has always reported it ("CComboBoxCus -- VerifyMRUParams() - ...").
std::string CheckStoredListPlace(const StoredListPlace& place);

// Loads entries 1..maxSize (empty values skipped) into a list of that limit,
// oldest added first so that entry 1 ends on top.
RecentList LoadRecentList(const ProfileStore& store, const StoredListPlace& place);
// Writes every entry under its number, from 1; false when a write failed.
bool SaveRecentList(ProfileStore& store, const StoredListPlace& place, const RecentList& list);

// The stored form as the combo box's own methods: where the list lives
// (section, key format, size), whether a change refreshes the shown items
// and saves the list at once. The list is made on first use from what the
// profile holds. Every refusal is one warning whose text names each step
// that failed, innermost first ("CComboBoxCus -- VerifyMRUParams() - ..."
// then "CComboBoxCus -- AllocNewMRU() ..."); the list and the stored values
// then stay as they were.
class StoredRecentList {
 public:
  // Shows the items (newest first); false for an item it could not add.
  using ShowItem = std::function<bool(const std::string& item)>;

  StoredRecentList(ProfileStore& store, UserPrompt& prompt) : store_(store), prompt_(prompt) {}

  void SetMRURegKey(const std::string& section) { place_.section = section; }
  bool SetMRUValueFormat(const std::string& format);
  bool SetMaxMRUSize(int size);
  void SetAutoRefreshAfterAdd(bool on) { refreshAfterAdd_ = on; }
  void SetAutoSaveAfterAdd(bool on) { saveAfterAdd_ = on; }
  // Called for every item when the list is refreshed (cleared first by the caller).
  void SetShowItem(std::function<void()> clear, ShowItem show) {
    clear_ = std::move(clear);
    show_ = std::move(show);
  }

  // Adds `text` on top (an empty text is refused without a message); then
  // refreshes and saves when those switches are on.
  bool AddToMRU(const std::string& text);
  bool SaveMRU();
  // Shows the list through the show callback.
  void RefreshCtrl();

  const StoredListPlace& Place() const { return place_; }
  const RecentList& List() const { return list_; }
  bool Allocated() const { return allocated_; }

 private:
  bool AllocNewMRU(std::string& steps);
  void Refuse(const std::string& steps);

  ProfileStore& store_;
  UserPrompt& prompt_;
  StoredListPlace place_{{}, {}, 5};
  RecentList list_;
  bool allocated_ = false;
  bool refreshAfterAdd_ = true;
  bool saveAfterAdd_ = true;
  std::function<void()> clear_;
  ShowItem show_;
};

}  // namespace lintrova
