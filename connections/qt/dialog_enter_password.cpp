#include "connections/qt/dialog_enter_password.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace lintrova {

CDialogEnterPassword::CDialogEnterPassword(QWidget* parent) : QDialog(parent), password_(new QLineEdit(this)) {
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

std::optional<std::string> CDialogEnterPassword::Ask(QWidget* parent) {
  CDialogEnterPassword dialog(parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Password();
}

}  // namespace lintrova
