#include "connections/qt/dialog_serial_usb.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

namespace lintrova {

CDialogSerialUSB::CDialogSerialUSB(QWidget* parent) : QWidget(parent), devices_(new QComboBox(this)) {
  auto* form = new QFormLayout(this);
  form->addRow(tr("&USB Port:"), devices_);
  auto* note = new QLabel(tr("No USB device manager is installed."), this);
  note->setEnabled(false);
  form->addRow(note);
  devices_->setEnabled(false);
}

}  // namespace lintrova
