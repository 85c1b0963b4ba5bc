// The Last Commands list: the ten most recently typed command lines, kept
// exactly as typed (with their final CR, and LF when CR to CR-LF was on).
// The document adds a line whenever it commits one; the panes' context menu
// offers them newest first. Not stored between runs.
//
// Thread-safe: the document may commit from any thread.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lintrova {

class LastCommands {
 public:
  static constexpr size_t kCapacity = 10;
  // Command ids of the menu items, item 1 (the newest) first.
  static constexpr int kFirstCommandId = 32828;

  // Drops the oldest entry first when the list is full.
  void Add(std::string line);
  // Item k of the menu, 1 the newest; nullopt when there is none.
  std::optional<std::string> Item(int k) const;
  std::vector<std::string> NewestFirst() const;
  bool Empty() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> oldestFirst_;  // guarded by mutex_
};

}  // namespace lintrova
