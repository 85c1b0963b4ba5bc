// How a pane shows the bytes of its text. Control characters have no glyph
// and would vanish (a typed Escape, a device's STX/ETX framing), so they are
// shown as the Unicode control pictures ("␛" for ESC, "␂" for STX); tab and
// the line breaks stay. Only the display changes: records, logs and saved
// files keep the bytes.
#pragma once

#include <QChar>
#include <QString>
#include <string_view>

namespace lintrova {

inline QChar ReadableChar(unsigned char byte) {
  if (byte == '\t' || byte == '\n') return QChar(byte);
  if (byte < 0x20) return QChar(static_cast<char16_t>(0x2400 + byte));
  if (byte == 0x7F) return QChar(static_cast<char16_t>(0x2421));
  return QChar(byte);
}

// Latin-1 text with its control characters made visible.
inline QString ReadableText(std::string_view text) {
  QString out = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  for (QChar& c : out) {
    const char16_t u = c.unicode();
    if ((u < 0x20 && u != '\t' && u != '\n') || u == 0x7F) c = ReadableChar(static_cast<unsigned char>(u));
  }
  return out;
}

}  // namespace lintrova
