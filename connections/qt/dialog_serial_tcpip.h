// The TCP/IP page of the Communication Setup dialog: the address history,
// ports, password and Rarura mode, bound to the page's rules
// (connections/tcpip_page.h).
#pragma once

#include <QWidget>

#include <functional>

#include "connections/tcpip_page.h"
#include "platform/user_prompt.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace lintrova {

class CComboBoxCus;

class CDialogSerialTcpip : public QWidget {
  Q_OBJECT

 public:
  CDialogSerialTcpip(UserPrompt& prompt, QWidget* parent = nullptr);

  void Load(const ProfileStore& store, const std::string& passwordInMemory);
  // Checks and stores; false keeps the dialog open with the focus on the field.
  bool Store(ProfileStore& store, bool quiet);

  // The password the page accepted (kept in memory by the caller).
  const std::string& AcceptedPassword() const { return acceptedPassword_; }
  bool PasswordAccepted() const { return passwordAccepted_; }

  CComboBoxCus* addressCombo() const { return address_; }
  QLineEdit* portEdit() const { return port_; }
  QLineEdit* raruraPortEdit() const { return raruraPort_; }
  QLineEdit* passwordEdit() const { return password_; }
  QCheckBox* raruraCheck() const { return rarura_; }
  QPushButton* launchButton() const { return launch_; }

  // "Launch Ovalis Device Manager...": `choose` shows the discovery
  // control's dialog and returns its result text (empty: cancelled). Without
  // one the button stays disabled and its tool tip gives `unavailableReason`.
  void SetDeviceManager(std::function<std::string()> choose, const std::string& unavailableReason);

 private:
  TcpipPageFields ReadFields() const;
  void ShowFields(const TcpipPageFields& fields);
  void RaruraClicked(bool checked);
  void LaunchDeviceManager();

  UserPrompt& prompt_;
  const ProfileStore* store_ = nullptr;
  TcpipPageFields fields_;
  std::string acceptedPassword_;
  bool passwordAccepted_ = false;
  CComboBoxCus* address_;
  QLineEdit* port_;
  QLineEdit* password_;
  QPushButton* launch_;
  QCheckBox* rarura_;
  QLineEdit* raruraPort_;
  std::function<std::string()> chooseDevice_;
};

}  // namespace lintrova
