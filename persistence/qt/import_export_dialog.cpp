/*
 * Builds the Import/Export Hex File dialog and binds its widgets to an ImportExportChoice. The
 * constructor lays out four rows, each a radio or check box above a path field and a Browse
 * button. It wires the radios to SelectSide and each Browse button to Browse with its field and
 * file kind. Browse asks for a file through ChooseFile and hands a non-empty answer to
 * TakeBrowsedPath, which checks it with CheckBrowsedPath and either fills the field or shows the
 * refusal through prompt_. Choice reads every widget back once the user presses OK.
 */
#include "persistence/qt/import_export_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/qt/file_dialogs.h"

namespace lintrova {

namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CDialogImportExport::CDialogImportExport(const ImportExportChoice& defaults, UserPrompt& prompt, QWidget* parent)
    : QDialog(parent), defaults_(defaults), prompt_(prompt) {
  setWindowTitle(tr("Import/Export Hex File"));
  auto* grid = new QGridLayout;
  // The label spans columns 0 and 1 of row r; the field sits in column 1 and the button in column
  // 2 of the row below, so column 0 indents the fields.
  auto row = [&](int r, QWidget* label, QLineEdit*& edit, QPushButton*& browse) {
    edit = new QLineEdit(this);
    edit->setMinimumWidth(360);
    browse = new QPushButton(tr("Browse..."), this);
    grid->addWidget(label, r, 0, 1, 2);
    grid->addWidget(edit, r + 1, 1);
    grid->addWidget(browse, r + 1, 2);
  };
  exportRadio = new QRadioButton(tr("Export Hex File"), this);
  exportSettings = new QCheckBox(tr("Export Lintrova settings"), this);
  importRadio = new QRadioButton(tr("Import Hex File"), this);
  importSettings = new QCheckBox(tr("Import Lintrova settings"), this);
  row(0, exportRadio, exportHexPath, exportHexBrowse);
  row(2, exportSettings, exportSettingsPath, exportSettingsBrowse);
  row(4, importRadio, importHexPath, importHexBrowse);
  row(6, importSettings, importSettingsPath, importSettingsBrowse);
  // Gives the indent column its width, since no widget of its own lies in it.
  grid->setColumnMinimumWidth(0, 20);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);

  connect(exportRadio, &QRadioButton::clicked, this, [this] { SelectSide(true); });
  connect(importRadio, &QRadioButton::clicked, this, [this] { SelectSide(false); });
  connect(exportHexBrowse, &QPushButton::clicked, this, [this] { Browse(exportHexPath, BrowseKind::HexFile, true); });
  connect(exportSettingsBrowse, &QPushButton::clicked, this,
          [this] { Browse(exportSettingsPath, BrowseKind::SettingsExport, true); });
  connect(importHexBrowse, &QPushButton::clicked, this, [this] { Browse(importHexPath, BrowseKind::HexFile, false); });
  connect(importSettingsBrowse, &QPushButton::clicked, this,
          [this] { Browse(importSettingsPath, BrowseKind::SettingsImport, false); });
  exportSettings->setChecked(defaults.exportSettings);
  importSettings->setChecked(defaults.importSettings);
  // The dialog always opens on the export side, whatever defaults.exportHex holds; this call also
  // fills the four path fields.
  SelectSide(true);
}

void CDialogImportExport::SelectSide(bool exportSide) {
  exportRadio->setChecked(exportSide);
  importRadio->setChecked(!exportSide);
  // The side not chosen is only disabled; its widgets keep their values and Choice still reads
  // them.
  for (QWidget* w : {static_cast<QWidget*>(exportHexPath), static_cast<QWidget*>(exportHexBrowse),
                     static_cast<QWidget*>(exportSettings), static_cast<QWidget*>(exportSettingsPath),
                     static_cast<QWidget*>(exportSettingsBrowse)})
    w->setEnabled(exportSide);
  for (QWidget* w : {static_cast<QWidget*>(importHexPath), static_cast<QWidget*>(importHexBrowse),
                     static_cast<QWidget*>(importSettings), static_cast<QWidget*>(importSettingsPath),
                     static_cast<QWidget*>(importSettingsBrowse)})
    w->setEnabled(!exportSide);
  // Each radio click resets all four paths to defaults_, so a path typed or browsed before
  // switching sides is lost.
  exportHexPath->setText(Q(defaults_.exportHexPath));
  exportSettingsPath->setText(Q(defaults_.exportSettingsPath));
  importHexPath->setText(Q(defaults_.importHexPath));
  importSettingsPath->setText(Q(defaults_.importSettingsPath));
}

void CDialogImportExport::Browse(QLineEdit* field, BrowseKind kind, bool forSaving) {
  const QString filter = kind == BrowseKind::HexFile ? tr("Binary (*.bin)") : tr("Lintrova Binary Settings (*.ltb)");
  FileDialogSpec spec;
  spec.kind = kind == BrowseKind::HexFile ? FileKind::HexFiles : FileKind::SettingsFiles;
  spec.save = forSaving;
  spec.title = tr("Browse");
  spec.filter = filter;
  spec.current = field->text();
  // The save dialog asks no overwrite question; for the hex file the export step asks its own.
  if (forSaving) spec.options = QFileDialog::DontConfirmOverwrite;
  const QString path = ChooseFile(this, folders_, spec);
  // An empty answer, as from Cancel, leaves the field as it was.
  if (!path.isEmpty()) TakeBrowsedPath(field, kind, path);
}

void CDialogImportExport::TakeBrowsedPath(QLineEdit* field, BrowseKind kind, const QString& path) {
  // A refused path is shown and the field keeps its previous text.
  if (const auto refusal = CheckBrowsedPath(kind, path.toStdString())) {
    prompt_.Show(*refusal);
    return;
  }
  field->setText(path);
}

ImportExportChoice CDialogImportExport::Choice() const {
  ImportExportChoice choice;
  // Only this radio decides the side; RunImportExport ignores the fields of the other side.
  choice.exportHex = exportRadio->isChecked();
  choice.exportHexPath = exportHexPath->text().toStdString();
  choice.exportSettings = exportSettings->isChecked();
  choice.exportSettingsPath = exportSettingsPath->text().toStdString();
  choice.importHexPath = importHexPath->text().toStdString();
  choice.importSettings = importSettings->isChecked();
  choice.importSettingsPath = importSettingsPath->text().toStdString();
  return choice;
}

}  // namespace lintrova
