// The button row of the dialogs that have a defaults button: OK and Cancel
// wired to the dialog's accept() and reject() (so a dialog's own checks in
// accept() run), and the defaults button in the reset place, calling
// `onDefaults`.
#pragma once

#include <QDialogButtonBox>
#include <QPushButton>
#include <functional>

namespace lintrova {

QDialogButtonBox* MakeOkCancelDefaultButtons(QDialog* dialog, QPushButton* defaults, std::function<void()> onDefaults);

}  // namespace lintrova
