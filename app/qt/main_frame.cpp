#include "app/qt/main_frame.h"

#include <QLabel>
#include <QStatusBar>

#include "app/messages.h"

namespace lintrova {

CMainFrame::CMainFrame(CLintrovaApp& app) : app_(app) {
  setWindowTitle(QString::fromStdString(FormatMessage(messages::kTitleFormat.text, "")));
  statusBar()->showMessage(QString());
  resize(900, 600);
  app_.requests().SetWakeup([this] {
    QMetaObject::invokeMethod(this, &CMainFrame::DrainRequests, Qt::QueuedConnection);
  });
}

void CMainFrame::DrainRequests() {
  while (auto request = app_.requests().TryTake()) {
    // The handlers of the terminal view take these requests as they are built.
    (void)request;
  }
}

}  // namespace lintrova
