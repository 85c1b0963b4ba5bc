// Scripts in the window against ovalis-sim on loopback: Send Script File
// through its open dialog, then Pause (by the script), Single step, Play and
// Stop from the menu actions, with their enabling and ticks; typed
// characters refused while the run holds.
#include <QApplication>
#include <QTextCursor>
#include <algorithm>
#include <numeric>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include "app/lintrova_app.h"
#include "app/qt/main_frame.h"
#include "app/qt/terminal_session.h"
#include "app/window_commands.h"
#include "tests/sim/sim_process.h"
#include "tests/support/script_bench.h"
#include "tests/qt/window_fixture.h"
#include "tests/support/temp_dir.h"
#include "traffic/qt/pane_views.h"

using namespace lintrova;

namespace {

// Chooses `path` in the next "Send Script File" dialog.
class FileDialogAnswerer : public QObject {
 public:
  std::string path;
  int seen = 0;
  FileDialogAnswerer() {
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, [this] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      if (dialog != handled_) {
        handled_ = dialog;
        ++seen;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Send Script File"));
      }
      // Typed into the name field as a user does: selectFile() alone loses to
      // the "*.txt" the dialog starts with while its list is still filling.
      dialog->selectFile(QString::fromStdString(path));
      if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(QString::fromStdString(path));
      static_cast<QDialog*>(dialog)->accept();  // accept() is protected in QFileDialog
    });
    timer_.start();
  }

 private:
  QTimer timer_;
  QPointer<QWidget> handled_;
};

}  // namespace

class ScriptWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void playPauseStepStop() {
    testing::TempDir dir;
    const auto arrivals = dir / "arrivals";
    testing::SimProcess sim({"--telnet-port", "0", "--no-rarura", "--quiet", "--record-commands", arrivals.string()});
    QVERIFY(sim.Ready());
    testing::SessionWindow w;
    QVERIFY(w.Open("/IP=127.0.0.1," + std::to_string(sim.Port("telnet"))));

    const auto arrived = [&] { return testing::Commands(testing::ReadArrivals(arrivals)); };
    const auto enabled = [&](int id) {
      w.frame->UpdateCommandUi();
      return w.frame->action(id)->isEnabled();
    };
    const auto ticked = [&](int id) {
      w.frame->UpdateCommandUi();
      return w.frame->action(id)->isChecked();
    };

    // Idle.
    QVERIFY(enabled(cmd::kPlay) && enabled(cmd::kSendScriptFile));
    QVERIFY(!enabled(cmd::kPause) && !enabled(cmd::kSingleStep) && !enabled(cmd::kStopScript));
    QVERIFY(ticked(cmd::kStopScript) && !ticked(cmd::kPlay));

    const auto script = dir / "pause.txt";
    testing::WriteFile(script, "BEGIN\nQIRC=POWR1\\r\nPAUSE\nCOMMENT=held\nQIRC=POWR?\\r\nQIRC=POWR0\\r\nEND\n");
    FileDialogAnswerer files;
    files.path = script.string();
    w.frame->action(cmd::kSendScriptFile)->trigger();
    QVERIFY(QTest::qWaitFor([&] { return arrived() == "POWR1" && w.session->script().Paused(); }, 10000));
    QCOMPARE(files.seen, 1);

    // Held by PAUSE.
    QVERIFY(ticked(cmd::kPause) && !ticked(cmd::kPlay) && !ticked(cmd::kStopScript));
    QVERIFY(enabled(cmd::kSingleStep) && enabled(cmd::kStopScript) && !enabled(cmd::kSendScriptFile));
    QVERIFY(!enabled(cmd::kClearAll));
    w.session->TypedChar('x');
    QVERIFY(!w.prompt.Messages().empty());
    QCOMPARE(QString::fromStdString(w.prompt.Messages().back().text),
             QStringLiteral("A script is actively running at this moment.  Please stop the script now or wait until "
                            "the script is finished and try again."));

    w.frame->action(cmd::kSingleStep)->trigger();
    QVERIFY(QTest::qWaitFor([&] { return arrived() == "POWR1 POWR?"; }, 10000));
    QTest::qWait(200);
    QCOMPARE(QString::fromStdString(arrived()), QStringLiteral("POWR1 POWR?"));
    QVERIFY(w.session->script().Paused());

    w.frame->action(cmd::kPlay)->trigger();
    QVERIFY(QTest::qWaitFor([&] { return !w.session->script().Running(); }, 10000));
    QCOMPARE(QString::fromStdString(arrived()), QStringLiteral("POWR1 POWR? POWR0"));
    QVERIFY(ticked(cmd::kStopScript) && enabled(cmd::kSendScriptFile));

    // Stop during a long WAIT: the run ends at once and the waiting command
    // is not sent.
    const auto longWait = dir / "wait.txt";
    testing::WriteFile(longWait, "BEGIN\nQIRC=MUTE1\\r\nWAIT=30000\nQIRC=MUTE0\\r\nEND\n");
    QVERIFY(w.session->script().Start(longWait.string()));
    QVERIFY(QTest::qWaitFor([&] { return arrived().ends_with("MUTE1"); }, 10000));
    QVERIFY(ticked(cmd::kPlay));
    w.frame->action(cmd::kStopScript)->trigger();
    QVERIFY(QTest::qWaitFor([&] { return !w.session->script().Running(); }, 5000));
    QTest::qWait(200);
    QVERIFY(arrived().ends_with("MUTE1"));
  }

  // A check's verdict comes after the answer it judged, in the script lines'
  // green, and is no command: the record holds it without a time stamp and
  // no latency runs from it.
  void checkVerdictsFollowTheirAnswers() {
    testing::TempDir dir;
    testing::SimProcess sim({"--telnet-port", "0", "--no-rarura", "--quiet"});
    QVERIFY(sim.Ready());
    testing::SessionWindow w;
    QVERIFY(w.Open("/IP=127.0.0.1," + std::to_string(sim.Port("telnet"))));
    const auto script = dir / "checks.txt";
    testing::WriteFile(script, "BEGIN\nQIRC=POWR1\\r\nEXPECT=Pwr1,5000\nQIRC=VOL=40\\r\nEXPECT=Vol40,5000\nEND\n");
    QVERIFY(w.session->script().Start(script.string()));
    QVERIFY(QTest::qWaitFor([&] { return !w.session->script().Running(); }, 15000));

    // The pane that holds the verdicts, and where each text stands in it.
    lintrova::CRichEditComm* pane = nullptr;
    for (int n = 0; n < 4 && pane == nullptr; ++n)
      if (w.frame->view(n) && w.frame->view(n)->edit()->toPlainText().contains(QStringLiteral("--- PASS Vol40")))
        pane = w.frame->view(n)->edit();
    QVERIFY(pane);
    QTRY_VERIFY(pane->toPlainText().contains(QStringLiteral("2 of 2 checks passed")));
    const QString text = pane->toPlainText();
    QVERIFY2(!text.contains(QStringLiteral("CMD >> \n---")), qPrintable(text));
    const QTextCursor verdict = pane->document()->find(QStringLiteral("--- PASS Vol40"));
    QVERIFY(!verdict.isNull());
    QCOMPARE(verdict.charFormat().foreground().color(), QColor(0, 204, 0));

    // In the record: each answer before the verdict on it; the verdicts are
    // command-side script lines without a time stamp.
    std::vector<std::string> order;
    for (const auto& record : w.session->doc().AllRecords()) {
      const bool answer = record->kind == Side::Response;
      for (const char* mark : answer ? std::vector<const char*>{"Pwr1", "Vol40"}
                                     : std::vector<const char*>{"--- PASS Pwr1", "--- PASS Vol40"})
        if (record->data.find(mark) != std::string::npos) order.push_back(mark);
    }
    const auto at = [&](const char* mark) { return std::find(order.begin(), order.end(), mark) - order.begin(); };
    QVERIFY2(at("Pwr1") < at("--- PASS Pwr1") && at("Vol40") < at("--- PASS Vol40"),
             qPrintable(QString::fromStdString(
                 std::accumulate(order.begin(), order.end(), std::string(),
                                 [](std::string a, const std::string& b) { return a + b + " | "; }))));
    for (const auto& record : w.session->doc().CommandRecords())
      if (record->data.find("--- PASS") != std::string::npos)
        QCOMPARE(QString::fromStdString(record->timeStamp), QString());
  }
};

QTEST_MAIN(ScriptWindowTest)
#include "script_window_test.moc"
