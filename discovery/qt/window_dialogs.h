// The control inside a window program: its three dialogs, its discovery runs
// on a worker thread behind a progress dialog with Cancel (the methods stay
// synchronous for their caller), and its failures as message boxes.
#pragma once

#include "discovery/ovalis_manager.h"
#include "discovery/qt/list_layout_store.h"

namespace lintrova::discovery {

// Does nothing and answers false in a process that runs no Qt window
// application (a console host); the dialog methods then answer empty.
bool AttachWindowDialogs(COvalisManagerImpl& manager, ListLayoutStore layouts);

}  // namespace lintrova::discovery
