/*
 * A mutex-guarded list capped at ten: Add drops the oldest at the cap, NewestFirst returns a
 * reversed copy, and Empty reports under the lock.
 */
#include "commands/last_commands.h"

namespace lintrova {

void LastCommands::Add(std::string line) {
  std::lock_guard lock(mutex_);
  if (lines_.size() >= kMaximum) lines_.erase(lines_.begin());
  lines_.push_back(std::move(line));
}

std::vector<std::string> LastCommands::NewestFirst() const {
  std::lock_guard lock(mutex_);
  return {lines_.rbegin(), lines_.rend()};
}

bool LastCommands::Empty() const {
  std::lock_guard lock(mutex_);
  return lines_.empty();
}

}  // namespace lintrova
