// The Last Commands list: the ten most recently typed command lines, oldest
// first, each exactly as typed (with its final CR, and LF when the CR-to-CR-LF
// option was on). The document adds a line when it commits one; the panes'
// context menu offers them newest first for sending again.
//
// Thread-safe: lines are added from whichever thread commits a typed line
// (a reader thread commits before showing a response) and read on the window
// thread.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace lintrova {

class LastCommands {
 public:
  static constexpr size_t kMaximum = 10;

  // At kMaximum entries the oldest is dropped first.
  void Add(std::string line);
  // Newest first: item 1 of the menu is entry 0.
  std::vector<std::string> NewestFirst() const;
  bool Empty() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;  // oldest first; guarded by mutex_
};

}  // namespace lintrova
