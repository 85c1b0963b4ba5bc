// The modem lines in the window: the Connection menu's Send Break, DTR and
// RTS on a serial connection to a pseudo-terminal of the test's own (whose
// driver has no modem lines and refuses them), and the status bar's line
// states. A pseudo-terminal cannot change CTS, DSR, DCD or RI, so the line
// changes are played by a port double that hands in the readings.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include "app/lintrova_app.h"
#include "app/qt/main_frame.h"
#include "app/qt/modem_line_status.h"
#include "app/qt/status_panes.h"
#include "app/qt/terminal_session.h"
#include "app/window_commands.h"
#include "tests/qt/window_fixture.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"

#include <sys/ioctl.h>

using namespace lintrova;

namespace {

struct SerialWindow : testing::SerialWindow {
  QString Message() const { return frame->statusPanes().Text(StatusPanes::kMessage); }
  QString Lines() const { return frame->statusPanes().Text(StatusPanes::kModemLines); }
};

}  // namespace

class ModemLinesTest : public QObject {
  Q_OBJECT

 private slots:
  // Before a connection the three commands are off and nothing reads the
  // lines; on the open port they are on, the refused line read is said
  // once and reading stops; each command reaches the port and says what
  // came of it; after Disconnect all is off again.
  void menuCommandsReachThePortAndTheRefusalIsSaidOnce() {
    SerialWindow w;
    QVERIFY(w.Open());
    CMainFrame& frame = *w.frame;
    w.frame->UpdateCommandUi();
    for (int id : {cmd::kSendBreak, cmd::kDtr, cmd::kRts}) QVERIFY(frame.action(id)->isEnabled());
    // Without a handshake the port opens with both lines low.
    QVERIFY(!frame.action(cmd::kDtr)->isChecked());
    QVERIFY(!frame.action(cmd::kRts)->isChecked());

    // The pseudo-terminal refuses TIOCMGET: said once, then no more reading.
    QTRY_VERIFY(w.Message().startsWith("The modem lines of COM5 cannot be shown: its driver refuses"));
    QVERIFY(!w.session->modemLines().Reading());
    QVERIFY(w.Lines().isEmpty());
    frame.SetStatusText(0, "other text");
    QTest::qWait(3 * ModemLineStatus::kReadIntervalMs);
    QCOMPARE(w.Message(), QString("other text"));

    frame.action(cmd::kDtr)->trigger();
    QVERIFY2(w.Message().startsWith("DTR cannot be set on COM5: its driver refuses"), qPrintable(w.Message()));
    QVERIFY(!frame.action(cmd::kDtr)->isChecked());  // a refused level is not kept
    frame.action(cmd::kRts)->trigger();
    QVERIFY2(w.Message().startsWith("RTS cannot be set on COM5: its driver refuses"), qPrintable(w.Message()));
    QVERIFY(!frame.action(cmd::kRts)->isChecked());
    frame.action(cmd::kSendBreak)->trigger();  // a pseudo-terminal takes a break as a no-op
    QCOMPARE(w.Message(), QString("Break sent on COM5"));

    frame.Dispatch(cmd::kDisconnect);
    QTRY_VERIFY(!frame.action(cmd::kSendBreak)->isEnabled());
    QVERIFY(!frame.action(cmd::kDtr)->isEnabled() && !frame.action(cmd::kDtr)->isChecked());
    QVERIFY(!w.session->modemLines().Reading());
  }

  // The status bar follows the lines a device drives (played by a port
  // double): it reads only while the port is open, shows each change,
  // and clears the pane when the port closes.
  void theStatusBarShowsLineChanges() {
    testing::WindowFixture f;
    f.frame().show();
    bool open = false;
    int lines = 0;
    int reads = 0;
    std::vector<std::string> said;
    ModemLineStatus status(f.frame().statusPanes(), [&](const std::string& s) { said.push_back(s); },
                           {[&] { return open; }, [] { return std::string("COM7"); },
                            [&](int* out) {
                              ++reads;
                              *out = lines;
                              return serial::kSuccess;
                            }});
    auto shown = [&] { return f.frame().statusPanes().Text(StatusPanes::kModemLines); };
    status.Follow();
    QVERIFY(!status.Reading());  // no port open: no timer at all
    QCOMPARE(reads, 0);

    open = true;
    lines = TIOCM_CTS | TIOCM_DSR;
    status.Follow();
    QVERIFY(status.Reading());
    QCOMPARE(shown(), QString("CTS on  DSR on  DCD off  RI off"));
    QVERIFY(f.frame().statusPanes().label(StatusPanes::kModemLines)->isVisible());
    lines = TIOCM_CD | TIOCM_RI;
    QTRY_COMPARE(shown(), QString("CTS off  DSR off  DCD on  RI on"));
    lines = 0;
    QTRY_COMPARE(shown(), QString("CTS off  DSR off  DCD off  RI off"));
    QVERIFY(said.empty());

    open = false;
    const int before = reads;
    QTRY_VERIFY(!status.Reading());
    QVERIFY(shown().isEmpty());
    QVERIFY(!f.frame().statusPanes().label(StatusPanes::kModemLines)->isVisible());
    QTest::qWait(3 * ModemLineStatus::kReadIntervalMs);
    QCOMPARE(reads, before);
  }

  // The Connection menu holds the three commands after Reconnect, and its
  // letters do not collide (the window test checks every menu as well).
  void theConnectionMenuHoldsTheCommands() {
    testing::WindowFixture f;
    QMenu* connection = nullptr;
    for (QAction* top : f.frame().menuBar()->actions())
      if (top->text() == QStringLiteral("Connect&ion")) connection = top->menu();
    QVERIFY(connection != nullptr);
    QStringList texts;
    for (QAction* a : connection->actions())
      if (!a->isSeparator()) texts << a->text();
    QCOMPARE(texts.mid(3, 3), QStringList({"Send &Break", "DTR (Data Terminal R&eady)", "RTS (Request to &Send)"}));
    QVERIFY(f.frame().action(cmd::kDtr)->isCheckable());
    QVERIFY(!f.frame().action(cmd::kSendBreak)->isEnabled());
  }
};

QTEST_MAIN(ModemLinesTest)
#include "modem_lines_test.moc"
