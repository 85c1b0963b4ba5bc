/*
 * Builds the modeless port-settings window from the stored profile and turns the current combo
 * choices into a command string, which the Set button passes to the write function it was given.
 * The line-setting combos are filled from the same entry lists the RS-232 page stores positions
 * of, so stored indices select entries by position. The port combo shows labels but keeps each
 * port's name as item data, so both the stored-port lookup and the command go by the name.
 */
#include "connections/qt/dialog_set_com_port.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/settings_table.h"
#include "connections/rs232_page.h"
#include "connections/set_com_port.h"

namespace lintrova {
namespace {

QComboBox* MakeList(const std::vector<std::string>& entries, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  for (const auto& e : entries) combo->addItem(QString::fromStdString(e));
  return combo;
}

// The ports by their labels; each item holds the port's name.
QComboBox* MakePortList(const std::vector<SerialPortEntry>& ports, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  // The label is what the user sees; the name in the item data is what is matched and sent.
  for (const auto& p : ports) combo->addItem(QString::fromStdString(PortLabel(p)), QString::fromStdString(p.name));
  return combo;
}

}  // namespace

CDialogSetComPort::CDialogSetComPort(const ProfileStore& store, std::vector<SerialPortEntry> ports, WriteBytesFn write,
                                     QWidget* parent)
    : QDialog(parent),
      write_(std::move(write)),
      port_(MakePortList(ports, this)),
      baud_(MakeList(BaudRateEntries(), this)),
      parity_(MakeList(ParityEntries(), this)),
      dataBits_(MakeList(DataBitsEntries(), this)),
      stopBits_(MakeList(StopBitsEntries(), this)),
      set_(new QPushButton(tr("&Set Parameters"), this)) {
  setWindowTitle(tr("Set Com Port Parameters"));
  setModal(false);
  // The window deletes itself when closed, so any pointer kept to it dangles after Close.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* form = new QFormLayout;
  form->addRow(tr("Com &Port:"), port_);
  form->addRow(tr("Ba&ud Rate:"), baud_);
  form->addRow(tr("Parit&y Bit:"), parity_);
  form->addRow(tr("&Data Bit:"), dataBits_);
  form->addRow(tr("Stop B&it:"), stopBits_);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(set_, QDialogButtonBox::ActionRole);
  buttons->addButton(tr("Clos&e"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  connect(set_, &QPushButton::clicked, this, [this] {
    // With no write function the button does nothing, and the window stays open whatever the write
    // returns.
    if (write_) write_(Command());
  });
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);

  namespace s = settings;
  // The stored port name is matched against item data, not labels; a name no longer among the
  // ports falls back to the first port.
  const int stored = port_->findData(QString::fromStdString(GetSetting(store, s::ComPortNum)));
  port_->setCurrentIndex(stored >= 0 ? stored : 0);
  // The other settings are stored as list positions and applied directly, so they depend on these
  // lists keeping the order the RS-232 page stores.
  baud_->setCurrentIndex(GetSetting(store, s::Baudrate));
  stopBits_->setCurrentIndex(GetSetting(store, s::Stopbits));
  parity_->setCurrentIndex(GetSetting(store, s::Parity));
  dataBits_->setCurrentIndex(GetSetting(store, s::Databits));
}

std::string CDialogSetComPort::Command() const {
  // The port goes by its name from the item data and the rest by their shown text, for example
  // "9600", "None", "8", "1".
  return BuildSetComPortCommand({port_->currentData().toString().toStdString(), baud_->currentText().toStdString(),
                                 parity_->currentText().toStdString(), dataBits_->currentText().toStdString(),
                                 stopBits_->currentText().toStdString()});
}

}  // namespace lintrova
