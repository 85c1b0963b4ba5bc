/*
 * Runs the open or save dialog described by a FileDialogSpec. With a profile, it starts in the
 * folder stored for the kind and records the chosen file's folder back into the profile.
 */
#include "ui/qt/file_dialogs.h"

namespace lintrova {

QString ChooseFile(QWidget* parent, ProfileStore* profile, const FileDialogSpec& spec) {
  const std::string current = spec.current.toStdString();
  QString start;
  if (profile != nullptr)
    start = QString::fromStdString(StartPathFor(*profile, spec.kind, current, spec.fallback).string());
  else start = spec.current.isEmpty() ? QString::fromStdString(spec.fallback.string()) : spec.current;
  const QString chosen =
      spec.save ? QFileDialog::getSaveFileName(parent, spec.title, start, spec.filter, nullptr, spec.options)
                : QFileDialog::getOpenFileName(parent, spec.title, start, spec.filter, nullptr, spec.options);
  // A cancelled dialog returns an empty name and records nothing.
  if (!chosen.isEmpty() && profile != nullptr) RememberFolder(*profile, spec.kind, chosen.toStdString());
  return chosen;
}

void StartInFolderOf(QFileDialog& dialog, const ProfileStore& profile, FileKind kind,
                     const std::filesystem::path& fallback) {
  dialog.setDirectory(QString::fromStdString(FolderFor(profile, kind, fallback).string()));
}

}  // namespace lintrova
