// How a pane shows one byte of text. Control characters have no glyph and
// would vanish (a typed Escape, a device's STX/ETX framing), so they are shown
// as the Unicode control pictures ("␛" for ESC, "␂" for STX); tab stays a tab.
// Only the display changes: records, logs and saved files keep the bytes.
#pragma once

#include <QChar>

namespace lintrova {

inline QChar ReadableChar(unsigned char byte) {
  if (byte == '\t') return QChar(byte);
  if (byte < 0x20) return QChar(static_cast<char16_t>(0x2400 + byte));
  if (byte == 0x7F) return QChar(static_cast<char16_t>(0x2421));
  return QChar(byte);
}

}  // namespace lintrova
