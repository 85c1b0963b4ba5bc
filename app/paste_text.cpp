/*
 * Converts clipboard text in UTF-8 to the bytes a paste sends. Each decoded code point up to 0xFF
 * becomes one byte. The first code point above that stops the conversion, clears the bytes and
 * returns a warning instead. A malformed sequence decodes to U+FFFD, so it is refused the same
 * way.
 */
#include "app/paste_text.h"

#include <cstdio>

namespace lintrova {

namespace {

// The next code point of `text` at `pos` (advanced); 0xFFFD for a byte that
// does not begin a well-formed sequence.
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;
  // The lead byte gives the number of continuation bytes. Bytes 0x80 to 0xC1 start no sequence and
  // yield -1.
  int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
  if (extra < 0 || pos + static_cast<std::size_t>(extra) > text.size()) return 0xFFFD;
  // The mask keeps the lead's payload bits. For example, "é" is C3 A9: extra 1 gives mask 0x1F,
  // value 0x03, then (0x03 << 6) | 0x29 = 0xE9.
  char32_t value = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    const auto next = static_cast<unsigned char>(text[pos]);
    // pos is not advanced past the bad byte, so the next call reads it again as a lead.
    if ((next & 0xC0) != 0x80) return 0xFFFD;
    value = (value << 6) | (next & 0x3F);
    ++pos;
  }
  return value;
}

}  // namespace

PastedBytes PasteTextBytes(std::string_view utf8) {
  PastedBytes result;
  std::size_t pos = 0;
  int character = 0;
  while (pos < utf8.size()) {
    const std::size_t start = pos;
    const char32_t c = NextCodePoint(utf8, pos);
    // The position is 1-based and counts code points, not bytes. For "aé€", the € is character 3,
    // so the message reads "(U+20AC, character 3)".
    ++character;
    if (c <= 0xFF) {
      result.bytes += static_cast<char>(c);
      continue;
    }
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    PromptMessage message;
    message.text = "The pasted text holds a character that is not one byte: '" +
                   std::string(utf8.substr(start, pos - start)) + "' (" + code + ", character " +
                   std::to_string(character) + ").\n\nNothing was sent. Bytes above %FF cannot be sent as text; " +
                   "write the bytes the device expects as %NN.";
    message.icon = PromptIcon::Warning;
    result.bytes.clear();
    result.refusal = std::move(message);
    return result;
  }
  return result;
}

}  // namespace lintrova
