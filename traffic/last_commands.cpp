/*
 * Keeps the command lines in a deque, oldest at the front, with every access under the one mutex.
 * Item and NewestFirst count from the back, so item 1 is always the line added last.
 */
#include "traffic/last_commands.h"

namespace lintrova {

void LastCommands::Add(std::string line) {
  std::lock_guard lock(mutex_);
  if (oldestFirst_.size() == kCapacity) oldestFirst_.pop_front();
  oldestFirst_.push_back(std::move(line));
}

std::optional<std::string> LastCommands::Item(int k) const {
  std::lock_guard lock(mutex_);
  if (k < 1 || static_cast<size_t>(k) > oldestFirst_.size()) return std::nullopt;
  // With three lines stored, k = 1 reads index 2 and k = 3 reads index 0.
  return oldestFirst_[oldestFirst_.size() - static_cast<size_t>(k)];
}

std::vector<std::string> LastCommands::NewestFirst() const {
  std::lock_guard lock(mutex_);
  return {oldestFirst_.rbegin(), oldestFirst_.rend()};
}

bool LastCommands::Empty() const {
  std::lock_guard lock(mutex_);
  return oldestFirst_.empty();
}

}  // namespace lintrova
