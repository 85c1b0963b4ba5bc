// The control's three dialogs on the offscreen platform, driven as a user
// drives them, against ovalis-sim answering discovery on loopback: sorting,
// info tips, counts, the kept column layout, the chosen rows as the result,
// the detect dialog's checks, and Cancel during a run.
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>

#include "discovery/list_sort.h"
#include "discovery/qt/dialog_detect_ovalis_interfaces.h"
#include "discovery/qt/dialog_select_interfaces.h"
#include "discovery/qt/ip_address_edit.h"
#include "discovery/qt/window_dialogs.h"
#include "modal_script.h"
#include "tests/support/free_udp_port.h"

namespace lintrova::discovery {

namespace {

// A control with its dialogs, asking loopback only, and the simulated
// interfaces it finds there.
struct Fixture {
  COvalisManagerImpl manager;
  // In-memory store of saved column layouts, keyed by list name, that the dialogs read and write
  // through the two callbacks given in the constructor.
  std::map<std::string, std::string> layouts;
  QProcess sim;
  std::vector<std::string> failures;

  // Both UDP ports are picked free here and handed to the simulator in StartSim, so the manager
  // and ovalis-sim agree on them without fixed numbers.
  Fixture() {
    DiscoveryOptions options;
    options.broadcastAddresses = std::vector<std::string>{"127.255.255.255"};
    options.answerPort = lintrova::testing::FreeUdpPort();
    options.devicePort = lintrova::testing::FreeUdpPort();
    options.quietWait = std::chrono::milliseconds(50);
    manager.SetOptions(options);
    // The load callback answers nullopt for a list that has never been saved, so a dialog opens
    // with its default columns; the save callback overwrites any earlier value.
    AttachWindowDialogs(manager,
                        {[this](const std::string& name) -> std::optional<std::string> {
                           auto found = layouts.find(name);
                           if (found == layouts.end()) return std::nullopt;
                           return found->second;
                         },
                         [this](const std::string& name, const std::string& value) { layouts[name] = value; }});
  }
  // Only a simulator that was started is stopped, waiting up to ten seconds for it to exit.
  ~Fixture() {
    if (sim.state() != QProcess::NotRunning) {
      sim.terminate();
      sim.waitForFinished(10000);
    }
  }
  // The simulator's discovery port is the manager's device port and its answer port is the
  // manager's answer port. Output is read until "ready" appears; a 30 s wait with no output ends
  // the loop and makes this return false.
  bool StartSim(int interfaces) {
    sim.start(OVALIS_SIM, {"--telnet-port", "0", "--no-rarura", "--discovery", QString::number(interfaces),
                           "--discovery-port", QString::number(manager.Options().devicePort), "--discovery-answer-port",
                           QString::number(manager.Options().answerPort)});
    QByteArray out;
    while (!out.contains("ready") && sim.waitForReadyRead(30000)) out += sim.readAllStandardOutput();
    return out.contains("ready");
  }
  // Puts a row straight into the manager's list, so the dialogs have rows without a discovery run;
  // IncludeAll makes every row count for the dialogs.
  void AddDevice(const char* ip, const char* mac, const char* model, const char* location) {
    manager.List().AddDevice(ip, mac, "23", "", "60-1", model, "host", location, "");
    manager.List().IncludeAll();
  }
  std::string Call(int id) { return manager.Invoke(id, {}).value.value_or("<none>"); }
};

// Text of the first column, the IP address, of a top-level row.
QString Row(CSortListCtrl* list, int row) { return list->topLevelItem(row)->text(0); }

}  // namespace

class DiscoveryDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void selectOneSortsNumericallyAndKeepsTheLayout() {
    Fixture f;
    QVERIFY(f.StartSim(10));
    ModalScript user;
    bool sawSelect = false;
    user.Then([&](QWidget* modal) {
      auto* dialog = qobject_cast<QDialog*>(modal);
      auto* select = dynamic_cast<CDialogSelectInterface*>(dialog);
      if (!select) return false;  // the progress dialog of the run comes first
      sawSelect = true;
      CSortListCtrl* list = select->List();
      // QCOMPARE returns from the function it sits in. Inside this lambda a failure only ends the
      // checks, and the step still accepts the dialog, so the blocking Call below cannot hang on
      // an open modal.
      [&] {
        QCOMPARE(select->windowTitle(), QString("Select Ovalis Interface"));
        QCOMPARE(select->CountLabel()->text(), QString("Count 10"));
        QCOMPARE(Row(list, 0), QString("127.0.0.2"));
        QCOMPARE(Row(list, 9), QString("127.0.0.11"));  // numbers, not text
        QVERIFY(list->topLevelItem(0)->toolTip(2).contains("\nMAC Address: 02-4F-56-00-00-02\n"));
        // The click lands 10 px into column 0's header section, the column already sorted.
        QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {},
                          QPoint(list->header()->sectionViewportPosition(0) + 10, 5));
        QCOMPARE(Row(list, 0), QString("127.0.0.11"));  // a second click reverses
      }();
      list->setColumnWidth(1, 222);
      list->header()->moveSection(3, 0);
      list->topLevelItem(0)->setSelected(true);
      select->accept();
      return true;
    });
    // Call blocks in the modal dialogs; the ModalScript timer, running inside their event loops,
    // drives them.
    std::string chosen = f.Call(kSelectOvalisInterface);
    QVERIFY(sawSelect);
    QVERIFY(chosen.find("ip_address=\"127.0.0.11\"") != std::string::npos);
    QCOMPARE(chosen.find("127.0.0.2\""), std::string::npos);
    // The layout is stored under the list id written as a decimal string.
    auto layout = DecodeColumnLayout(f.layouts[std::to_string(kSelectInterfaceListId)], 4);
    QVERIFY(layout);
    QCOMPARE(layout->widths[1], 222);
    // moveSection(3, 0) shows up as logical column 3 now at visual position 0.
    QCOMPARE(layout->order[3], 0);

    // The next call offers the last result without a new run, in the
    // remembered order and layout; Cancel answers empty.
    const int sweeps = f.manager.LastRun().sweeps;
    user.Then([&](QWidget* modal) {
      auto* select = dynamic_cast<CDialogSelectInterface*>(modal);
      if (!select) return false;
      [&] {
        QCOMPARE(select->List()->Count(), 1);
        QCOMPARE(select->List()->columnWidth(1), 222);
        QCOMPARE(select->List()->header()->visualIndex(3), 0);
        // The reversed sort from the first call is kept along with the widths and order.
        QVERIFY(!select->List()->Ascending());
      }();
      select->reject();
      return true;
    });
    QCOMPARE(f.Call(kSelectOvalisInterface), std::string());
    // An unchanged sweep count shows that the second call started no discovery.
    QCOMPARE(f.manager.LastRun().sweeps, sweeps);
  }

  void selectSeveralMovesRowsBetweenTheLists() {
    Fixture f;
    f.AddDevice("10.0.0.2", "02-4F-56-00-00-02", "OV-2000", "Hall");
    f.AddDevice("10.0.0.3", "02-4F-56-00-00-03", "OV-2000", "Stage");
    f.AddDevice("10.0.0.10", "02-4F-56-00-00-0A", "OV-200", "");
    ModalScript user;
    user.Then([&](QWidget* modal) {
      auto* dialog = dynamic_cast<CDialogSelectInterfaces*>(modal);
      if (!dialog) return false;
      // Both count labels, joined as "left/right", so one comparison checks both lists.
      auto counts = [dialog] {
        return dialog->LeftList()->CountLabel()->text() + "/" + dialog->RightList()->CountLabel()->text();
      };
      [&] {
        QCOMPARE(counts(), QString("Count 3/Count 0"));
        dialog->Left()->topLevelItem(2)->setSelected(true);  // 10.0.0.10 sorts last
        dialog->addButton()->click();
        QCOMPARE(counts(), QString("Count 2/Count 1"));
        dialog->addAllButton()->click();
        QCOMPARE(counts(), QString("Count 0/Count 3"));
        dialog->Right()->topLevelItem(0)->setSelected(true);
        dialog->removeButton()->click();
        QCOMPARE(counts(), QString("Count 1/Count 2"));
        QCOMPARE(Row(dialog->Left(), 0), QString("10.0.0.2"));
      }();
      dialog->accept();
      return true;
    });
    std::string chosen = f.Call(kSelectOvalisInterfaces);
    QVERIFY(chosen.find("10.0.0.3\"") != std::string::npos);
    QVERIFY(chosen.find("10.0.0.10\"") != std::string::npos);
    QCOMPARE(chosen.find("10.0.0.2\""), std::string::npos);
    QVERIFY2(!f.manager.LastRun().ran, "a list that is not empty is offered without a run");
  }

  void detectChecksItsAddressesAndQueriesWithTheFilters() {
    Fixture f;
    f.AddDevice("10.0.0.2", "02-4F-56-00-00-02", "OV-2000", "Hall");
    f.AddDevice("10.0.0.3", "02-4F-56-00-00-03", "OV-200", "Stage");
    // Preset as the model chosen last time, so the dialog opens with it ticked.
    f.manager.Dialogs().models = "OV-2000";  // the last choice comes ticked
    ModalScript user;
    CDialogDetectOvalisInterfaces* detect = nullptr;
    user.Then([&](QWidget* modal) {
      detect = dynamic_cast<CDialogDetectOvalisInterfaces*>(modal);
      if (!detect) return false;
      [&] {
        QVERIFY2(!f.manager.LastRun().ran, "no request before the dialog opens");
        QCOMPARE(detect->modelList()->count(), 2);
        QCOMPARE(detect->modelList()->item(0)->checkState(), Qt::Checked);
        QCOMPARE(detect->modelList()->item(1)->checkState(), Qt::Unchecked);  // "OV-200" is only part of it
        QCOMPARE(detect->locationList()->count(), 2);
        // The subnet fields stay disabled until the check box is ticked.
        QVERIFY(!detect->subnetEdit()->isEnabled());
        detect->subnetCheck()->click();
        QVERIFY(detect->subnetEdit()->isEnabled());
        // Only two of the four fields are filled, so OK must be refused.
        detect->subnetEdit()->Field(0)->setText("127");
        detect->subnetEdit()->Field(1)->setText("0");
      }();
      // Queued, so this step returns and is removed before accept's message box opens; a direct
      // call would run the box's modal loop inside this step.
      QMetaObject::invokeMethod(detect, "accept", Qt::QueuedConnection);
      return true;
    });
    user.Then([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      if (!box) return false;
      [&] { QCOMPARE(box->text(), QString("Please fill in all of the fields of the Subnet IP Address")); }();
      box->accept();
      return true;
    });
    user.Then([&](QWidget* modal) {
      // The refused OK leaves the detect dialog open, so the script finds it again.
      if (modal != detect) return false;  // still open after the refusal
      detect->subnetEdit()->Field(2)->setText("0");
      detect->subnetEdit()->Field(3)->setText("9");
      // With all four fields filled, accept goes through without a message box.
      detect->accept();
      return true;
    });
    std::string result = f.Call(kDetectOvalisInterfaces);
    // All three steps were used, so the refusal did happen.
    QVERIFY(user.Done());
    QVERIFY(result.find("10.0.0.2\"") != std::string::npos);
    // Only the OV-2000 row passes the model filter.
    QCOMPARE(result.find("10.0.0.3\""), std::string::npos);
    QVERIFY2(f.manager.LastRun().ran, "the filtered query runs a discovery after OK");
    // The four subnet fields become the single extra subnet 127.0.0.9.
    QCOMPARE(f.manager.Options().extraSubnets, std::vector<std::string>{"127.0.0.9"});
    QVERIFY(f.manager.Dialogs().subnetOn);
  }

  void cancelDuringTheRunEndsItAndOffersWhatWasFound() {
    Fixture f;
    QVERIFY(f.StartSim(2));
    // Forty destinations would take twenty seconds of pauses.
    f.manager.Options().extraSubnets.assign(40, "127.255.255.255");
    ModalScript user;
    // The step waits, returning false, until the progress dialog has a button reading "Cancel".
    user.Then([](QWidget* modal) {
      auto* progress = qobject_cast<QProgressDialog*>(modal);
      if (!progress) return false;
      auto* cancel = progress->findChild<QPushButton*>();
      if (!cancel || cancel->text() != "Cancel") return false;
      cancel->click();
      return true;
    });
    bool offered = false;
    user.Then([&](QWidget* modal) {
      auto* select = dynamic_cast<CDialogSelectInterface*>(modal);
      if (!select) return false;
      offered = true;
      select->reject();
      return true;
    });
    // Rejecting the selection offered after the cancel answers an empty string.
    QCOMPARE(f.Call(kSelectOvalisInterface), std::string());
    QVERIFY(offered);
    QVERIFY(f.manager.LastRun().cancelled);
    // Cancel stops the run after its first sweep instead of pausing through all forty
    // destinations.
    QCOMPARE(f.manager.LastRun().sweeps, 1);
  }
};

}  // namespace lintrova::discovery

QTEST_MAIN(lintrova::discovery::DiscoveryDialogsTest)
#include "discovery_dialogs_test.moc"
