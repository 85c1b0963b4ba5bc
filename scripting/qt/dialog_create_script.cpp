/*
 * A Qt dialog that edits a CreateScriptForm: Show copies a form into the widgets, Form reads them
 * back, and each handler rebuilds the form from the widgets rather than keeping its own copy.
 * UpdateEnabling works out from that form which controls are usable and what the Do Not Display
 * note says, and it runs after each change. Typing a manufacturer or model lets NamesChanged
 * refill the file name and log path. Edit... hands the parsed global wait to the editLoop
 * callback. Create Script passes the form to CreateScript and closes only when a script was
 * written.
 */
#include "scripting/qt/dialog_create_script.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <filesystem>

#include "platform/error_prompt.h"
#include "platform/error_sink.h"
#include "settings/messages.h"
#include "ui/qt/file_dialogs.h"

namespace lintrova {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// One radio button a value; the group's checked id is the value.
QGroupBox* RadioRow(const QString& title, QButtonGroup* group, const std::vector<std::pair<QString, int>>& choices,
                    QWidget* parent) {
  // Each button's id in the group is its value, not its position, so the screen order can differ
  // from the ids: the low row lists Do Not Display (3) before Translated (2).
  auto* box = new QGroupBox(title, parent);
  auto* row = new QHBoxLayout(box);
  for (const auto& [text, value] : choices) {
    auto* radio = new QRadioButton(text, box);
    group->addButton(radio, value);
    row->addWidget(radio);
  }
  return box;
}

// The edit takes the spare width and the button keeps its natural size.
QHBoxLayout* WithBrowse(QLineEdit* edit, QPushButton* browse) {
  auto* row = new QHBoxLayout;
  row->addWidget(edit, 1);
  row->addWidget(browse);
  return row;
}

}  // namespace

CDialogCreateScript::CDialogCreateScript(CreateScriptForm form, CreateScriptContext context, UserPrompt& prompt,
                                         bool maker, std::function<void(int)> editLoop, QWidget* parent)
    : QDialog(parent),
      context_(std::move(context)),
      prompt_(prompt),
      editLoop_(std::move(editLoop)),
      fileName_(new QLineEdit(this)),
      filePath_(new QLineEdit(this)),
      manufacturer_(new QLineEdit(this)),
      model_(new QLineEdit(this)),
      description_(new QPlainTextEdit(this)),
      globalWait_(new QLineEdit(this)),
      logEnabled_(new QCheckBox(tr("Enable log file on both command and response data"), this)),
      logPath_(new QLineEdit(this)),
      logBrowse_(new QPushButton(tr("Browse..."), this)),
      clearFirst_(new QCheckBox(tr("Clear all data prior to script execution"), this)),
      timeStamp_(new QCheckBox(tr("Enable timestamp on both command and response data"), this)),
      dataFormat_(new QButtonGroup(this)),
      low_(new QButtonGroup(this)),
      standard_(new QButtonGroup(this)),
      high_(new QButtonGroup(this)),
      note_(new QLabel(this)),
      useTemplate_(new QCheckBox(tr("Use Generic Script Template"), this)),
      useLastCommands_(new QCheckBox(tr("Use Last Sent QIR Commands"), this)),
      useLoop_(new QCheckBox(tr("Use Loop Generator"), this)),
      editLoopButton_(new QPushButton(tr("Edit..."), this)) {
  // Every widget made in the initializer list has the dialog as its parent, so Qt deletes it with
  // the dialog.
  setWindowTitle(tr("Create New Script"));
  description_->setFixedHeight(60);
  auto* scriptBrowse = new QPushButton(tr("Browse..."), this);

  auto* names = new QFormLayout;
  names->addRow(tr("Manufacturer Name:"), manufacturer_);
  names->addRow(tr("Model Name:"), model_);
  names->addRow(tr("File Name:"), fileName_);
  names->addRow(tr("File Path:"), WithBrowse(filePath_, scriptBrowse));
  names->addRow(tr("Description:"), description_);
  names->addRow(tr("Global Wait (ms):"), globalWait_);

  auto* options = new QGroupBox(tr("Options"), this);
  auto* optionRows = new QVBoxLayout(options);
  optionRows->addWidget(useTemplate_);
  optionRows->addWidget(useLastCommands_);
  auto* loopRow = new QHBoxLayout;
  loopRow->addWidget(useLoop_);
  loopRow->addWidget(editLoopButton_);
  loopRow->addStretch();
  optionRows->addLayout(loopRow);
  // The loop controls are shown only when `maker` is set; while hidden, useLoop_ still holds the
  // form's value and still goes back through Form.
  useLoop_->setVisible(maker);
  editLoopButton_->setVisible(maker);

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(tr("Create Script"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // Two columns under the names, so that the whole dialog fits a screen of
  // 1280 by 800 with the desktop's panel and the title bar.
  auto* left = new QVBoxLayout;
  left->addWidget(logEnabled_);
  left->addLayout(WithBrowse(logPath_, logBrowse_));
  left->addWidget(clearFirst_);
  left->addWidget(timeStamp_);
  left->addWidget(options);
  left->addStretch();
  auto* columns = new QHBoxLayout;
  columns->addLayout(left, 1);
  // MappingGroup creates mapping_ here, before Show and UpdateEnabling use it at the end of the
  // constructor.
  columns->addWidget(MappingGroup(), 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(names);
  layout->addLayout(columns);
  layout->addWidget(buttons);

  // textEdited fires for the user's typing but not for setText, so NamesEdited writing the file
  // name and log path does not trigger it again.
  connect(manufacturer_, &QLineEdit::textEdited, this, [this] { NamesEdited(); });
  connect(model_, &QLineEdit::textEdited, this, [this] { NamesEdited(); });
  // When editing of either name ends, RestorePlaceholders may rewrite both names in a copy of the
  // form, and both are put back into the edits.
  for (QLineEdit* name : {manufacturer_, model_})
    connect(name, &QLineEdit::editingFinished, this, [this] {
      CreateScriptForm f = Form();
      RestorePlaceholders(f);
      manufacturer_->setText(Q(f.manufacturer));
      model_->setText(Q(f.model));
      UpdateEnabling();
    });
  // idClicked comes from clicks only, not from Show's setChecked calls, which is why Show
  // refreshes the enabling itself.
  for (QButtonGroup* group : {dataFormat_, low_, standard_, high_})
    connect(group, &QButtonGroup::idClicked, this, [this] { UpdateEnabling(); });
  connect(logEnabled_, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
  connect(useLoop_, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
  connect(scriptBrowse, &QPushButton::clicked, this, [this] { BrowseScript(); });
  connect(logBrowse_, &QPushButton::clicked, this, [this] { BrowseLog(); });
  connect(editLoopButton_, &QPushButton::clicked, this, [this] { EditLoop(); });
  Show(form);
}

QWidget* CDialogCreateScript::MappingGroup() {
  auto* box = new QGroupBox(tr("Data format"), this);
  auto* rows = new QVBoxLayout(box);
  const QStringList formats = {tr("Display all data in ASCII"), tr("Display all data in Hexadecimal "),
                               tr("Display according to Character Mapping")};
  for (int i = 0; i < formats.size(); ++i) {
    auto* radio = new QRadioButton(formats[i], box);
    dataFormat_->addButton(radio, i);
    rows->addWidget(radio);
  }
  mapping_ = new QWidget(box);
  auto* mapRows = new QVBoxLayout(mapping_);
  mapRows->setContentsMargins(20, 0, 0, 0);
  mapRows->addWidget(
      RadioRow(tr("Low characters"), low_,
               {{tr("ASCII"), 0}, {tr("Hexadecimal"), 1}, {tr("Do Not Display"), 3}, {tr("Translated"), 2}}, mapping_));
  mapRows->addWidget(RadioRow(tr("Standard characters"), standard_,
                              {{tr("ASCII"), 0}, {tr("Hexadecimal"), 1}, {tr("Do Not Display"), 3}}, mapping_));
  mapRows->addWidget(RadioRow(tr("High characters"), high_,
                              {{tr("ASCII"), 0}, {tr("Hexadecimal"), 1}, {tr("Do Not Display"), 3}}, mapping_));
  note_->setWordWrap(true);
  mapRows->addWidget(note_);
  rows->addWidget(mapping_);
  return box;
}

void CDialogCreateScript::Show(const CreateScriptForm& f) {
  fileName_->setText(Q(f.fileName));
  filePath_->setText(Q(f.filePath));
  manufacturer_->setText(Q(f.manufacturer));
  model_->setText(Q(f.model));
  description_->setPlainText(Q(f.description));
  globalWait_->setText(Q(f.globalWait));
  logEnabled_->setChecked(f.logEnabled);
  logPath_->setText(Q(f.logPath));
  clearFirst_->setChecked(f.clearFirst);
  timeStamp_->setChecked(f.timeStamp);
  dataFormat_->button(static_cast<int>(f.dataFormat))->setChecked(true);
  // A value with no button in its row, such as 2 in the standard or high row, leaves that row
  // unchecked, and Form then reads it as 0.
  for (auto [group, value] : {std::pair{low_, f.low}, std::pair{standard_, f.standard}, std::pair{high_, f.high}})
    if (QAbstractButton* b = group->button(value)) b->setChecked(true);
  useTemplate_->setChecked(f.useTemplate);
  useLastCommands_->setChecked(f.useLastCommands);
  useLoop_->setChecked(f.useLoopGenerator);
  UpdateEnabling();
}

CreateScriptForm CDialogCreateScript::Form() const {
  CreateScriptForm f;
  f.fileName = S(fileName_->text());
  f.filePath = S(filePath_->text());
  f.manufacturer = S(manufacturer_->text());
  f.model = S(model_->text());
  f.description = S(description_->toPlainText());
  f.globalWait = S(globalWait_->text().trimmed());
  f.logEnabled = logEnabled_->isChecked();
  f.logPath = S(logPath_->text());
  f.clearFirst = clearFirst_->isChecked();
  f.timeStamp = timeStamp_->isChecked();
  // checkedId() is -1 when no button in a group is checked; std::max turns that into 0, the first
  // choice.
  f.dataFormat = static_cast<CreateScriptForm::DataFormat>(std::max(0, dataFormat_->checkedId()));
  f.low = std::max(0, low_->checkedId());
  f.standard = std::max(0, standard_->checkedId());
  f.high = std::max(0, high_->checkedId());
  f.useTemplate = useTemplate_->isChecked();
  f.useLastCommands = useLastCommands_->isChecked();
  f.useLoopGenerator = useLoop_->isChecked();
  return f;
}

void CDialogCreateScript::NamesEdited() {
  CreateScriptForm f = Form();
  // NamesChanged gets the whole form, but only the file name and log path it sets are taken back
  // into the widgets.
  NamesChanged(f, context_.dataFolder);
  fileName_->setText(Q(f.fileName));
  logPath_->setText(Q(f.logPath));
  UpdateEnabling();
}

void CDialogCreateScript::UpdateEnabling() {
  const CreateScriptForm f = Form();
  // The file name stays disabled until NamesGiven accepts the names. The log path and its button
  // also need logging on, and the mapping rows need the Character Mapping format.
  const bool named = NamesGiven(f);
  fileName_->setEnabled(named);
  logPath_->setEnabled(named && f.logEnabled);
  logBrowse_->setEnabled(named && f.logEnabled);
  mapping_->setEnabled(f.dataFormat == CreateScriptForm::DataFormat::Mapping);
  QString note;
  // Groups 0, 1 and 2 are the low, standard and high rows; each non-empty note from
  // DoNotDisplayNote goes on its own line.
  for (auto [group, value] : {std::pair{0, f.low}, std::pair{1, f.standard}, std::pair{2, f.high}}) {
    const std::string text = DoNotDisplayNote(group, value);
    if (!text.empty()) note += (note.isEmpty() ? "" : "\n") + Q(text);
  }
  note_->setText(note);
  editLoopButton_->setEnabled(f.useLoopGenerator);
}

void CDialogCreateScript::BrowseScript() {
  // The script written from Last Commands goes where such exports went.
  const QString folder = filePath_->text();
  // A non-empty folder without a trailing slash gets one before it is passed as the starting
  // location.
  QString chosen = ChooseFile(this, context_.folders,
                              {FileKind::Exports, false, tr("Browse"), tr("Text (*.txt);;All Files (*)"),
                               folder.isEmpty() || folder.endsWith('/') ? folder : folder + '/', context_.dataFolder});
  if (chosen.isEmpty()) return;
  // ".txt" is added only when the chosen name contains it nowhere, so "plan" becomes "plan.txt"
  // while "plan.txt.bak" is kept.
  if (!chosen.contains(QStringLiteral(".txt"))) chosen += QStringLiteral(".txt");
  const std::filesystem::path p(S(chosen));
  filePath_->setText(Q(p.parent_path().string()));
  fileName_->setText(Q(p.filename().string()));
}

void CDialogCreateScript::BrowseLog() {
  const QString chosen = ChooseFile(this, context_.folders,
                                    {FileKind::Logs, false, tr("Browse"), tr("Log File (*.log);;All Files (*)"),
                                     logPath_->text(), context_.dataFolder});
  if (!chosen.isEmpty()) logPath_->setText(chosen);
}

void CDialogCreateScript::EditLoop() {
  // The loop editor opens only with a global wait that ParseGlobalWait accepts; otherwise the
  // range message is shown and the focus moves to the wait field.
  const auto wait = ParseGlobalWait(S(globalWait_->text().trimmed()));
  if (!wait) {
    prompt_.Show(MakePrompt(MessageText{0, kGlobalWaitRangeMessage}, kGlobalWaitRangeMessage, PromptIcon::Error));
    globalWait_->setFocus();
    return;
  }
  if (editLoop_) editLoop_(*wait);
}

void CDialogCreateScript::accept() {
  // CreateScript may ask the user questions through the prompt, and its messages are shown whether
  // or not a file was written.
  const CreateScriptResult result = CreateScript(Form(), context_, AskThrough(prompt_));
  ShowErrors(prompt_, result.messages);
  if (result.focus == CreateScriptFocus::GlobalWait) globalWait_->setFocus();
  if (result.focus == CreateScriptFocus::FileName) fileName_->setFocus();
  // With no written script the dialog stays open, focused on the field the result names.
  if (!result.written) return;
  written_ = result.written;
  QDialog::accept();
}

}  // namespace lintrova
