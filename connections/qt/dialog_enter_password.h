// The "Enter Password" window, shown when an Ovalis interface asks for a
// password and none is held. The field is masked; OK takes the text as typed.
// What a cancel means for the connection is decided by the caller.
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <string_view>

#include "platform/user_prompt.h"

class QLabel;
class QLineEdit;

namespace lintrova {

class CDialogEnterPassword : public QDialog {
  Q_OBJECT

 public:
  explicit CDialogEnterPassword(UserPrompt& prompt, QWidget* parent = nullptr);

  // Refuses a password the device cannot take, keeping the window open.
  void accept() override;

  std::string Password() const;
  QLineEdit* passwordEdit() const { return password_; }
  // A line above the field (the device refused the last password); hidden
  // while empty.
  void SetNote(std::string_view note);
  QString Note() const;

  // Shows the window modally; nullopt when it was cancelled.
  static std::optional<std::string> Ask(UserPrompt& prompt, QWidget* parent, std::string_view note = {});

 private:
  UserPrompt& prompt_;
  QLabel* note_;
  QLineEdit* password_;
};

}  // namespace lintrova
