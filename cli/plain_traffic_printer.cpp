/*
 * Every public method takes mutex_, and EchoCommand and ShowResponse first commit any typed line
 * that is still gathering, so typed text always comes out before the chunk that follows it.
 */
#include "cli/plain_traffic_printer.h"

namespace lintrova {

PlainTrafficPrinter::PlainTrafficPrinter(std::FILE* out, LastCommands& lastCommands)
    : out_(out), lastCommands_(lastCommands) {}

std::string PlainTrafficPrinter::Escaped(std::string_view bytes) {
  static const char* const hex = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // "[" is escaped too, so a literal "[0D]" in the data cannot be read back as an escaped CR;
    // 0x1B, for example, becomes "[1B]".
    if (b >= 0x20 && b < 0x7F && b != '[') {
      text += c;
    } else {
      text += '[';
      text += hex[b >> 4];
      text += hex[b & 15];
      text += ']';
    }
  }
  return text;
}

void PlainTrafficPrinter::PrintLine(char side, std::string_view bytes) {
  const std::string line = std::string(1, side) + ' ' + Escaped(bytes) + '\n';
  std::fwrite(line.data(), 1, line.size(), out_);
}

void PlainTrafficPrinter::EchoCommand(const char* data, size_t length) {
  std::lock_guard lock(mutex_);
  CommitLocked();
  PrintLine('>', {data, length});
}

void PlainTrafficPrinter::ShowResponse(const char* data, size_t length) {
  std::lock_guard lock(mutex_);
  CommitLocked();
  PrintLine('<', {data, length});
}

void PlainTrafficPrinter::EchoTypedChar(char ch) {
  std::lock_guard lock(mutex_);
  typedLine_ += ch;
  // The CR is kept in typedLine_, so the committed line ends in "[0D]".
  if (ch == '\r') CommitLocked();
}

void PlainTrafficPrinter::CommitTypedLine() {
  std::lock_guard lock(mutex_);
  CommitLocked();
}

void PlainTrafficPrinter::CommitLocked() {
  // An empty line is neither printed nor added to Last Commands.
  if (typedLine_.empty()) return;
  PrintLine('>', typedLine_);
  lastCommands_.Add(typedLine_);
  typedLine_.clear();
}

void PlainTrafficPrinter::Flush() {
  std::lock_guard lock(mutex_);
  std::fflush(out_);
}

}  // namespace lintrova
