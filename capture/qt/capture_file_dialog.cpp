/*
 * Builds the Log to File and Save To File dialog from a CaptureDialogModel and keeps the widgets
 * bound to it. The constructor lays the widgets out by the model's kind and maker flag, then fills
 * them from the model's stored controls. Each toggle of a data box reruns the model's enabling
 * rule, and Save as HTML rewrites the path's extension. OK hands the current controls and a file
 * asker to the model, which either returns a choice, closing the dialog, or refuses, leaving it
 * open with the path selected. Browse and OK's default asker share one save-file chooser whose
 * folder is tracked per kind of file.
 */
#include "capture/qt/capture_file_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/qt/combo_box_cus.h"
#include "ui/qt/file_dialogs.h"

namespace lintrova {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Only the widgets that fit the kind are made: htmlBox for saves, bothFormsBox for logs in maker
// mode, dataOnlyBox for other logs. The others stay nullptr, and later uses test for null or for
// the kind before touching them.
CDialogCaptureFile::CDialogCaptureFile(CaptureDialogModel& model, QWidget* parent) : QDialog(parent), model_(model) {
  const bool log = model.Kind() == CaptureKind::Log;
  setWindowTitle(log ? tr("Log to File") : tr("Save To File"));

  auto* dataGroup = new QGroupBox(log ? tr("Data to log") : tr("Data to save"));
  auto* dataLayout = new QVBoxLayout(dataGroup);
  commandBox = new QCheckBox(log ? tr("Log the &command data") : tr("Save the &command data"));
  responseBox = new QCheckBox(log ? tr("Log the &response data") : tr("Save the &response data"));
  dataLayout->addWidget(commandBox);
  dataLayout->addWidget(responseBox);

  auto* options = new QGroupBox(tr("Options"));
  auto* optionsLayout = new QVBoxLayout(options);
  if (!log) {
    htmlBox = new QCheckBox(tr("Save as &HTML"));
    optionsLayout->addWidget(htmlBox);
    connect(htmlBox, &QCheckBox::toggled, this, &CDialogCaptureFile::OnHtmlToggled);
  }
  appendBox = new QCheckBox(tr("&Append to existing file"));
  optionsLayout->addWidget(appendBox);
  if (log && model.Maker()) {
    bothFormsBox = new QCheckBox(tr("Log both &data formats"));
    optionsLayout->addWidget(bothFormsBox);
  } else if (log) {
    dataOnlyBox = new QCheckBox(tr("Show data &only"));
    optionsLayout->addWidget(dataOnlyBox);
  }

  auto* pathRow = new QHBoxLayout;
  pathField = new CComboBoxCus(this, 4);
  pathField->SetList(model.History());
  pathField->setMinimumWidth(420);
  browseButton = new QPushButton(tr("&Browse..."));
  pathRow->addWidget(pathField, 1);
  pathRow->addWidget(browseButton);
  auto* pathLabel = new QLabel(tr("&File name:"));
  pathLabel->setBuddy(pathField);
  connect(browseButton, &QPushButton::clicked, this, &CDialogCaptureFile::Browse);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  okButton = buttons->button(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDialogCaptureFile::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CDialogCaptureFile::reject);

  auto* top = new QHBoxLayout;
  top->addWidget(dataGroup);
  top->addWidget(options);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(pathLabel);
  layout->addLayout(pathRow);
  layout->addWidget(buttons);

  // Only the two data boxes are connected here, so only their toggles rerun the enabling rule.
  for (QCheckBox* box : {commandBox, responseBox})
    connect(box, &QCheckBox::toggled, this, &CDialogCaptureFile::UpdateEnabling);
  ShowControls(model.Load());
}

void CDialogCaptureFile::ShowControls(const CaptureControls& c) {
  commandBox->setChecked(c.commands);
  responseBox->setChecked(c.responses);
  appendBox->setChecked(c.append);
  if (dataOnlyBox != nullptr) dataOnlyBox->setChecked(c.dataOnly);
  if (bothFormsBox != nullptr) bothFormsBox->setChecked(c.bothForms);
  if (htmlBox != nullptr) {
    // The blocker keeps the loaded HTML state from firing OnHtmlToggled, which would rewrite the
    // extension of the path field's old text; the loaded path is set just after.
    const QSignalBlocker block(htmlBox);
    htmlBox->setChecked(c.html);
  }
  pathField->setEditText(Q(c.path));
  UpdateEnabling();
}

CaptureControls CDialogCaptureFile::Controls() const {
  CaptureControls c;
  c.commands = commandBox->isChecked();
  c.responses = responseBox->isChecked();
  c.append = appendBox->isChecked();
  c.dataOnly = dataOnlyBox != nullptr && dataOnlyBox->isChecked();
  c.bothForms = bothFormsBox != nullptr && bothFormsBox->isChecked();
  c.html = htmlBox != nullptr && htmlBox->isChecked();
  // The path is trimmed of surrounding white space, so the model never sees leading or trailing
  // blanks.
  c.path = pathField->currentText().trimmed().toStdString();
  return c;
}

void CDialogCaptureFile::UpdateEnabling() {
  // One flag enables or disables the options, the path, Browse and OK together; boxes this kind
  // doesn't have are skipped.
  const bool on = CaptureDialogModel::OptionsEnabled(Controls());
  for (QWidget* w : std::initializer_list<QWidget*>{appendBox, dataOnlyBox, bothFormsBox, htmlBox, pathField,
                                                    browseButton, okButton})
    if (w != nullptr) w->setEnabled(on);
}

void CDialogCaptureFile::OnHtmlToggled(bool html) {
  // Takes the text as typed, untrimmed, and lets the model's rule swap its extension for the new
  // HTML state.
  pathField->setEditText(Q(CaptureDialogModel::HtmlExtensionRule(pathField->currentText().toStdString(), html)));
}

std::optional<std::string> CDialogCaptureFile::ChooseFileName(const QString& title) {
  QString filter = tr("Log File (*.log);;Text (*.txt);;All Files (*)");
  QString suffix = QStringLiteral("log");
  // For a save, the filter and default suffix follow the HTML box as it is at this moment; a log
  // keeps the .log filter.
  if (model_.Kind() == CaptureKind::Save) {
    const bool html = htmlBox->isChecked();
    filter = html ? tr("Web Page, HTML only (*.htm *.html)") : tr("Text (*.txt);;All Files (*)");
    suffix = html ? QStringLiteral("html") : QStringLiteral("txt");
  }
  // Logs, text saves and HTML saves each open where that kind was last put.
  const FileKind kind = model_.Kind() == CaptureKind::Log ? FileKind::Logs
                        : htmlBox->isChecked()            ? FileKind::HtmlSaves
                                                          : FileKind::TextSaves;
  // The chooser gets both the model's browse folder and the profile's folder remembered for this
  // kind of file.
  QFileDialog chooser(this, title, Q(model_.BrowseFolder()), filter);
  StartInFolderOf(chooser, model_.Profile(), kind, model_.BrowseFolder());
  chooser.setAcceptMode(QFileDialog::AcceptSave);
  chooser.setDefaultSuffix(suffix);
  // The model asks whether to replace a file, with the program's own words.
  chooser.setOption(QFileDialog::DontConfirmOverwrite);
  // Cancel or an empty selection gives nullopt, and no folder is remembered.
  if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return std::nullopt;
  // The folder is remembered before the name goes back, so the next chooser of this kind starts
  // there even when the model then turns the name down.
  RememberFolder(model_.Profile(), kind, chooser.selectedFiles().first().toStdString());
  return chooser.selectedFiles().first().toStdString();
}

void CDialogCaptureFile::Browse() {
  const auto chosen = ChooseFileName(tr("Browse"));
  if (!chosen) return;
  const bool html = htmlBox != nullptr && htmlBox->isChecked();
  // The model may refuse or alter the chosen name; only a name it returns replaces the path text.
  if (const auto name = model_.TakeBrowsedName(*chosen, html)) pathField->setEditText(Q(*name));
}

void CDialogCaptureFile::accept() {
  // A test's asker wins; otherwise the model gets the desktop chooser, to call during Ok if it
  // needs a name.
  AskFileName asker = asker_;
  if (!asker) asker = [this] { return ChooseFileName(tr("Browse")); };
  choice_ = model_.Ok(Controls(), asker);
  // A refusal keeps the dialog open and selects the path text so it can be retyped at once.
  if (!choice_) {
    pathField->setFocus();
    pathField->lineEdit()->selectAll();
    return;
  }
  // Only an accepted path is added to the history list.
  pathField->AddToList(Q(choice_->path));
  QDialog::accept();
}

}  // namespace lintrova
