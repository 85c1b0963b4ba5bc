// Script > Run on Several Interfaces...'s dialog against ovalis-sim playing
// several interfaces: the results table fills as sessions end (one passes,
// one is refused, one refuses the password), the report is saved from it,
// and Cancel (a real click) stops a run held by an interface that never
// answers, keeps the results and then closes the dialog. With
// LINTROVA_SCREENSHOTS naming a folder (under Xvfb) it also saves a picture
// of the finished dialog there.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "platform/user_prompt.h"
#include "scripting/fleet_hosts.h"
#include "scripting/qt/dialog_fleet_run.h"
#include "tests/sim/sim_process.h"
#include "tests/support/temp_dir.h"

using namespace lintrova;

namespace {

// The timeout follows each expected reply after a comma, e.g. 2000 gives "EXPECT=Pwr1,2000". The
// last vector has one number per script line.
FleetScript TwoChecks(int timeoutMs) {
  const std::string t = std::to_string(timeoutMs);
  return {"checks.txt",
          {"BEGIN", "QIRC=POWR1\\r", "EXPECT=Pwr1," + t, "QIRC=VOL?\\r", "EXPECT=Vol40," + t, "END"},
          {1, 2, 3, 4, 5, 6}};
}

// The simulator's hosts file is parsed with the first occurrence of `wrong` replaced by "Wrong",
// which gives that interface a bad password. An empty `wrong` maps to npos and leaves the text as
// it is.
std::vector<FleetHost> Hosts(const std::filesystem::path& file, const std::string& wrong = {}) {
  std::string text = testing::ReadFile(file);
  if (const auto at = wrong.empty() ? std::string::npos : text.find(wrong); at != std::string::npos)
    text.replace(at, wrong.size(), "Wrong");
  return ParseHostsText(text).hosts;
}

// The cell must already have an item, because item() returns null for an empty cell.
QString Cell(QTableWidget* table, int row, int column) { return table->item(row, column)->text(); }

}  // namespace

class FleetRunDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void tableFillsAndTheReportIsSaved() {
    testing::TempDir dir;
    // Interface 2 refuses connections and interface 3 wants the password Right3, which Hosts turns
    // into "Wrong". This gives one pass and two errors. Telnet port 0 lets the simulator choose
    // its own port.
    testing::SimProcess sim({"--interfaces", "3", "--address", "127.0.0.90", "--telnet-port", "0", "--quiet",
                             "--interface", "2:refuse", "--interface", "3:password=Right3", "--hosts-file",
                             (dir / "hosts.txt").string()});
    QVERIFY2(sim.Ready(), sim.AllOutput().c_str());
    RecordingPrompt prompt;
    CDialogFleetRun dialog(Hosts(dir / "hosts.txt", "Right3"), TwoChecks(2000), prompt, dir.path().string());
    dialog.show();
    // Nothing has run yet, so there is no report to save.
    QVERIFY(!dialog.SaveButton()->isEnabled());
    dialog.Start();
    // The condition is polled for up to 30 s while the event loop runs, since the sessions end
    // asynchronously.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.Finished(), 30000);
    QTableWidget* table = dialog.Table();
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(Cell(table, 0, 1), QStringLiteral("Passed"));
    QCOMPARE(Cell(table, 1, 1), QStringLiteral("Error"));
    QCOMPARE(Cell(table, 1, 2), QStringLiteral("connection refused"));
    QCOMPARE(Cell(table, 2, 1), QStringLiteral("Error"));
    QCOMPARE(Cell(table, 2, 2), QStringLiteral("the interface refused the password"));
    QVERIFY(Cell(table, 0, 3).endsWith(QStringLiteral(" s")));
    QVERIFY2(dialog.Summary()->text().startsWith(QStringLiteral("3 interfaces: 1 passed, 0 failed, 2 with errors")),
             qPrintable(dialog.Summary()->text()));
    QVERIFY(dialog.SaveButton()->isEnabled());
    QCOMPARE(dialog.CancelButton()->text(), QStringLiteral("Close"));
    QVERIFY(dialog.SaveReportTo((dir / "report.json").string()));
    const std::string report = testing::ReadFile(dir / "report.json");
    QVERIFY2(report.find("\"interfaces\": 3, \"passed\": 1, \"failed\": 0, \"errors\": 2") != std::string::npos,
             report.c_str());
    // A report that cannot be written says why.
    QVERIFY(!dialog.SaveReportTo((dir / "missing" / "report.xml").string()));
    QCOMPARE(prompt.Messages().size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(prompt.Messages()[0].text),
             QString::fromStdString("The report was not written: Cannot create a temporary file for " +
                                    (dir / "missing" / "report.xml").string() + ": No such file or directory"));
    if (const QString folder = qEnvironmentVariable("LINTROVA_SCREENSHOTS"); !folder.isEmpty()) {
      dialog.resize(820, 300);
      QDir().mkpath(folder);
      // The short wait lets the resize lay out and paint before the dialog is grabbed.
      QTest::qWait(200);
      QVERIFY(dialog.grab().save(QDir(folder).filePath(QStringLiteral("run-on-several-interfaces.png"))));
    }
  }

  void cancelStopsTheRunAndKeepsItsResults() {
    testing::TempDir dir;
    // Interface 2 never answers and each expectation waits 60 s, so only Cancel can end the run
    // within the test's timeouts.
    testing::SimProcess sim({"--interfaces", "2", "--address", "127.0.0.95", "--telnet-port", "0", "--quiet",
                             "--interface", "2:stall", "--hosts-file", (dir / "hosts.txt").string()});
    QVERIFY2(sim.Ready(), sim.AllOutput().c_str());
    RecordingPrompt prompt;
    CDialogFleetRun dialog(Hosts(dir / "hosts.txt"), TwoChecks(60000), prompt, dir.path().string());
    dialog.show();
    dialog.Start();
    // The test waits until the first interface has passed, so that the run is held only by the
    // stalled one when Cancel is pressed.
    QTRY_COMPARE_WITH_TIMEOUT(Cell(dialog.Table(), 0, 1), QStringLiteral("Passed"), 20000);
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.Finished(), 10000);
    // The first click stops the run, marks the stalled row Stopped and leaves the dialog open.
    QVERIFY(dialog.isVisible());  // the results stay to be read
    QCOMPARE(Cell(dialog.Table(), 1, 1), QStringLiteral("Stopped"));
    QCOMPARE(dialog.Result().results[1].outcome, FleetOutcome::Stopped);
    // After the run has ended, the same button closes the dialog.
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
  }
};

// QTEST_MAIN creates the application and runs both private slots. The .moc include serves the
// Q_OBJECT class declared in this file.
QTEST_MAIN(FleetRunDialogTest)
#include "fleet_run_dialog_test.moc"
