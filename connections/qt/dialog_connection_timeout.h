// The modeless "TCP/IP Connection Timeout" window: the time after which an
// Ovalis interface closes an idle telnet session. OK stores the value and
// sends the command at once through the program's command send.
#pragma once

#include <QDialog>
#include <filesystem>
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
  // `helpFolder`: where F1 finds the window's help page.
  CDialogConnectionTimeout(ProfileStore& store, SendCommandFn send, std::filesystem::path helpFolder = {},
                           QWidget* parent = nullptr);
  static constexpr int kHelpContext = 67;

  void accept() override;

  QLineEdit* secondsEdit() const { return seconds_; }
  QCheckBox* atStartupCheck() const { return atStartup_; }
  QPushButton* defaultButton() const { return default_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  ProfileStore& store_;
  std::filesystem::path helpFolder_;
  SendCommandFn send_;
  QLineEdit* seconds_;
  QCheckBox* atStartup_;
  QPushButton* default_;
};

}  // namespace lintrova
