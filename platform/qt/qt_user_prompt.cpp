/*
 * Shows prompts as modal Qt message boxes. Show checks the calling thread: on the window thread it
 * runs ShowOnWindowThread and returns the pressed button, and from any other thread it queues the
 * same call onto the application object and returns the message's default answer without waiting.
 * The helper functions translate the program's icons, button sets and answers to and from the Qt
 * enums, each with a fallback for values outside them.
 */
#include "platform/qt/qt_user_prompt.h"

#include <QApplication>
#include <QFontMetrics>

#include <algorithm>
#include <QCheckBox>
#include <QMessageBox>
#include <QThread>

namespace lintrova {
namespace {

QMessageBox::Icon ToIcon(PromptIcon icon) {
  switch (icon) {
    case PromptIcon::Information: return QMessageBox::Information;
    case PromptIcon::Warning: return QMessageBox::Warning;
    case PromptIcon::Error: return QMessageBox::Critical;
    case PromptIcon::Question: return QMessageBox::Question;
    case PromptIcon::None: break;
  }
  // PromptIcon::None and any value outside the enum show no icon.
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToButtons(PromptButtons buttons) {
  switch (buttons) {
    case PromptButtons::Ok: return QMessageBox::Ok;
    case PromptButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PromptButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
  }
  // An unlisted value falls back to a lone OK button, as an unlisted answer falls back to OK
  // below.
  return QMessageBox::Ok;
}

QMessageBox::StandardButton ToButton(PromptAnswer answer) {
  switch (answer) {
    case PromptAnswer::Ok: return QMessageBox::Ok;
    case PromptAnswer::Cancel: return QMessageBox::Cancel;
    case PromptAnswer::Yes: return QMessageBox::Yes;
    case PromptAnswer::No: return QMessageBox::No;
    case PromptAnswer::Retry: return QMessageBox::Retry;
  }
  return QMessageBox::Ok;
}

// exec() returns the pressed standard button; any code not listed here maps to the caller's
// fallback, the message's default answer.
PromptAnswer FromButton(int button, PromptAnswer fallback) {
  switch (button) {
    case QMessageBox::Ok: return PromptAnswer::Ok;
    case QMessageBox::Cancel: return PromptAnswer::Cancel;
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    case QMessageBox::Retry: return PromptAnswer::Retry;
    default: return fallback;
  }
}

}  // namespace

PromptAnswer QtUserPrompt::Show(const PromptMessage& message) {
  if (QThread::currentThread() == qApp->thread()) return ShowOnWindowThread(message, parent_);
  QMetaObject::invokeMethod(
      qApp, [parent = parent_, message] { ShowOnWindowThread(message, parent); }, Qt::QueuedConnection);
  return message.defaultAnswer;
}

PromptAnswer QtUserPrompt::ShowOnWindowThread(const PromptMessage& message, QWidget* parent) {
  // Over the window on top: a box parented to the main window while a modal
  // dialog is open would open underneath that dialog.
  if (QWidget* modal = QApplication::activeModalWidget()) parent = modal;
  QMessageBox box(ToIcon(message.icon), QString::fromStdString(message.caption), QString::fromStdString(message.text),
                  ToButtons(message.buttons), parent);
  box.setDefaultButton(ToButton(message.defaultAnswer));
  // Long lines (the command-line help) read better unbroken than wrapped at
  // a slash; widen the box to the longest line, within reason.
  const QFontMetrics metrics(box.font());
  int widest = 0;
  for (const QString& line : QString::fromStdString(message.text).split('\n'))
    widest = std::max(widest, metrics.horizontalAdvance(QString(line).replace('\t', "        ")));
  if (widest > 400)
    box.setStyleSheet(QString("QLabel#qt_msgbox_label { min-width: %1px; }").arg(std::min(widest + 8, 1000)));
  QCheckBox* check = nullptr;
  if (!message.checkBoxText.empty()) {
    // Parented to the box, so the check box is destroyed with it when this function returns.
    check = new QCheckBox(QString::fromStdString(message.checkBoxText), &box);
    box.setCheckBox(check);
  }
  const int pressed = box.exec();
  // The state is written back only when the message supplies a target pointer.
  if (check && message.checkBoxChecked) *message.checkBoxChecked = check->isChecked();
  return FromButton(pressed, message.defaultAnswer);
}

}  // namespace lintrova
