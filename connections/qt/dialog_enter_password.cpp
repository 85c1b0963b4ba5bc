/*
 * Builds a masked password window with an optional note line above the field. Ask runs it modally
 * and returns the typed text, or nullopt on cancel. OK first runs CheckDevicePassword. A password
 * that is too long shows the refusal through the UserPrompt and keeps the window open.
 */
#include "connections/qt/dialog_enter_password.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "connections/password.h"

namespace lintrova {

CDialogEnterPassword::CDialogEnterPassword(UserPrompt& prompt, QWidget* parent)
    : QDialog(parent), prompt_(prompt), note_(new QLabel(this)), password_(new QLineEdit(this)) {
  setWindowTitle(tr("Enter Password"));
  password_->setEchoMode(QLineEdit::Password);
  auto* form = new QFormLayout;
  form->addRow(tr("Password:"), password_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  note_->setWordWrap(true);
  note_->hide();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(note_);
  layout->addLayout(form);
  layout->addWidget(buttons);
  setMinimumWidth(320);
  password_->setFocus();
}

std::string CDialogEnterPassword::Password() const { return password_->text().toStdString(); }

void CDialogEnterPassword::SetNote(std::string_view note) {
  note_->setText(QString::fromUtf8(note.data(), static_cast<int>(note.size())));
  // An empty note hides the label, so the first question shows no blank line.
  note_->setVisible(!note.empty());
}

QString CDialogEnterPassword::Note() const { return note_->text(); }

void CDialogEnterPassword::accept() {
  // Password() is not trimmed, so spaces count toward the length limit.
  if (const auto refusal = CheckDevicePassword(Password())) {
    prompt_.Show(MakePrompt(*refusal, std::string(refusal->text), PromptIcon::Warning));
    password_->selectAll();
    password_->setFocus();
    return;
  }
  QDialog::accept();
}

std::optional<std::string> CDialogEnterPassword::Ask(UserPrompt& prompt, QWidget* parent, std::string_view note) {
  CDialogEnterPassword dialog(prompt, parent);
  dialog.SetNote(note);
  // Only an accepted exec, which passed the length check, returns the text; Cancel or closing
  // gives nullopt.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Password();
}

}  // namespace lintrova
