/*
 * Feed keeps a partial line across calls and returns only the lines this chunk completes; CR LF
 * yields one line because the empty line between them is dropped.
 */
#include "sim/command_reader.h"

#include "connections/telnet_protocol.h"

namespace lintrova::sim {

std::vector<std::string> CommandReader::Feed(std::string_view bytes) {
  std::vector<std::string> lines;
  for (const char c : bytes) {
    if (c == '\r' || c == '\n') {
      // An overlong line is reported as ~overlong, never by its text.
      if (!pending_.empty() || overlong_) lines.push_back(overlong_ ? std::string("~overlong") : pending_);
      pending_.clear();
      overlong_ = false;
      continue;
    }
    if (overlong_) continue;
    pending_ += c;
    if (pending_ == telnet::kQuitCommand) {
      lines.push_back(pending_);
      pending_.clear();
    } else if (pending_.size() > kMaxLine) {
      overlong_ = true;
      pending_.clear();
    }
  }
  return lines;
}

}  // namespace lintrova::sim
