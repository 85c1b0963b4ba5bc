// The main window. It drains the terminal view's request queue on the window
// thread; the panes, tool bars and menus are added to it as they are built.
#pragma once

#include <QMainWindow>

#include "app/lintrova_app.h"

namespace lintrova {

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  explicit CMainFrame(CLintrovaApp& app);

  // Called (queued) whenever a request was posted.
  void DrainRequests();

 private:
  CLintrovaApp& app_;
};

}  // namespace lintrova
