// The program's own icon (a terminal pane with a red command going out and a
// blue answer coming back), for the windows and the About box.
#pragma once

#include <QIcon>

namespace lintrova {

// The installed PNG sizes from <prefix>/share/icons/hicolor beside the
// program's bin folder (the build tree keeps the same layout), else the
// desktop theme's "lintrova" icon; null when neither is there.
QIcon ApplicationIcon();

}  // namespace lintrova
