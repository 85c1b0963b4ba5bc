/*
 * Walks the session journals an earlier run left under the cache folder and asks, in one modal box
 * each, what to do with them. Save As... hands the folder to CaptureCommands::SaveLeftover,
 * Discard removes the folder and shows the removal's reason as a warning when that fails, and
 * Later or Escape does nothing, so that journal stays.
 */
#include "capture/qt/leftover_journal_offer.h"

#include <QMessageBox>
#include <QPushButton>

#include "capture/qt/capture_commands.h"
#include "capture/session_journal.h"
#include "platform/user_prompt.h"

namespace lintrova {

int OfferLeftoverJournals(CaptureCommands& capture, UserPrompt& prompt, const std::string& cacheFolder,
                          QWidget* parent) {
  const std::vector<std::string> journals = SessionJournal::LeftoverJournals(cacheFolder);
  for (const std::string& folder : journals) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Lintrova"),
                    QString::fromStdString(LeftoverOfferText(SessionJournal::DescribeLeftover(folder))),
                    QMessageBox::NoButton, parent);
    box.setObjectName(kLeftoverOfferName);
    QPushButton* save = box.addButton(QObject::tr("Save &As..."), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QObject::tr("&Discard"), QMessageBox::DestructiveRole);
    QPushButton* later = box.addButton(QObject::tr("&Later"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(later);
    box.exec();
    if (box.clickedButton() == save) {
      capture.SaveLeftover(folder);
    } else if (box.clickedButton() == discard) {
      std::string reason;
      if (!SessionJournal::RemoveFolder(folder, &reason)) {
        PromptMessage message;
        message.text = reason;
        message.icon = PromptIcon::Warning;
        prompt.Show(message);
      }
    }
  }
  // The count is of every journal found, whatever answer each got.
  return static_cast<int>(journals.size());
}

}  // namespace lintrova
