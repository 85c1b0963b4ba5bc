// A screenshot of the window on a serial connection (a pseudo-terminal of
// the test's own) with the Connection menu open: Send Break, DTR and RTS,
// and the status bar; then the status bar with line states, which a
// pseudo-terminal cannot have, played by a port double. Runs under Xvfb like window_screenshots; the picture
// is for a person to look at.
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <cstdio>
#include <sys/ioctl.h>

#include "app/lintrova_app.h"
#include "app/qt/main_frame.h"
#include "app/qt/modem_line_status.h"
#include "app/qt/terminal_session.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"

using namespace lintrova;

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
  QDir().mkpath(folder);
  testing::TempDir dir;
  testing::PseudoTerminal device;
  ProfileStore store(dir / "p.conf");
  store.Write("Ports", "COM5", device.SlavePath());
  RecordingPrompt prompt;
  RequestQueue requests;
  CLintrovaApp app(store, prompt, requests);
  if (!app.InitInstance("/COM5,9600,N,8,1,N /NOPOPUP")) return 1;
  CMainFrame frame(app);
  TerminalSession session(app, frame);
  frame.resize(1000, 640);
  frame.move(0, 0);
  frame.show();
  if (!QTest::qWaitFor([&] { return session.connection().state().connectionMade.load(); }, 10000)) return 1;
  frame.UpdateCommandUi();
  QTest::qWait(300);
  for (QAction* top : frame.menuBar()->actions()) {
    if (top->text() != QStringLiteral("Connect&ion")) continue;
    const QRect title = frame.menuBar()->actionGeometry(top);
    top->menu()->popup(frame.menuBar()->mapToGlobal(title.bottomLeft()));
  }
  QTest::qWait(400);
  const QString path = QDir(folder).filePath(QStringLiteral("menu-connection-serial.png"));
  const bool saved = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1000, 680).save(path);
  std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
  for (QAction* top : frame.menuBar()->actions())
    if (top->menu()) top->menu()->close();

  ModemLineStatus played(frame.statusPanes(), [&frame](const std::string& text) { frame.SetStatusText(0, text); },
                         {[] { return true; }, [] { return std::string("COM5"); },
                          [](int* lines) {
                            *lines = TIOCM_CTS | TIOCM_CD;
                            return serial::kSuccess;
                          }});
  frame.SetStatusText(0, "Connected to COM5 @9600-N-8-1");
  played.Follow();
  QTest::qWait(400);
  const QString linesPath = QDir(folder).filePath(QStringLiteral("status-modem-lines.png"));
  const bool linesSaved = frame.grab().save(linesPath);
  std::printf("%s %s\n", linesSaved ? "saved" : "FAILED", qPrintable(linesPath));
  return saved && linesSaved ? 0 : 1;
}
