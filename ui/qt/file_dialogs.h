// The window's file dialogs for one kind of file each: they open in the
// folder last used for that kind (platform/recent_folders.h), keep the file
// name the field holds, and remember the folder of the file chosen.
#pragma once

#include <QFileDialog>
#include <QString>
#include <filesystem>

#include "platform/recent_folders.h"

namespace lintrova {

struct FileDialogSpec {
  FileKind kind = FileKind::Scripts;
  bool save = false;
  QString title;
  QString filter;
  QString current;                 // what the dialog's field holds now
  std::filesystem::path fallback;  // where to start when nothing else says
  QFileDialog::Options options = {};
};

// The chosen file, empty when cancelled. Without a profile the dialog
// starts at `current` (or `fallback`) and remembers nothing.
QString ChooseFile(QWidget* parent, ProfileStore* profile, const FileDialogSpec& spec);

// For a dialog built by its owner: starts it where the kind was last used.
void StartInFolderOf(QFileDialog& dialog, const ProfileStore& profile, FileKind kind,
                     const std::filesystem::path& fallback);

}  // namespace lintrova
