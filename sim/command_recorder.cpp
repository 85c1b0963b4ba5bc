/*
 * Open chooses the destination, Record appends one stamped line per command, and the destructor
 * closes only a file Open itself opened, never standard output.
 */
#include "sim/command_recorder.h"

#include <cerrno>
#include <chrono>
#include <cstring>

namespace lintrova::sim {

CommandRecorder::~CommandRecorder() {
  if (ownsFile_) std::fclose(file_);
}

std::string CommandRecorder::Open(const std::string& path) {
  if (path == "-") {
    file_ = stdout;
    return {};
  }
  // The "e" mode is the glibc flag for close-on-exec.
  file_ = std::fopen(path.c_str(), "we");
  if (file_ == nullptr) return "cannot write " + path + ": " + std::strerror(errno);
  ownsFile_ = true;
  return {};
}

void CommandRecorder::Record(std::string_view source, std::string_view command) {
  // Before a successful Open, or after a failed one, commands are silently not recorded.
  if (file_ == nullptr) return;
  // The steady clock's epoch is unspecified, so stamps compare only with each other within one
  // run.
  const auto now =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
  std::string line = std::to_string(now) + " " + std::string(source) + " ";
  for (const unsigned char c : command) {
    // A tab, 0x09, is written as <09>; bytes from 0x80 up pass through as they are.
    if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", c);
      line += hex;
    } else {
      line += static_cast<char>(c);
    }
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
}

}  // namespace lintrova::sim
