/*
 * Builds the USB page's form and keeps its device combo in step with a UsbDeviceSource. Load
 * subscribes to the source's device-list changes and fills the list. Each reported change calls
 * Refill, which lists the devices again and keeps the chosen device when it is still there.
 * Unload, and the destructor through it, clears the subscription, and Store passes the combo's
 * current text to StoreUsbPage.
 */
#include "connections/qt/dialog_serial_usb.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

#include "connections/usb_page.h"

namespace lintrova {

CDialogSerialUSB::CDialogSerialUSB(QWidget* parent)
    : QWidget(parent), devices_(new QComboBox(this)), note_(new QLabel(this)), lineSettings_(new QLabel(this)) {
  auto* form = new QFormLayout(this);
  form->addRow(tr("&USB Port:"), devices_);
  note_->setWordWrap(true);
  lineSettings_->setWordWrap(true);
  form->addRow(note_);
  form->addRow(lineSettings_);
  devices_->setMinimumContentsLength(24);
  note_->setText(tr("No USB device manager is installed."));
}

// Clearing the watch here leaves the source with no callback into a destroyed page.
CDialogSerialUSB::~CDialogSerialUSB() { Unload(); }

void CDialogSerialUSB::Load(UsbDeviceSource* source) {
  // Drops any earlier source's watch first, so only the newest source calls back into this page.
  Unload();
  source_ = source;
  if (!source_) {
    devices_->clear();
    devices_->setEnabled(false);
    note_->setText(tr("No USB device manager is installed."));
    lineSettings_->clear();
    return;
  }
  // A plug or unplug runs Refill(true), so the selected device stays selected while it is still
  // listed.
  source_->WatchDeviceList([this] { Refill(true); });
  lineSettings_->setText(QString::fromStdString(UsbLineSettingsNote(source_->LineSettingsText())));
  Refill(false);
}

void CDialogSerialUSB::Unload() {
  if (source_) source_->WatchDeviceList({});
  source_ = nullptr;
}

void CDialogSerialUSB::Refill(bool keepChoice) {
  // Read before clear(), which empties the current text; the device number from the old line lets
  // UsbLineToSelect find the same device in the new list.
  const int chosen = UsbDeviceNumberFromLine(devices_->currentText().toStdString());
  std::string reason;
  const std::vector<usb::Device> found = source_->ListDevices(&reason);
  devices_->clear();
  for (const std::string& line : UsbDeviceLines(found)) devices_->addItem(QString::fromStdString(line));
  // The first fill selects the first line, or nothing (-1) when no device is found.
  devices_->setCurrentIndex(keepChoice ? UsbLineToSelect(found, chosen) : (found.empty() ? -1 : 0));
  devices_->setEnabled(!found.empty());
  if (!reason.empty()) note_->setText(QString::fromStdString(reason));
  else if (found.empty()) note_->setText(tr("No USB device is attached. Devices plugged in now appear here."));
  else note_->setText(tr("Devices plugged in or out appear here at once."));
}

void CDialogSerialUSB::Store(ProfileStore& store, ConnectionParameters& connection) const {
  StoreUsbPage(store, connection, devices_->currentText().toStdString());
}

}  // namespace lintrova
