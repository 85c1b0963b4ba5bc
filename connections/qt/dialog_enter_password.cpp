#include "connections/qt/dialog_enter_password.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "connections/password.h"

namespace lintrova {

CDialogEnterPassword::CDialogEnterPassword(UserPrompt& prompt, QWidget* parent)
    : QDialog(parent), prompt_(prompt), password_(new QLineEdit(this)) {
  setWindowTitle(tr("Enter Password"));
  password_->setEchoMode(QLineEdit::Password);
  auto* form = new QFormLayout;
  form->addRow(tr("Password:"), password_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  setMinimumWidth(320);
  password_->setFocus();
}

std::string CDialogEnterPassword::Password() const { return password_->text().toStdString(); }

void CDialogEnterPassword::accept() {
  if (const auto refusal = CheckDevicePassword(Password())) {
    prompt_.Show(MakePrompt(*refusal, std::string(refusal->text), PromptIcon::Warning));
    password_->selectAll();
    password_->setFocus();
    return;
  }
  QDialog::accept();
}

std::optional<std::string> CDialogEnterPassword::Ask(UserPrompt& prompt, QWidget* parent) {
  CDialogEnterPassword dialog(prompt, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Password();
}

}  // namespace lintrova
