// Cuts the bytes a client sends into command lines. A line ends at CR or LF;
// "**q" counts at once, since the program sends it without a line end and
// waits for the answer. Lines are bounded: a client that never ends a line
// cannot make the simulator grow without limit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lintrova::sim {

class CommandReader {
 public:
  static constexpr std::size_t kMaxLine = 256;

  std::vector<std::string> Feed(std::string_view bytes);

 private:
  std::string pending_;
  bool overlong_ = false;  // the current line passed kMaxLine; it ends as an error line
};

}  // namespace lintrova::sim
