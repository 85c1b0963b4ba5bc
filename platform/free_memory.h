// Gives memory the program has freed back to the operating system. The C
// library keeps freed blocks for reuse, so after the panes let go of
// megabytes of text (Clear All, a flood scrolling out of the scrollback) the
// process would otherwise go on holding them. Cheap enough for a user's
// command; not for every chunk.
#pragma once

namespace lintrova {

void ReturnFreeMemoryToSystem();

}  // namespace lintrova
