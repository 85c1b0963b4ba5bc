// The modeless "Set Com Port Parameters" window: it sends an Ovalis
// interface the command that configures the interface's own serial port,
// through the program's one write path, and stays open until "Close".
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "connections/serial_port_list.h"
#include "platform/profile_store.h"

class QComboBox;
class QPushButton;

namespace lintrova {

// Sends bytes on the current connection; false when nothing was sent.
using WriteBytesFn = std::function<bool(const std::string& bytes)>;

class CDialogSetComPort : public QDialog {
  Q_OBJECT

 public:
  CDialogSetComPort(const ProfileStore& store, std::vector<SerialPortEntry> ports, WriteBytesFn write,
                    QWidget* parent = nullptr);

  // The command for the current choice.
  std::string Command() const;

  QComboBox* portCombo() const { return port_; }
  QComboBox* baudCombo() const { return baud_; }
  QComboBox* parityCombo() const { return parity_; }
  QComboBox* dataBitsCombo() const { return dataBits_; }
  QComboBox* stopBitsCombo() const { return stopBits_; }
  QPushButton* setButton() const { return set_; }

 private:
  WriteBytesFn write_;
  QComboBox* port_;
  QComboBox* baud_;
  QComboBox* parity_;
  QComboBox* dataBits_;
  QComboBox* stopBits_;
  QPushButton* set_;
};

}  // namespace lintrova
