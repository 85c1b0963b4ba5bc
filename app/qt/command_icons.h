// Tool-bar and menu icons. The desktop theme's icon is used where the theme
// has one for the command; every other command gets an icon drawn here, in
// one flat style, so no button is ever blank.
#pragma once

#include <QIcon>

namespace lintrova {

// An empty icon for commands that have none.
QIcon CommandIcon(int commandId);
// The drawn icon only (the screenshot tests compare both).
QIcon DrawnCommandIcon(int commandId);

}  // namespace lintrova
