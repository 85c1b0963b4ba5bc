// Text from devices and files as lintrova-cli prints it. JSON (--json) is
// always valid UTF-8: the escapes JSON requires, and a byte that is not part
// of valid UTF-8 is taken as the Latin-1 character of that value (\u00e9),
// which is what older devices mean by it. On a terminal (tables, messages)
// control bytes are shown visibly as \xNN, so that a device-supplied escape
// sequence can neither retitle nor clear the terminal nor forge lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace lintrova {

// The length of the valid UTF-8 sequence at text[at] (1 to 4) with its code
// point, or 0 when the byte there does not start one.
inline size_t Utf8SequenceAt(std::string_view text, size_t at, uint32_t& codePoint) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  size_t length;
  uint32_t min;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min = 0x80, codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800, codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
  }
  if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return length;
}

inline std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    uint32_t codePoint = 0;
    size_t length = Utf8SequenceAt(text, i, codePoint);
    if (length == 0) {
      codePoint = static_cast<unsigned char>(text[i]);  // Latin-1
      length = 1;
    }
    const bool valid = length > 1 || codePoint < 0x80;
    switch (codePoint) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (codePoint < 0x20 || codePoint == 0x7F || !valid || (codePoint >= 0x80 && codePoint < 0xA0)) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(codePoint));
          out += escaped;
        } else {
          out.append(text.substr(i, length));
        }
    }
    i += length;
  }
  return out + "\"";
}

// Text for a terminal: control bytes (C0, DEL, and the C1 controls written
// in UTF-8) and bytes that are not valid UTF-8 become \xNN; a backslash
// becomes \\ so that nothing shown can pass for an escape.
inline std::string VisibleText(std::string_view text) {
  std::string out;
  const auto hex = [&out](unsigned char c) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
    out += escaped;
  };
  for (size_t i = 0; i < text.size();) {
    uint32_t codePoint = 0;
    const size_t length = Utf8SequenceAt(text, i, codePoint);
    if (length == 0 || codePoint < 0x20 || codePoint == 0x7F || (codePoint >= 0x80 && codePoint < 0xA0)) {
      for (size_t k = 0; k < (length == 0 ? 1 : length); ++k) hex(static_cast<unsigned char>(text[i + k]));
      i += length == 0 ? 1 : length;
      continue;
    }
    if (codePoint == '\\') out += '\\';
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

}  // namespace lintrova
