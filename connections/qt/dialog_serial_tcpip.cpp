/*
 * Binds the TCP/IP page's fields to the page rules. Load remembers the store and shows the fields
 * LoadTcpipPage gives. ReadFields lays the widgets over the last fields shown. Store runs
 * StoreTcpipPage, shows back the normalised address, history and password, and on success records
 * whether the password was accepted, for the setup dialog to read. Clicking Rarura Mode lets
 * SetTcpipRarura rework both port fields against the store. The device-manager button, enabled
 * only when a chooser is set, fills address, port and password from the chooser's parsed result.
 */
#include "connections/qt/dialog_serial_tcpip.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>

#include "connections/chosen_device.h"
#include "ui/qt/combo_box_cus.h"

namespace lintrova {

CDialogSerialTcpip::CDialogSerialTcpip(UserPrompt& prompt, QWidget* parent)
    : QWidget(parent),
      prompt_(prompt),
      address_(new CComboBoxCus(this)),
      port_(new QLineEdit(this)),
      password_(new QLineEdit(this)),
      launch_(new QPushButton(tr("&Launch Ovalis Device Manager..."), this)),
      rarura_(new QCheckBox(tr("&Rarura Mode"), this)),
      raruraPort_(new QLineEdit(this)) {
  password_->setEchoMode(QLineEdit::Password);
  password_->setMaxLength(static_cast<int>(kPasswordFieldLength));
  port_->setMaxLength(5);
  raruraPort_->setMaxLength(5);
  // The button starts disabled, with this reason as its tool tip, until SetDeviceManager is given
  // a chooser.
  SetDeviceManager({}, "The Ovalis Device Manager is not available");
  auto* form = new QFormLayout(this);
  // Each field has its Alt key (see the RS-232 page).
  form->addRow(tr("Hostname/IP &Address:"), address_);
  form->addRow(tr("&Telnet Port:"), port_);
  form->addRow(tr("Pass&word:"), password_);
  form->addRow(QString(), launch_);
  form->addRow(rarura_);
  form->addRow(tr("Telnet P&ort:"), raruraPort_);
  raruraPort_->setEnabled(false);
  // clicked, not toggled, so the setChecked in ShowFields does not run RaruraClicked and rewrite
  // the ports.
  connect(rarura_, &QCheckBox::clicked, this, &CDialogSerialTcpip::RaruraClicked);
  connect(launch_, &QPushButton::clicked, this, &CDialogSerialTcpip::LaunchDeviceManager);
}

void CDialogSerialTcpip::SetDeviceManager(std::function<std::string()> choose, const std::string& unavailableReason) {
  chooseDevice_ = std::move(choose);
  launch_->setEnabled(static_cast<bool>(chooseDevice_));
  launch_->setToolTip(chooseDevice_ ? QString() : QString::fromStdString(unavailableReason));
}

void CDialogSerialTcpip::LaunchDeviceManager() {
  if (!chooseDevice_) return;
  // An empty result is a cancel: the fields keep what they held. A result
  // that cannot be read is said so, never passed over in silence.
  const std::string result = chooseDevice_();
  auto chosen = ParseChosenDevice(result);
  if (!chosen) {
    if (!result.empty()) {
      PromptMessage message;
      message.text = "The Ovalis Device Manager gave no readable device list; the fields keep what they held.";
      message.icon = PromptIcon::Warning;
      prompt_.Show(message);
    }
    return;
  }
  address_->AddToList(QString::fromStdString(chosen->address));
  port_->setText(QString::fromStdString(chosen->telnetPort));
  password_->setText(QString::fromStdString(chosen->password));
}

void CDialogSerialTcpip::Load(const ProfileStore& store, const std::string& passwordInMemory) {
  store_ = &store;
  ShowFields(LoadTcpipPage(store, passwordInMemory));
}

void CDialogSerialTcpip::ShowFields(const TcpipPageFields& f) {
  // fields_ keeps the values that have no widget here, so ReadFields can start from them.
  fields_ = f;
  address_->SetList(f.history);
  address_->setEditText(QString::fromStdString(f.address));
  port_->setText(QString::fromStdString(f.port));
  raruraPort_->setText(QString::fromStdString(f.raruraPort));
  password_->setText(QString::fromStdString(f.password));
  rarura_->setChecked(f.rarura);
  raruraPort_->setEnabled(f.rarura);
}

TcpipPageFields CDialogSerialTcpip::ReadFields() const {
  TcpipPageFields f = fields_;
  f.history = address_->List();
  f.address = address_->currentText().trimmed().toStdString();
  f.port = port_->text().trimmed().toStdString();
  f.raruraPort = raruraPort_->text().trimmed().toStdString();
  f.password = password_->text().toStdString();
  f.rarura = rarura_->isChecked();
  return f;
}

void CDialogSerialTcpip::RaruraClicked(bool checked) {
  // Before the first Load there is no store to consult, so the click changes no port field.
  if (!store_) return;
  TcpipPageFields f = ReadFields();
  SetTcpipRarura(f, checked, *store_);
  port_->setText(QString::fromStdString(f.port));
  raruraPort_->setText(QString::fromStdString(f.raruraPort));
  raruraPort_->setEnabled(checked);
}

bool CDialogSerialTcpip::Store(ProfileStore& store, bool quiet) {
  TcpipPageFields f = ReadFields();
  const TcpipStoreResult result = StoreTcpipPage(f, quiet, store);
  // The history and the normal form of the address are shown again, valid or not.
  address_->SetList(f.history);
  address_->setEditText(QString::fromStdString(f.address));
  password_->setText(QString::fromStdString(f.password));
  // fields_ takes the checked values even when the check fails, so a later read keeps them.
  fields_ = f;
  if (result.check.valid) {
    // These change only on a valid store; a failed store keeps the values of the last valid one.
    passwordAccepted_ = result.passwordAccepted;
    acceptedPassword_ = f.password;
    return true;
  }
  if (result.check.message) prompt_.Show(*result.check.message);
  // Focus goes to the field the check names; None leaves the focus where it was.
  switch (result.check.focus) {
    case TcpipField::Address: address_->setFocus(); break;
    case TcpipField::Port: port_->setFocus(); break;
    case TcpipField::RaruraPort: raruraPort_->setFocus(); break;
    case TcpipField::Password: password_->setFocus(); break;
    case TcpipField::None: break;
  }
  return false;
}

}  // namespace lintrova
