/*
 * Maps each line end to its name, raw bytes and %NN form, and converts between what the command
 * line shows and the command string it sends. Typed text or hex pairs become a string in escape
 * notation that SendCommandString expands. PreviewBytes expands the same string for display, and
 * the Recall functions turn stored raw bytes back into text that would send them again.
 */
#include "commands/command_line_text.h"

#include <array>
#include <cctype>

#include "settings/escapes.h"
#include "traffic/render.h"

namespace lintrova {
namespace {

// Indexed by the LineEnd value, so the order here must match the enum's None, CR, LF, CR LF.
constexpr std::array<std::string_view, kLineEndCount> kNames{"None", "CR", "LF", "CR LF"};
constexpr std::array<std::string_view, kLineEndCount> kBytes{"", "\r", "\n", "\r\n"};
// The same line ends in the escape notation, so that they survive
// SendCommandString whatever the text before them holds.
constexpr std::array<std::string_view, kLineEndCount> kEscaped{"", "%0D", "%0A", "%0D%0A"};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ':' || c == '-'; }

std::string Escaped(unsigned char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {'%', kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

// CR LF is tried before CR and LF alone: trying LF first would strip only the LF of "AB\r\n" and
// leave "AB\r". At most one line end is removed.
std::string_view WithoutLineEnd(std::string_view entry) {
  for (const std::string_view end : {"\r\n", "\r", "\n"})
    if (entry.ends_with(end)) return entry.substr(0, entry.size() - end.size());
  return entry;
}

}  // namespace

std::string_view LineEndName(LineEnd end) { return kNames[static_cast<size_t>(end)]; }
std::string_view LineEndBytes(LineEnd end) { return kBytes[static_cast<size_t>(end)]; }

LineEnd LineEndFromInt(int value) {
  return value >= 0 && value < kLineEndCount ? static_cast<LineEnd>(value) : LineEnd::Cr;
}

// Separators end a pair early, so "0250", "02 50" and "2 50" all give the bytes 02 and 50. A 'G'
// in first place stops parsing with "'G' at position 1 ..." and nullopt.
std::optional<std::string> ParseHexBytes(std::string_view typed, std::string* error) {
  std::string bytes;
  int high = -1;  // the first digit of a pair, while its second is awaited
  for (size_t i = 0; i < typed.size(); ++i) {
    const char c = typed[i];
    if (Separator(c)) {
      if (high >= 0) {  // "2 50": a lone digit is a byte of its own
        bytes += static_cast<char>(high);
        high = -1;
      }
      continue;
    }
    const int digit = HexDigit(c);
    if (digit < 0) {
      if (error)
        *error = "'" + std::string(1, c) + "' at position " + std::to_string(i + 1) + " is not a hexadecimal digit.";
      return std::nullopt;
    }
    if (high < 0) {
      high = digit;
    } else {
      bytes += static_cast<char>(high * 16 + digit);
      high = -1;
    }
  }
  if (high >= 0) bytes += static_cast<char>(high);
  return bytes;
}

CommandLineText BuildCommandText(std::string_view typed, LineEnd end, bool hexMode) {
  const std::string_view lineEnd = kEscaped[static_cast<size_t>(end)];
  if (!hexMode) return {std::string(typed) + std::string(lineEnd), {}};
  std::string error;
  const auto bytes = ParseHexBytes(typed, &error);
  if (!bytes) return {{}, error};
  // Hex text made only of separators, or empty, parses to no bytes. The result has empty text and
  // no error, so nothing is sent.
  if (bytes->empty()) return {};
  std::string text;
  // Each byte is written as %NN, so "41" with CR becomes "%41%0D".
  for (const char byte : *bytes) text += Escaped(static_cast<unsigned char>(byte));
  return {text + std::string(lineEnd), {}};
}

std::string PreviewBytes(const CommandLineText& text) {
  return CLintrovaUtil::FormatHexBytes(ExpandEscapes(text.text));
}

std::string RecallHex(std::string_view entry) {
  std::string text;
  for (const char c : WithoutLineEnd(entry)) {
    if (!text.empty()) text += ' ';
    text += Escaped(static_cast<unsigned char>(c)).substr(1);
  }
  return text;
}

std::string RecallText(std::string_view entry) {
  entry = WithoutLineEnd(entry);
  std::string text;
  for (const char c : entry) {
    const auto byte = static_cast<unsigned char>(c);
    // A % or a backslash would start an escape when the text is sent again, so "5%" comes back as
    // "5%25".
    if (byte >= 0x20 && byte < 0x7F && c != '%' && c != '\\') text += c;
    else text += Escaped(byte);
  }
  return text;
}

}  // namespace lintrova
