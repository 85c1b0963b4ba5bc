// Text areas whose colours are chosen for a light page (the panes: black
// time stamps, red commands, blue responses; the help pages) keep a white
// page with black text whatever the desktop does: a dark application
// palette, or a style that hands text widgets a dark palette when it
// polishes them. A changed palette is put back at once.
#pragma once

class QAbstractScrollArea;

namespace lintrova {

void KeepLightPage(QAbstractScrollArea& area);

}  // namespace lintrova
