#include "cli/console_window_status.h"

#include <cstdio>

namespace lintrova {

void ConsoleWindowStatus::SetStatusText(int part, std::string_view text) {
  if (part != 0) return;
  std::lock_guard lock(mutex_);
  if (text == status_) return;
  status_ = text;
  std::fprintf(stderr, "lintrova-cli: %s\n", status_.c_str());
}

std::string ConsoleWindowStatus::Current() const {
  std::lock_guard lock(mutex_);
  return status_;
}

}  // namespace lintrova
