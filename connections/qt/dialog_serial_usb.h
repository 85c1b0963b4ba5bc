// The USB page of the Communication Setup dialog: "USB Port:", the devices
// the USB device manager reports as "name number" lines, refreshed while the
// page is shown whenever a device is plugged in or out, and a note naming
// the line settings that USB serial adapters needing a speed are opened
// with. Storing the page chooses the USB kind and the selected device.
#pragma once

#include <QWidget>

#include "settings/connection_parameters.h"
#include "connections/usb_device_source.h"
#include "platform/profile_store.h"

class QComboBox;
class QLabel;

namespace lintrova {

class CDialogSerialUSB : public QWidget {
  Q_OBJECT

 public:
  explicit CDialogSerialUSB(QWidget* parent = nullptr);
  ~CDialogSerialUSB() override;

  // Watches `source`'s device list and fills the page, the first line
  // selected; a null source means the program has no USB connection.
  void Load(UsbDeviceSource* source);
  void Store(ProfileStore& store, ConnectionParameters& connection) const;
  // The page is left or closed: the watch ends.
  void Unload();

  QComboBox* devices() const { return devices_; }
  QLabel* note() const { return note_; }

 private:
  // Lists the devices again; `keepChoice` keeps the chosen device selected
  // when it is still there.
  void Refill(bool keepChoice);

  UsbDeviceSource* source_ = nullptr;
  QComboBox* devices_;
  QLabel* note_;
  QLabel* lineSettings_;
};

}  // namespace lintrova
