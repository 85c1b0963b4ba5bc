#include "cli/console_window_status.h"

#include <cstdio>

namespace lintrova {

void ConsoleWindowStatus::SetStatusText(int part, std::string_view text) {
  if (part != 0) return;
  std::lock_guard lock(mutex_);
  if (text == status_) return;
  status_ = text;
  // "Disconnected" is the consequence of a failure whose message follows
  // and says more (then "the connection has ended"): the console does not
  // put the consequence before its cause.
  if (status_ == "Disconnected") return;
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
