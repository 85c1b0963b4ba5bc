#include "ui/recent_list.h"

#include <algorithm>
#include <cctype>

#include "platform/text_compare.h"

namespace lintrova {
namespace {

std::string KeyFor(const std::string& format, int n) {
  std::string key = format;
  if (const auto at = key.find("%d"); at != std::string::npos) key.replace(at, 2, std::to_string(n));
  return key;
}

}  // namespace

int RecentList::AddToList(const std::string& text) {
  if (text.empty()) return -1;
  const auto same = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const std::string& e) { return EqualsIgnoringCase(e, text); });
  if (same != entries_.end()) entries_.erase(same);
  if (limit_ > 0 && static_cast<int>(entries_.size()) >= limit_) entries_.pop_back();
  entries_.insert(entries_.begin(), text);
  return 0;
}

std::optional<std::string> RecentList::Complete(const std::string& typed) const {
  if (typed.empty()) return std::nullopt;
  for (const auto& e : entries_)
    if (StartsWithIgnoringCase(e, typed)) return e;
  return std::nullopt;
}

std::string CheckStoredListPlace(const StoredListPlace& place) {
  if (place.section.empty()) return "CComboBoxCus -- VerifyMRUParams() - registry key name not set.\n";
  if (place.keyFormat.empty()) return "CComboBoxCus -- VerifyMRUParams() - registry value format not set.\n";
  if (place.keyFormat.find("%d") == std::string::npos)
    return "CComboBoxCus -- VerifyMRUParams() - registry value format doesn't contain \"%d\"\n";
  if (place.maxSize <= 0) return "CComboBoxCus -- VerifyMRUParams() - max MRU size is set to <= 0\n";
  return {};
}

RecentList LoadRecentList(const ProfileStore& store, const StoredListPlace& place) {
  RecentList list(place.maxSize);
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

}  // namespace lintrova
