// Pictures of the discovery control's dialogs as a user meets them, taken
// of the whole X screen (under Xvfb) into the folder given as argument:
// libOvalisManager.so is loaded as the program loads it, ovalis-sim plays six
// interfaces on 127.0.0.x and the requests go to 127.255.255.255 only. The
// TCP/IP page's "Launch Ovalis Device Manager..." runs the detect dialog,
// then the single selection, and the page is shown filled in; last the
// multiple-selection dialog with two interfaces chosen.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "connections/qt/dialog_serial_tcpip.h"
#include "modal_script.h"
#include "platform/component_host.h"
#include "platform/profile_store.h"
#include "ui/qt/combo_box_cus.h"
#include "tests/support/free_udp_port.h"

namespace {

using lintrova::discovery::ModalScript;

QString folder;
int failures = 0;

void Shoot(const char* name) {
  QApplication::processEvents();
  const QString path = folder + "/" + name + ".png";
  if (!QGuiApplication::primaryScreen()->grabWindow(0).save(path)) {
    std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    ++failures;
  } else {
    std::printf("%s\n", qPrintable(path));
  }
}

bool Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  ++failures;
  return true;
}

// Waits for a dialog with this title, lets it settle, photographs it and
// hands it to `act`.
ModalScript::Step When(const char* title, const char* picture, std::function<void(QWidget*)> act) {
  auto settled = std::make_shared<int>(0);
  return [=](QWidget* modal) {
    if (modal->windowTitle() != title) return false;
    if ((*settled)++ < 5) return false;  // a few ticks to be drawn
    if (picture) Shoot(picture);
    act(modal);
    return true;
  };
}

QPushButton* Button(QWidget* dialog, const QString& text) {
  for (auto* button : dialog->findChildren<QPushButton*>()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  folder = argv[1];
  QDir().mkpath(folder);
  const auto profile = std::filesystem::temp_directory_path() / ("discovery_shots_" + std::to_string(::getpid()));
  const std::uint16_t answerPort = lintrova::testing::FreeUdpPort();
  const std::uint16_t devicePort = lintrova::testing::FreeUdpPort();
  setenv("LINTROVA_PROFILE", profile.c_str(), 1);
  setenv("LINTROVA_DISCOVERY_BROADCAST", "127.255.255.255", 1);
  setenv("LINTROVA_DISCOVERY_ANSWER_PORT", std::to_string(answerPort).c_str(), 1);
  setenv("LINTROVA_DISCOVERY_DEVICE_PORT", std::to_string(devicePort).c_str(), 1);

  QProcess sim;
  sim.start(OVALIS_SIM, {"--telnet-port", "0", "--no-rarura", "--discovery", "6", "--discovery-port",
                         QString::number(devicePort), "--discovery-answer-port", QString::number(answerPort)});
  QByteArray out;
  while (!out.contains("ready") && sim.waitForReadyRead(30000)) out += sim.readAllStandardOutput();
  if (!out.contains("ready")) return Fail("ovalis-sim did not start"), 1;

  std::string reason;
  auto control = lintrova::CreateComponentFrom(OVALIS_MANAGER_LIBRARY, "OVALISMANAGER.OvalisManagerCtrl.1", &reason);
  if (!control) return std::fprintf(stderr, "%s\n", reason.c_str()), 1;

  lintrova::RecordingPrompt prompt;
  lintrova::ProfileStore store(profile);
  lintrova::CDialogSerialTcpip page(prompt);
  page.Load(store, "");
  page.SetDeviceManager(
      [&] {
        auto detect = control->Invoke(18);
        if (!detect.Ok() || detect.value.value_or("").empty()) return std::string();
        return control->Invoke(20).value.value_or("");
      },
      "");
  page.setWindowTitle("TCP/IP");
  page.resize(460, 220);
  page.move(40, 40);
  page.show();

  ModalScript user;
  user.Then(When("Detect Ovalis Interfaces", "discovery_detect", [](QWidget* dialog) {
    // Only the OV-2000 interfaces, sorted by name, descending.
    auto* models = dialog->findChildren<QListWidget*>().value(1);
    if (!models) return void(Fail("no model list"));
    for (int row = 0; row < models->count(); ++row) {
      models->item(row)->setCheckState(models->item(row)->text() == "OV-2000" ? Qt::Checked : Qt::Unchecked);
    }
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  }));
  // The run after OK, photographed when it is still going.
  user.Then([](QWidget* modal) {
    if (modal->windowTitle() == "Ovalis Device Manager") Shoot("discovery_progress");
    return modal->windowTitle() == "Ovalis Device Manager" || modal->windowTitle() == "Select Ovalis Interface";
  });
  user.Then(When("Select Ovalis Interface", "discovery_select_one", [](QWidget* dialog) {
    auto* list = dialog->findChild<QTreeWidget*>();
    if (!list || list->topLevelItemCount() < 3) return void(Fail("the selection lists too few interfaces"));
    list->setCurrentItem(list->topLevelItem(2));
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  }));
  bool pageDone = false;
  QTimer::singleShot(0, [&] {
    // A first run fills the list; one more interface, added by hand with a
    // location and another model, gives the detect dialog names to offer.
    control->Invoke(12);
    control->Invoke(13, {"127.0.0.40", "02-4F-56-00-00-28", "23", "", "60-1234-01", "OV-1000", "Lobby", "Lobby"});
    page.launchButton()->click();
    QTimer::singleShot(300, [&] {
      Shoot("discovery_tcpip_page_filled");
      if (page.addressCombo()->currentText() != "127.0.0.4") Fail("the page holds another address");
      pageDone = true;
      user.Then(When("Select Ovalis Interface(s)", "discovery_select_several",
                     [](QWidget* dialog) { QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection); }));
      QTimer::singleShot(0, [&] {
        // Every interface is offered (GetIPList), and the chooser below
        // moves two of them to the right before the picture.
        control->Invoke(1);
        control->Invoke(19);
        app.quit();
      });
    });
  });
  // Before the multiple-selection picture, choose two rows.
  QTimer chooser;
  QObject::connect(&chooser, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->windowTitle() != "Select Ovalis Interface(s)" || modal->property("chosen").toBool()) return;
    auto lists = modal->findChildren<QTreeWidget*>();
    if (lists.size() != 2 || lists[0]->topLevelItemCount() < 2) return;
    lists[0]->topLevelItem(0)->setSelected(true);
    lists[0]->topLevelItem(1)->setSelected(true);
    if (auto* add = Button(modal, "Add ->")) add->click();
    modal->setProperty("chosen", true);
  });
  chooser.start(10);
  QTimer::singleShot(120000, [&] {
    Fail("the pictures took too long");
    app.exit(1);
  });
  app.exec();
  sim.terminate();
  sim.waitForFinished(10000);
  std::filesystem::remove(profile);
  if (!pageDone) Fail("the TCP/IP page was never filled");
  return failures == 0 ? 0 : 1;
}
