/*
 * Keeps a newest-first list with a limit and case-insensitive duplicates. It moves the list to and
 * from a profile section under numbered keys made from a format containing "%d". StoredRecentList
 * adds settings and lazy loading: the first AddToMRU loads the stored entries, and after that each
 * add can refresh the shown items through the callbacks and save the whole list. Each refusal
 * reaches the prompt as one warning made of the steps that failed.
 */
#include "ui/recent_list.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "platform/text_compare.h"

namespace lintrova {
namespace {

std::string KeyFor(const std::string& format, int n) {
  std::string key = format;
  // Only the first "%d" is replaced: "Item%d" with 3 gives "Item3"; a format without it comes back
  // unchanged.
  if (const auto at = key.find("%d"); at != std::string::npos) key.replace(at, 2, std::to_string(n));
  return key;
}

}  // namespace

int RecentList::AddToList(const std::string& text) {
  if (text.empty()) return -1;
  const auto same =
      std::find_if(entries_.begin(), entries_.end(), [&](const std::string& e) { return EqualsIgnoringCase(e, text); });
  // The duplicate is removed before the size check, so re-adding an entry never drops the oldest:
  // with limit 3, [c, b, a] plus "B" gives [B, c, a].
  if (same != entries_.end()) entries_.erase(same);
  // A limit of 0 or less leaves the list unbounded.
  if (limit_ > 0 && static_cast<int>(entries_.size()) >= limit_) entries_.pop_back();
  entries_.insert(entries_.begin(), text);
  return 0;
}

std::optional<std::string> RecentList::Complete(const std::string& typed) const {
  if (typed.empty()) return std::nullopt;
  // Entries are newest first, so the most recent match wins.
  for (const auto& e : entries_)
    if (StartsWithIgnoringCase(e, typed)) return e;
  return std::nullopt;
}

std::string CheckStoredListPlace(const StoredListPlace& place) {
  // The checks run in this order, and only the first failure is returned.
  if (place.section.empty()) return "CComboBoxCus -- VerifyMRUParams() - registry key name not set.\n";
  if (place.keyFormat.empty()) return "CComboBoxCus -- VerifyMRUParams() - registry value format not set.\n";
  if (place.keyFormat.find("%d") == std::string::npos)
    return "CComboBoxCus -- VerifyMRUParams() - registry value format doesn't contain \"%d\"\n";
  if (place.maxSize <= 0) return "CComboBoxCus -- VerifyMRUParams() - max MRU size is set to <= 0\n";
  return {};
}

RecentList LoadRecentList(const ProfileStore& store, const StoredListPlace& place) {
  RecentList list(place.maxSize);
  // Reads from the highest number down, so entry 1 is added last and ends on top; entries equal
  // ignoring case collapse into one.
  for (int n = place.maxSize; n >= 1; --n) {
    const std::string value = store.GetProfileString(place.section, KeyFor(place.keyFormat, n), "");
    if (!value.empty()) list.AddToList(value);
  }
  return list;
}

bool SaveRecentList(ProfileStore& store, const StoredListPlace& place, const RecentList& list) {
  bool ok = true;
  const auto& entries = list.Entries();
  for (size_t i = 0; i < entries.size(); ++i)
    ok = store.WriteProfileString(place.section, KeyFor(place.keyFormat, static_cast<int>(i + 1)), entries[i]) && ok;
  return ok;
}

namespace {

constexpr const char* kAllocFailedInAdd = "CComboBoxCus -- AllocNewMRU() failed in AddToMRU().\n";
constexpr const char* kAllocParamsInvalid =
    "CComboBoxCus -- AllocNewMRU() returning FALSE - MRU list params invalid or not set.\n";
constexpr const char* kAllocMemory = "CComboBoxCus -- Memory exception in AllocNewMRU()!\n";
constexpr const char* kSetMaxFailed =
    "CComboBoxCus -- SetMaxMRUSize() failed - couldn't allocate new CRecentFileList.\n";
constexpr const char* kFormatWithoutD =
    "CComboBoxCus -- SetMRUValueFormat() returning FALSE - argument didn't contain \"%d\"\n";
constexpr const char* kRefreshWarning =
    "CComboBoxCus -- Warning - RefreshCtrl() couldn't add MRU item %d to combobox.\n";
constexpr const char* kSaveParamsNotSet = "CComboBoxCus -- SaveMRU() failed - params not set.\n";
constexpr const char* kSaveRealloc =
    "CComboBoxCus -- SaveMRU failed - couldn't reallocate CRecentFileList with new MRU params.\n";

}  // namespace

void StoredRecentList::Refuse(const std::string& steps) {
  prompt_.Show(PromptMessage{steps, "Lintrova", PromptIcon::Warning});
}

bool StoredRecentList::AllocNewMRU(std::string& steps) {
  const std::string check = CheckStoredListPlace(place_);
  if (!check.empty()) {
    steps += check;
    steps += kAllocParamsInvalid;
    return false;
  }
  try {
    // Nothing is assigned until loading finishes, so a bad_alloc leaves list_ as it was.
    RecentList fresh = LoadRecentList(store_, place_);
    // Entries added before the list was placed stay on top of the stored ones.
    for (auto it = list_.Entries().rbegin(); it != list_.Entries().rend(); ++it) fresh.AddToList(*it);
    list_ = std::move(fresh);
  } catch (const std::bad_alloc&) {
    steps += kAllocMemory;
    return false;
  }
  // Set only on success, so a failed load is tried again by the next AddToMRU.
  allocated_ = true;
  return true;
}

bool StoredRecentList::SetMRUValueFormat(const std::string& format) {
  if (format.find("%d") == std::string::npos) {
    Refuse(kFormatWithoutD);
    return false;
  }
  place_.keyFormat = format;
  return true;
}

bool StoredRecentList::SetMaxMRUSize(int size) {
  // Below 1, the size and the list stay unchanged.
  if (size < 1) {
    Refuse(kSetMaxFailed);
    return false;
  }
  place_.maxSize = size;
  // Re-made at the new size with its entries kept (the newest ones).
  RecentList resized(size);
  // Re-added oldest first, so the newest survive: size 2 on [a, b, c] keeps [a, b].
  for (auto it = list_.Entries().rbegin(); it != list_.Entries().rend(); ++it) resized.AddToList(*it);
  list_ = std::move(resized);
  return true;
}

bool StoredRecentList::AddToMRU(const std::string& text) {
  if (text.empty()) return false;
  if (!allocated_) {
    std::string steps;
    if (!AllocNewMRU(steps)) {
      Refuse(steps + kAllocFailedInAdd);
      return false;
    }
  }
  list_.AddToList(text);
  if (refreshAfterAdd_) RefreshCtrl();
  // With saving on, the result is SaveMRU's, even though the entry has already been added.
  if (saveAfterAdd_) return SaveMRU();
  return true;
}

bool StoredRecentList::SaveMRU() {
  const std::string check = CheckStoredListPlace(place_);
  if (!check.empty()) {
    // The second step named depends on whether the list has already been loaded.
    Refuse(check + (allocated_ ? kSaveRealloc : kSaveParamsNotSet));
    return false;
  }
  if (!SaveRecentList(store_, place_, list_)) {
    Refuse("The recent list cannot be saved: the profile " + store_.File().string() + " cannot be written.\n");
    return false;
  }
  return true;
}

void StoredRecentList::RefreshCtrl() {
  if (clear_) clear_();
  if (!show_) return;
  std::string warnings;
  const auto& entries = list_.Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (show_(entries[i])) continue;
    std::string line = kRefreshWarning;
    // Items are numbered from 1 in the warning, and all failures go out in one prompt.
    line.replace(line.find("%d"), 2, std::to_string(i + 1));
    warnings += line;
  }
  if (!warnings.empty()) Refuse(warnings);
}

}  // namespace lintrova
