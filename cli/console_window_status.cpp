#include "cli/console_window_status.h"

#include <cstdio>

namespace lintrova {

void ConsoleWindowStatus::SetStatusText(int part, std::string_view text) {
  if (part != 0) return;
  std::lock_guard lock(mutex_);
  if (text == status_) return;
  status_ = text;
  if (status_.rfind("Connected to ", 0) == 0) connected_ = true;
  // Before any connection, "Disconnected" is the consequence of a failure
  // whose message says more; after one, it is news.
  if (status_ == "Disconnected" && !connected_) return;
  printed_ = status_;
  std::fprintf(stderr, "lintrova-cli: %s\n", status_.c_str());
}

std::string ConsoleWindowStatus::Current() const {
  std::lock_guard lock(mutex_);
  return status_;
}

bool ConsoleWindowStatus::Repeats(const std::string& line) const {
  std::lock_guard lock(mutex_);
  return !line.empty() && printed_.rfind(line, 0) == 0;
}

}  // namespace lintrova
