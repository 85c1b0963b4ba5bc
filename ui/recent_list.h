// The list behind every combo box that remembers recent entries (addresses,
// log and save paths, hex strings, loop file names): newest first, a limit,
// case-insensitive replacement, and completion of typed text from the list.
// The stored form keeps the list in the profile under a section and a key
// format containing "%d" (numbered from 1).
//
// Plain logic: the Qt combo box binds to it, tests drive it directly.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/profile_store.h"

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

}  // namespace lintrova
