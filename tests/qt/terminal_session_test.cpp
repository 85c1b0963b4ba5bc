// The whole window against ovalis-sim on loopback, as a user meets it: the
// set-up dialog at start, filled in and confirmed; the password window
// answered; typed commands and the device's answers in the panes; then the
// session dropped by the device and, when it cannot come back, the set-up
// dialog offered again; a two-port session whose device dies, with real
// message boxes, which must neither freeze the window nor lose its traffic.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include "app/lintrova_app.h"
#include "app/qt/main_frame.h"
#include "app/qt/status_panes.h"
#include "app/qt/terminal_session.h"
#include "app/window_commands.h"
#include "connections/qt/dialog_connection_setup.h"
#include "connections/qt/dialog_enter_password.h"
#include "connections/qt/dialog_serial_tcpip.h"
#include "connections/qt/dialog_set_com_port.h"
#include "platform/qt/qt_user_prompt.h"
#include "tests/sim/sim_process.h"
#include "tests/support/temp_dir.h"
#include "traffic/qt/pane_views.h"
#include "traffic/qt/rich_edit_comm.h"
#include "ui/qt/combo_box_cus.h"

using namespace lintrova;

namespace {

// Answers the modal windows as they come up, on the window thread.
class ModalAnswerer : public QObject {
 public:
  std::function<void(CDialogConnectionSetup&)> onSetup;
  std::function<void(CDialogEnterPassword&)> onPassword;
  int setupsSeen = 0;
  int passwordsSeen = 0;

  ModalAnswerer() {
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
    timer_.start();
  }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == handled_) return;
    if (auto* setup = qobject_cast<CDialogConnectionSetup*>(modal)) {
      handled_ = modal;
      ++setupsSeen;
      if (onSetup) onSetup(*setup);
    } else if (auto* password = qobject_cast<CDialogEnterPassword*>(modal)) {
      handled_ = modal;
      ++passwordsSeen;
      if (onPassword) onPassword(*password);
    }
  }
  QTimer timer_;
  QPointer<QWidget> handled_;
};

QString PaneText(CMainFrame& frame, int pane) { return frame.view(pane)->edit()->toPlainText(); }

// Ends the test program when the window thread stops answering: a frozen
// window fails the test instead of hanging it.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit)
      : thread_([this, limit] {
          std::unique_lock lock(mutex_);
          if (!done_.wait_for(lock, limit, [this] { return finished_; })) {
            std::fprintf(stderr, "FAIL: the window thread froze\n");
            std::_Exit(1);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace

class TerminalSessionTest : public QObject {
  Q_OBJECT

 private slots:
  // Both readers see the device die; the window must stay responsive, say
  // "Disconnected" before its one message, and keep the traffic shown.
  void aTwoPortSessionWhoseDeviceDiesLeavesTheWindowResponsive() {
    Watchdog watchdog(std::chrono::seconds(60));
    auto sim = std::make_unique<testing::SimProcess>(
        std::vector<std::string>{"--telnet-port", "0", "--rarura-base", "0", "--rarura-interval", "20"});
    QVERIFY(sim->Ready());
    testing::TempDir dir;
    ProfileStore store(dir / "p.conf");
    QtUserPrompt prompt;  // real message boxes
    RequestQueue requests;
    CLintrovaApp app(store, prompt, requests);
    QVERIFY(app.InitInstance("/IP=127.0.0.1," + std::to_string(sim->Port("rarura port 1")) +
                             " /RARURA=" + std::to_string(sim->Port("rarura port 2"))));
    CMainFrame frame(app);
    TerminalSession session(app, frame);
    prompt.SetParent(&frame);

    // Answers every message box, noting its text and the status line of
    // the moment; declines the set-up dialog.
    QStringList boxes, statusAtBox;
    int setups = 0;
    QTimer answerer;
    answerer.setInterval(20);
    connect(&answerer, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        boxes << box->text();
        statusAtBox << frame.statusPanes().Text(0);
        box->done(QMessageBox::Ok);
      } else if (auto* setup = qobject_cast<CDialogConnectionSetup*>(modal)) {
        ++setups;
        setup->reject();
      }
    });
    answerer.start();

    frame.show();  // the first paint connects as the command line says
    QVERIFY(QTest::qWaitFor([&] { return PaneText(frame, 0).contains("POWR1") && PaneText(frame, 1).contains("Pwr1"); },
                            15000));
    ::kill(sim->Pid(), SIGKILL);
    sim.reset();
    // The killed simulator's sockets are closed in order by the kernel: the
    // window says that the peer closed the session (no set-up dialog then);
    // a reset would name the failure and offer the set-up dialog.
    QVERIFY(QTest::qWaitFor([&] { return !boxes.isEmpty(); }, 15000));
    QTest::qWait(1000);  // a second message would come now
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(statusAtBox.front() == "Disconnected" || statusAtBox.front().startsWith("Failed to connect") ||
                 statusAtBox.front().contains("closed the session"),
             qPrintable(statusAtBox.front()));
    QVERIFY(setups <= 1);
    QVERIFY(PaneText(frame, 0).contains("POWR1"));  // the traffic on screen is kept
    QVERIFY(PaneText(frame, 1).contains("Pwr1"));
    QVERIFY(PaneText(frame, 1).contains("Disconnected ---"));  // and the end is marked
    QVERIFY(!frame.action(32807)->isEnabled());                // Disconnect
  }

  // The password typed on the TCP/IP page answers the device's prompt; the
  // password window is not shown.
  void thePasswordOfTheSetupPageIsUsed() {
    testing::SimProcess sim({"--telnet-port", "0", "--no-rarura", "--password", "Secret1"});
    QVERIFY(sim.Ready());
    testing::TempDir dir;
    ProfileStore store(dir / "p.conf");
    RecordingPrompt prompt;
    RequestQueue requests;
    CLintrovaApp app(store, prompt, requests);
    QVERIFY(app.InitInstance(""));
    CMainFrame frame(app);
    TerminalSession session(app, frame);

    ModalAnswerer answers;
    answers.onSetup = [&](CDialogConnectionSetup& dialog) {
      dialog.tabs()->setCurrentIndex(1);
      auto* page = dialog.tcpipPage();
      page->addressCombo()->setEditText("127.0.0.1");
      page->portEdit()->setText(QString::number(sim.Port("telnet")));
      page->passwordEdit()->setText("Secret1");
      dialog.accept();
    };
    answers.onPassword = [](CDialogEnterPassword& dialog) { dialog.reject(); };
    frame.show();
    QVERIFY(QTest::qWaitFor([&] { return PaneText(frame, 1).contains("Login Administrator"); }, 15000));
    QCOMPARE(answers.passwordsSeen, 0);
    QVERIFY(sim.AllOutput().find("password refused") == std::string::npos);
  }

  void setUpConnectTypeAndRecoverFromADroppedSession() {
    testing::SimProcess sim({"--telnet-port", "0", "--no-rarura", "--password", "Secret1", "--max-sessions", "1"});
    QVERIFY(sim.Ready());
    testing::TempDir dir;
    ProfileStore store(dir / "p.conf");
    RecordingPrompt prompt;
    RequestQueue requests;
    CLintrovaApp app(store, prompt, requests);
    QVERIFY(app.InitInstance(""));
    CMainFrame frame(app);
    TerminalSession session(app, frame);

    ModalAnswerer answers;
    answers.onSetup = [&](CDialogConnectionSetup& dialog) {
      if (answers.setupsSeen > 1) {
        dialog.reject();  // offered again after the failed reconnect
        return;
      }
      dialog.tabs()->setCurrentIndex(1);
      auto* page = dialog.tcpipPage();
      page->addressCombo()->setEditText("127.0.0.1");
      page->portEdit()->setText(QString::number(sim.Port("telnet")));
      page->passwordEdit()->clear();  // the device will ask
      dialog.accept();
    };
    answers.onPassword = [](CDialogEnterPassword& dialog) {
      dialog.passwordEdit()->setText("Secret1");
      dialog.accept();
    };

    frame.show();  // the first paint asks for the set-up dialog
    QVERIFY(QTest::qWaitFor([&] { return PaneText(frame, 1).contains("Login Administrator"); }, 15000));
    QCOMPARE(answers.setupsSeen, 1);
    QCOMPARE(answers.passwordsSeen, 1);
    QVERIFY(frame.action(32807)->isEnabled());  // Disconnect

    for (char ch : std::string("POWR1\r")) session.TypedChar(ch);
    QVERIFY(QTest::qWaitFor([&] { return PaneText(frame, 1).contains("Pwr1"); }, 10000));
    QVERIFY(PaneText(frame, 0).contains("POWR1"));
    QVERIFY(!PaneText(frame, 1).contains("Secret1"));
    QVERIFY(testing::ReadFile(dir / "p.conf").find("Secret1") == std::string::npos);

    // The device drops the session; its listener is closed, so the
    // reconnect fails and the set-up dialog comes back.
    ::kill(sim.Pid(), SIGUSR1);
    QVERIFY(QTest::qWaitFor([&] { return answers.setupsSeen == 2; }, 15000));
    QVERIFY(PaneText(frame, 1).contains("Pwr1"));  // nothing received is lost
    QVERIFY(!prompt.Messages().empty());
    QVERIFY(QTest::qWaitFor([&] { return !frame.action(32807)->isEnabled(); }, 5000));
  }

  // Over telnet, Set Com Port offers the interface's fourteen ports (never
  // this machine's, which may have none or others); the chosen one's
  // command goes to the interface, shows in the command pane, and the
  // interface answers with the port's new parameters.
  void setComPortOverTelnetOffersTheInterfacesPorts() {
    testing::SimProcess sim({"--telnet-port", "0", "--no-rarura"});
    QVERIFY(sim.Ready());
    testing::TempDir dir;
    ProfileStore store(dir / "p.conf");
    RecordingPrompt prompt;
    RequestQueue requests;
    CLintrovaApp app(store, prompt, requests);
    QVERIFY(app.InitInstance("/NOPOPUP /IP=127.0.0.1," + std::to_string(sim.Port("telnet"))));
    CMainFrame frame(app);
    TerminalSession session(app, frame);
    frame.show();  // the command line's connection is made at the first paint
    QVERIFY(QTest::qWaitFor([&] { return PaneText(frame, 1).contains("Login Administrator"); }, 15000));

    frame.Dispatch(cmd::kSetComPort);
    frame.DrainRequests();
    auto* window = frame.findChild<CDialogSetComPort*>();
    QVERIFY(window != nullptr);
    QStringList offered;
    for (int i = 0; i < window->portCombo()->count(); ++i) offered << window->portCombo()->itemText(i);
    QStringList interfacePorts;
    for (int n = 1; n <= 14; ++n) interfacePorts << QStringLiteral("COM%1").arg(n);
    QCOMPARE(offered, interfacePorts);
    window->portCombo()->setCurrentIndex(window->portCombo()->findText("COM12"));
    window->baudCombo()->setCurrentText("19200");
    window->parityCombo()->setCurrentText("Even");
    std::string command = window->Command();
    QCOMPARE(command, std::string("w12*19200,E,8,1cp\r"));
    command.pop_back();  // the carriage return
    window->setButton()->click();
    QVERIFY2(QTest::qWaitFor([&] { return PaneText(frame, 0).contains(QString::fromStdString(command)); }, 5000),
             qPrintable(PaneText(frame, 0)));
    // The interface took it: its answer names port 12 with the new parameters.
    QVERIFY2(QTest::qWaitFor([&] { return PaneText(frame, 1).contains("Cpn12 Ccp19200,E,8,1"); }, 10000),
             qPrintable(PaneText(frame, 1)));
    window->close();
  }
};

QTEST_MAIN(TerminalSessionTest)
#include "terminal_session_test.moc"
