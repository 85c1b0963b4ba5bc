// The arrival log of command lines: with --record-commands, every command
// line a logged-in telnet client or the pseudo-terminal's peer sends is
// written with the time it arrived, so that a script's timing can be
// measured at the device. One line per command:
//
//   <microseconds on the monotonic clock> <source> <command>
//
// where the source is "telnet" or "pty" and control bytes of the command are
// written as <XX>. Each line is flushed at once, so a reader sees it while
// the simulator runs. The password is never a command line (the login is
// not recorded).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace lintrova::sim {

class CommandRecorder {
 public:
  CommandRecorder() = default;
  ~CommandRecorder();
  CommandRecorder(const CommandRecorder&) = delete;
  CommandRecorder& operator=(const CommandRecorder&) = delete;

  // "-" is standard output. Empty on success, else the reason.
  std::string Open(const std::string& path);
  void Record(std::string_view source, std::string_view command);

 private:
  std::FILE* file_ = nullptr;
  bool ownsFile_ = false;
};

}  // namespace lintrova::sim
