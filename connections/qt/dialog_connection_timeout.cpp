/*
 * Fills the timeout window from the profile and lets Default put back the default seconds and
 * startup flag. On OK, ApplyTimeoutWindow gets the trimmed text and the box; it stores them and
 * gives back the command to send. A refused value keeps the window open with the field selected.
 * send_ is called only when one was given.
 */
#include "connections/qt/dialog_connection_timeout.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "connections/timeout_window.h"
#include "ui/qt/help.h"
#include "ui/qt/dialog_buttons.h"

namespace lintrova {

CDialogConnectionTimeout::CDialogConnectionTimeout(ProfileStore& store, SendCommandFn send,
                                                   std::filesystem::path helpFolder, QWidget* parent)
    : QDialog(parent),
      store_(store),
      helpFolder_(std::move(helpFolder)),
      send_(std::move(send)),
      seconds_(new QLineEdit(this)),
      atStartup_(new QCheckBox(tr("Set connection timeout at startup"), this)),
      default_(new QPushButton(tr("Default"), this)) {
  setWindowTitle(tr("TCP/IP Connection Timeout"));
  setModal(false);
  seconds_->setMaxLength(6);
  // The validator allows at most six digits (0 to 999999) while typing; the narrower range in the
  // tool tip is not enforced by this field.
  seconds_->setValidator(new QIntValidator(0, 999999, seconds_));
  seconds_->setToolTip(tr("Seconds, from 10 to 650000"));
  auto* form = new QFormLayout;
  // The unit stands beside the field: the number is seconds, not minutes.
  auto* withUnit = new QHBoxLayout;
  withUnit->addWidget(seconds_);
  auto* unit = new QLabel(tr("seconds"), this);
  unit->setObjectName(QStringLiteral("TimeoutUnit"));
  withUnit->addWidget(unit);
  form->addRow(tr("Current Connection Port Timeout:"), withUnit);
  form->addRow(atStartup_);
  auto* buttons = MakeOkCancelDefaultButtons(this, default_, [this] {
    const auto d = DefaultTimeoutWindow();
    seconds_->setText(QString::fromStdString(d.seconds));
    atStartup_->setChecked(d.atStartup);
  });
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  const auto fields = LoadTimeoutWindow(store_);
  seconds_->setText(QString::fromStdString(fields.seconds));
  atStartup_->setChecked(fields.atStartup);
}

void CDialogConnectionTimeout::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    OpenHelpContext(helpFolder_, kHelpContext, this);
    return;
  }
  QDialog::keyPressEvent(event);
}

void CDialogConnectionTimeout::accept() {
  // Spaces around the number are trimmed before it is checked.
  const auto command = ApplyTimeoutWindow(store_, {seconds_->text().trimmed().toStdString(), atStartup_->isChecked()});
  // nullopt means the value was refused; selecting the text lets the next typing replace it.
  if (!command) {
    seconds_->selectAll();
    seconds_->setFocus();
    return;
  }
  if (send_) send_(*command);
  QDialog::accept();
}

}  // namespace lintrova
