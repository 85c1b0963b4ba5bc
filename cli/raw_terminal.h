// Puts standard input into raw mode while a console session runs, when it is
// a terminal, so that every key reaches the device as it is typed; the
// previous mode comes back when the object goes (also on SIGTERM, since the
// session loop ends normally then).
#pragma once

#include <termios.h>

namespace lintrova {

class RawTerminal {
 public:
  // Does nothing when `fd` is not a terminal.
  explicit RawTerminal(int fd);
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;
  bool Active() const { return active_; }

 private:
  int fd_;
  bool active_ = false;
  termios saved_{};
};

}  // namespace lintrova
