/*
 * Builds the setup dialog's tabs and keeps one page loaded at a time. ShowPage quietly stores the
 * page being left, unloading the USB page, and loads the page shown. accept stores the visible
 * page and, on success, calls FinishConnectionSetup with the startup box before closing. Enter in
 * a child of the RS-232 or TCP/IP page goes through eventFilter, which sets quiet_ for that one
 * accept. The TCP/IP page's accepted password is copied into the connection held in app_, where
 * StorePage puts it.
 */
#include "connections/qt/dialog_connection_setup.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "settings/settings_table.h"
#include "connections/qt/dialog_serial_rs232.h"
#include "connections/qt/dialog_serial_tcpip.h"
#include "connections/qt/dialog_serial_usb.h"
#include "ui/qt/help.h"

namespace lintrova {

CDialogConnectionSetup::CDialogConnectionSetup(ConnectionSetupContext context, PortProbe probe, QWidget* parent)
    : QDialog(parent),
      app_(std::move(context)),
      probe_(std::move(probe)),
      tabs_(new QTabWidget(this)),
      rs232_(new CDialogSerialRS232(app_.prompt, this)),
      tcpip_(new CDialogSerialTcpip(app_.prompt, this)),
      usb_(new CDialogSerialUSB(this)),
      connectOnStartup_(new QCheckBox(tr("Co&nnect on Startup"), this)) {
  setWindowTitle(tr("Communication Setup"));
  setMinimumWidth(440);
  tabs_->addTab(rs232_, tr("RS-232"));
  tabs_->addTab(tcpip_, tr("TCP/IP"));
  tcpip_->SetDeviceManager(app_.chooseOvalisDevice, app_.deviceManagerUnavailable);
  tabs_->addTab(usb_, tr("USB"));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDialogConnectionSetup::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CDialogConnectionSetup::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(connectOnStartup_);
  layout->addWidget(buttons);

  connectOnStartup_->setChecked(GetSetting(app_.profile, settings::ConnectStartup) != 0);
  // Only the children that the RS-232 and TCP/IP pages hold at construction get the filter; keys
  // on the USB page are not caught.
  for (QWidget* page : {static_cast<QWidget*>(rs232_), static_cast<QWidget*>(tcpip_)})
    for (QWidget* child : page->findChildren<QWidget*>()) child->installEventFilter(this);

  const auto stored = CommTypeFromInt(GetSetting(app_.profile, settings::CommType));
  // This runs before currentChanged is connected, and shownPage_ is still -1, so the stored page
  // is shown and loaded without storing any page first.
  ShowPage(static_cast<int>(PageForCommType(stored)));
  connect(tabs_, &QTabWidget::currentChanged, this, &CDialogConnectionSetup::ShowPage);
}

SetupPage CDialogConnectionSetup::CurrentPage() const { return static_cast<SetupPage>(tabs_->currentIndex()); }

void CDialogConnectionSetup::LoadPage(int index) {
  if (index == static_cast<int>(SetupPage::Rs232))
    rs232_->Load(app_.profile, probe_ ? probe_() : std::vector<SerialPortEntry>{});
  if (index == static_cast<int>(SetupPage::TcpIp)) tcpip_->Load(app_.profile, app_.connection.password);
  if (index == static_cast<int>(SetupPage::Usb)) usb_->Load(app_.usbDevices);
}

bool CDialogConnectionSetup::StorePage(int index, bool quiet) {
  if (index == static_cast<int>(SetupPage::Rs232)) return rs232_->Store(app_.profile, quiet);
  if (index == static_cast<int>(SetupPage::TcpIp)) {
    if (!tcpip_->Store(app_.profile, quiet)) return false;
    if (tcpip_->PasswordAccepted()) {
      // The page accepted what the user typed: the first "Password:" prompt
      // is answered with it instead of asking again. An empty field leaves
      // nothing to confirm, so the device's prompt then asks.
      app_.connection.password = tcpip_->AcceptedPassword();
      app_.connection.passwordConfirmed = !app_.connection.password.empty();
    }
    return true;
  }
  // The USB page's store is never refused; it also writes into app_.connection.
  if (index == static_cast<int>(SetupPage::Usb)) usb_->Store(app_.profile, app_.connection);
  return true;
}

void CDialogConnectionSetup::ShowPage(int index) {
  // The page being left keeps what was entered, as OK would store it.
  if (shownPage_ >= 0 && shownPage_ != index) {
    // The result is ignored, so the switch goes ahead even when the page being left fails its
    // check.
    StorePage(shownPage_, true);
    if (shownPage_ == static_cast<int>(SetupPage::Usb)) usb_->Unload();
  }
  shownPage_ = index;
  if (tabs_->currentIndex() != index) {
    // Blocking signals keeps setCurrentIndex from calling ShowPage again through currentChanged.
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(index);
  }
  LoadPage(index);
}

void CDialogConnectionSetup::accept() {
  // quiet_ is reset here, so only the accept started by Enter is quiet; a later click on OK checks
  // with messages.
  const bool quiet = quiet_;
  quiet_ = false;
  // A failed check returns before QDialog::accept, so the dialog stays open with the page as it
  // is.
  if (!StorePage(tabs_->currentIndex(), quiet)) return;
  FinishConnectionSetup(app_.profile, connectOnStartup_->isChecked(), app_.connection);
  QDialog::accept();
}

bool CDialogConnectionSetup::eventFilter(QObject* watched, QEvent* event) {
  // Keys in a drop-down list belong to the list, not to the dialog.
  auto* widget = qobject_cast<QWidget*>(watched);
  // The window() test limits the filter to widgets shown inside this dialog, not a popup that is
  // its own window.
  if (event->type() == QEvent::KeyPress && widget && widget->window() == this) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      quiet_ = true;
      accept();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void CDialogConnectionSetup::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    OpenHelpContext(app_.helpFolder, HelpContextForPage(CurrentPage()), this);
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace lintrova
