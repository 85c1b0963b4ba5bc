// The RS-232 page of the Communication Setup dialog: binds its combo boxes to
// the page's rules (connections/rs232_page.h). The port field is a
// recent-list combo box: besides the port list's names it offers the device
// paths typed there before (kept in the profile section "Recent Com Ports",
// keys "Port1".., of ours), newest first.
#pragma once

#include <QWidget>

#include "connections/rs232_page.h"
#include "connections/serial_port_list.h"
#include "platform/user_prompt.h"
#include "ui/qt/combo_box_cus.h"

class QCheckBox;
class QComboBox;

namespace lintrova {

class CDialogSerialRS232 : public QWidget {
  Q_OBJECT

 public:
  CDialogSerialRS232(UserPrompt& prompt, QWidget* parent = nullptr);

  // The ports are shown with their product names; a port field takes any
  // typed name or path as well.
  void Load(ProfileStore& store, const std::vector<SerialPortEntry>& ports);
  // Checks and stores; false keeps the dialog open with the focus on the field.
  bool Store(ProfileStore& store, bool quiet);

  CComboBoxCus* portCombo() const { return port_; }
  QComboBox* port2Combo() const { return port2_; }
  QComboBox* baudCombo() const { return baud_; }
  QComboBox* parityCombo() const { return parity_; }
  QComboBox* dataBitsCombo() const { return dataBits_; }
  QComboBox* stopBitsCombo() const { return stopBits_; }
  QComboBox* handshakeCombo() const { return handshake_; }
  QCheckBox* raruraCheck() const { return rarura_; }
  QCheckBox* reconnectCheck() const { return reconnect_; }

 private:
  Rs232PageFields ReadFields() const;
  QWidget* FieldWidget(Rs232Field field) const;

  UserPrompt& prompt_;
  std::vector<std::string> ports_;
  CComboBoxCus* port_;
  QComboBox* baud_;
  QComboBox* parity_;
  QComboBox* dataBits_;
  QComboBox* stopBits_;
  QComboBox* handshake_;
  QCheckBox* rarura_;
  QComboBox* port2_;
  QCheckBox* reconnect_;
};

}  // namespace lintrova
