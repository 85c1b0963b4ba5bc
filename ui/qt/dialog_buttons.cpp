#include "ui/qt/dialog_buttons.h"

#include <QDialog>

namespace lintrova {

QDialogButtonBox* MakeOkCancelDefaultButtons(QDialog* dialog, QPushButton* defaults, std::function<void()> onDefaults) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  buttons->addButton(defaults, QDialogButtonBox::ResetRole);
  // accept() is virtual: a dialog's own checks run before it closes.
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  QObject::connect(defaults, &QPushButton::clicked, dialog, std::move(onDefaults));
  return buttons;
}

}  // namespace lintrova
