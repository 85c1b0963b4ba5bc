// The "Import/Export Hex File" dialog: the export side (hex file and,
// optionally, the settings) or the import side, chosen by two radios. It
// only binds controls to an ImportExportChoice; OK hands the choice back and
// the caller runs it.
#pragma once

#include <QDialog>

#include "persistence/import_export.h"
#include "platform/profile_store.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lintrova {

class CDialogImportExport : public QDialog {
  Q_OBJECT

 public:
  // `defaults` gives the paths the fields start with and return to when a
  // radio is chosen. Browse messages go to `prompt`.
  CDialogImportExport(const ImportExportChoice& defaults, UserPrompt& prompt, QWidget* parent = nullptr);

  ImportExportChoice Choice() const;

  QRadioButton* exportRadio;
  QLineEdit* exportHexPath;
  QPushButton* exportHexBrowse;
  QCheckBox* exportSettings;
  QLineEdit* exportSettingsPath;
  QPushButton* exportSettingsBrowse;
  QRadioButton* importRadio;
  QLineEdit* importHexPath;
  QPushButton* importHexBrowse;
  QCheckBox* importSettings;
  QLineEdit* importSettingsPath;
  QPushButton* importSettingsBrowse;

  // Puts a browsed path into its field, or shows why it does not fit.
  void TakeBrowsedPath(QLineEdit* field, BrowseKind kind, const QString& path);
  // Browse opens where hex files and settings files were last used.
  void UseFolders(ProfileStore& profile) { folders_ = &profile; }

 private:
  void SelectSide(bool exportSide);
  void Browse(QLineEdit* field, BrowseKind kind, bool forSaving);

  ImportExportChoice defaults_;
  UserPrompt& prompt_;
  ProfileStore* folders_ = nullptr;
};

}  // namespace lintrova
