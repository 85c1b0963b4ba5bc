// Console input from a terminal in raw mode: the terminal reports
// Ctrl+F1..F10 and Shift+F1..F10 as escape sequences; these become shortcut
// key codes, every other byte is typed as it came.
//
// Understood: the xterm forms "ESC [ 1 ; m P..S" (F1-F4) and
// "ESC [ k ; m ~" (k = 11-15, 17-21 for F1-F10), "ESC O m P..S", and the
// rxvt forms "ESC [ k ^" (Ctrl) and "ESC [ k $" (Shift, k = 23-34). The
// modifier m is 1 plus 1 for Shift and 4 for Ctrl; Shift wins when both are
// held, except on F10, which gives both codes. A key without Shift or Ctrl,
// or with Alt, is not a shortcut and is typed as it came.
//
// A terminal writes a whole sequence at once, so a sequence is looked for
// only within one piece of input; an escape at the end of a piece is typed
// at once, never held back waiting for more.
#pragma once

#include <cstddef>
#include <functional>

namespace lintrova {

void DecodeConsoleKeys(const char* data, size_t length, const std::function<void(char)>& typed,
                       const std::function<void(int)>& shortcut);

}  // namespace lintrova
