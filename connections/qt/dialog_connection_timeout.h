// The modeless "TCP/IP Connection Timeout" window: the time after which an
// Ovalis interface closes an idle telnet session. OK stores the value and
// sends the command at once through the program's command send.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "platform/profile_store.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace lintrova {

// Sends a command string; the caller marks the time-out command as sent.
using SendCommandFn = std::function<void(const std::string& command)>;

class CDialogConnectionTimeout : public QDialog {
  Q_OBJECT

 public:
  CDialogConnectionTimeout(ProfileStore& store, SendCommandFn send, QWidget* parent = nullptr);

  void accept() override;

  QLineEdit* secondsEdit() const { return seconds_; }
  QCheckBox* atStartupCheck() const { return atStartup_; }
  QPushButton* defaultButton() const { return default_; }

 private:
  ProfileStore& store_;
  SendCommandFn send_;
  QLineEdit* seconds_;
  QCheckBox* atStartup_;
  QPushButton* default_;
};

}  // namespace lintrova
