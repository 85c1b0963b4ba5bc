/*
 * Scans one piece of raw terminal input byte by byte. At each ESC it tries the CSI form (ESC [)
 * and the SS3 form (ESC O); a match of known length is consumed and turned into a Ctrl or Shift
 * function-key shortcut. Any byte that starts no recognised sequence is passed to `typed` alone,
 * and scanning goes on from the next byte.
 */
#include "commands/console_keys.h"

#include <string>

#include "commands/shortcut_keys.h"

namespace lintrova {

namespace {

constexpr char kEsc = 0x1B;
constexpr size_t kLongestSequence = 12;

// xterm and rxvt number F1..F10 with these codes in "ESC [ k ~".
int FunctionKeyOfTildeCode(int k) {
  switch (k) {
    case 11: return 1;
    case 12: return 2;
    case 13: return 3;
    case 14: return 4;
    case 15: return 5;
    case 17: return 6;
    case 18: return 7;
    case 19: return 8;
    case 20: return 9;
    case 21: return 10;
    default: return 0;
  }
}

// rxvt's Shift+F1..F10 are its F11..F20.
int FunctionKeyOfShiftedRxvtCode(int k) {
  switch (k) {
    case 23: return 1;
    case 24: return 2;
    case 25: return 3;
    case 26: return 4;
    case 28: return 5;
    case 29: return 6;
    case 31: return 7;
    case 32: return 8;
    case 33: return 9;
    case 34: return 10;
    default: return 0;
  }
}

struct Decoded {
  size_t length = 0;  // bytes of the sequence; 0 when it is none of ours
  int key = 0;        // F1..F10
  bool shift = false, ctrl = false;
};

// Reads up to two decimal parameters separated by ";".
struct Parameters {
  int values[2] = {0, 0};
  int count = 0;
};

// The modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl).
bool TakeModifier(int m, Decoded& d) {
  // A value of 1 means no modifier, and values outside 2..16 are refused. Bit 8 alone leaves
  // neither Shift nor Ctrl set, so the final test refuses it.
  if (m < 2 || m > 16) return false;
  const int bits = m - 1;
  if (bits & 2) return false;  // Alt: not a shortcut
  d.shift = bits & 1;
  d.ctrl = bits & 4;
  return d.shift || d.ctrl;
}

Decoded DecodeCsi(const char* p, size_t n) {
  Decoded d;
  Parameters params;
  size_t i = 2;
  bool digits = false;
  for (; i < n && i < kLongestSequence; ++i) {
    const char c = p[i];
    if (c >= '0' && c <= '9') {
      if (params.count == 0) params.count = 1;
      int& v = params.values[params.count - 1];
      // Caps a parameter before it can overflow; such a sequence is treated as none of ours.
      if (v > 1000) return {};
      v = v * 10 + (c - '0');
      digits = true;
    } else if (c == ';') {
      if (params.count != 1) return {};
      params.count = 2;
    } else {
      break;
    }
  }
  // With no final byte within the piece or within 12 bytes, or with no digit at all, the sequence
  // is none of ours.
  if (i >= n || i >= kLongestSequence || !digits) return {};
  const char final = p[i];
  // Worked case: "ESC [ 1 5 ; 5 ~" stops at '~' with i = 6, so the length is 7. Code 15 is F5 and
  // modifier 5 is Ctrl, giving Ctrl+F5.
  d.length = i + 1;
  const int first = params.values[0];
  const int modifier = params.count == 2 ? params.values[1] : 0;
  if (final >= 'P' && final <= 'S' && first == 1 && params.count == 2) {
    d.key = final - 'P' + 1;
    if (TakeModifier(modifier, d)) return d;
  } else if (final == '~' && params.count == 2) {
    d.key = FunctionKeyOfTildeCode(first);
    if (d.key != 0 && TakeModifier(modifier, d)) return d;
  } else if (final == '^' && params.count == 1) {
    d.key = FunctionKeyOfTildeCode(first);
    d.ctrl = true;
    if (d.key != 0) return d;
  } else if (final == '$' && params.count == 1) {
    d.key = FunctionKeyOfShiftedRxvtCode(first);
    d.shift = true;
    if (d.key != 0) return d;
  }
  return {};
}

Decoded Decode(const char* p, size_t n) {
  if (n < 3 || p[0] != kEsc) return {};
  if (p[1] == '[') return DecodeCsi(p, n);
  if (p[1] == 'O' && n >= 4 && p[2] >= '2' && p[2] <= '9' && p[3] >= 'P' && p[3] <= 'S') {
    Decoded d;
    d.length = 4;
    d.key = p[3] - 'P' + 1;
    if (TakeModifier(p[2] - '0', d)) return d;
  }
  return {};
}

}  // namespace

void DecodeConsoleKeys(const char* data, size_t length, const std::function<void(char)>& typed,
                       const std::function<void(int)>& shortcut) {
  size_t i = 0;
  while (i < length) {
    // An unrecognised ESC is typed alone, and the bytes after it are then examined one by one, so
    // "ESC [ A" is typed as three bytes.
    const Decoded d = data[i] == kEsc ? Decode(data + i, length - i) : Decoded{};
    if (d.length == 0) {
      typed(data[i++]);
      continue;
    }
    i += d.length;
    // Ctrl+F10 is sent here whatever Shift says. The else-branch skips key 10 so that plain
    // Ctrl+F10 is not sent twice. Ctrl+Shift+F10 gives Ctrl+F10 then Shift+F10.
    if (d.key == 10 && d.ctrl) shortcut(ShortcutCode({ShortcutBar::Ctrl, 10}));
    if (d.shift) {
      shortcut(ShortcutCode({ShortcutBar::Shift, d.key}));
    } else if (d.key != 10) {
      shortcut(ShortcutCode({ShortcutBar::Ctrl, d.key}));
    }
  }
}

}  // namespace lintrova
