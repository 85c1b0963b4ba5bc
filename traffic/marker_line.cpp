#include "traffic/marker_line.h"

namespace lintrova {
namespace {

void AppendEscaped(std::string& out, unsigned char c) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += '%';
  out += kDigits[c >> 4];
  out += kDigits[c & 0x0F];
}

}  // namespace

std::string FormatMarkerLine(std::string_view timeStamp, std::string_view text) {
  while (!timeStamp.empty() && timeStamp.back() == ' ') timeStamp.remove_suffix(1);
  std::string line = "--- ";
  if (!timeStamp.empty()) {
    line += timeStamp;
    line += ' ';
  }
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) AppendEscaped(line, c);
    else line += ch;
  }
  line += " ---";
  return line;
}

std::string VisibleCommandText(std::string_view bytes) {
  std::string_view shown = bytes;
  while (!shown.empty() && (shown.back() == '\r' || shown.back() == '\n')) shown.remove_suffix(1);
  if (!shown.empty()) bytes = shown;  // a bare line end is shown as its escape
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x7F || c == '%') AppendEscaped(out, c);
    else out += ch;
  }
  return out;
}

// A marker names what did not go; a long command (a flood to a device that
// takes no data) is named by its start and its length, so the marker stays a
// line and not a second copy of the command.
std::string NotSentText(std::string_view reason, std::string_view bytes) {
  constexpr size_t kShownBytes = 200;
  std::string text = "not sent (" + std::string(reason) + "): " + VisibleCommandText(bytes.substr(0, kShownBytes));
  if (bytes.size() > kShownBytes) text += "... (" + std::to_string(bytes.size()) + " bytes)";
  return text;
}

}  // namespace lintrova
