/*
 * Binds the Loop Generator controls to a LoopGeneratorForm: Form reads the controls, and Show
 * writes a form back into them. Start Loop, Export and Close each pass the form through
 * CheckAndStore, which validates it and stores it in the profile before anything else happens.
 * Start Loop either hands the generated lines to the startLines hook or, after
 * SetScriptSectionMode, writes the loop section file and closes. Export writes a script file,
 * asking before it replaces one, then hands the file to openFile. Every hook is optional, and an
 * absent one counts as false or is skipped.
 */
#include "scripting/qt/dialog_loop_generator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "scripting/create_script.h"
#include "scripting/script_file.h"
#include "settings/messages.h"
#include "ui/qt/file_dialogs.h"
#include "ui/qt/combo_box_cus.h"

namespace lintrova {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
// Every field read through S is trimmed; the command text is read without it and keeps its spaces.
std::string S(const QString& s) { return s.trimmed().toStdString(); }

// The %s in these texts is filled with a path by FormatMessage.
const MessageText kReplace{0, "File %s already exists.  Do you want to replace it?"};
const MessageText kCannotCreate{0, "%s\n\nCannot be created.  Please try again."};
const MessageText kLoopFileUnreadable{0, "The scrloop.tmp cannot be opened"};

}  // namespace

CDialogLoopGenerator::CDialogLoopGenerator(ProfileStore& profile, std::string dataFolder, UserPrompt& prompt,
                                           LoopGeneratorHooks hooks, QWidget* parent)
    : QDialog(parent),
      profile_(profile),
      dataFolder_(std::move(dataFolder)),
      prompt_(prompt),
      hooks_(std::move(hooks)),
      loopType_(new QComboBox(this)),
      command_(new QLineEdit(this)),
      from1_(new QLineEdit(this)),
      to1_(new QLineEdit(this)),
      step1_(new QLineEdit(this)),
      from2_(new QLineEdit(this)),
      to2_(new QLineEdit(this)),
      step2_(new QLineEdit(this)),
      row2_(new QWidget(this)),
      loopCount_(new QLineEdit(this)),
      infinite_(new QCheckBox(tr("Infinite Loop"), this)),
      wait_(new QLineEdit(this)),
      noCr_(new QCheckBox(tr("Do not include carriage return"), this)),
      clear_(new QCheckBox(tr("Clear display before starting the loop."), this)),
      fileName_(new CComboBoxCus(this)) {
  setWindowTitle(tr("Loop Generator"));
  setModal(false);
  // Index 0 is 1-Variable and index 1 is 2-Variable; Show displays the V2 row only for index 1.
  loopType_->addItems({tr("1-Variable"), tr("2-Variable")});

  auto* ranges = new QGridLayout;
  ranges->addWidget(new QLabel(tr("From"), this), 0, 1);
  ranges->addWidget(new QLabel(tr("To"), this), 0, 2);
  ranges->addWidget(new QLabel(tr("Step"), this), 0, 3);
  ranges->addWidget(new QLabel(tr("Variable V1:\n(var1)"), this), 1, 0);
  ranges->addWidget(from1_, 1, 1);
  ranges->addWidget(to1_, 1, 2);
  ranges->addWidget(step1_, 1, 3);
  // The V2 fields sit in their own widget so the whole row can be hidden at once.
  auto* second = new QHBoxLayout(row2_);
  second->setContentsMargins(0, 0, 0, 0);
  second->addWidget(new QLabel(tr("Variable V2:\n(var2)"), row2_));
  second->addWidget(from2_);
  second->addWidget(to2_);
  second->addWidget(step2_);
  ranges->addWidget(row2_, 2, 0, 1, 4);

  auto* form = new QFormLayout;
  form->addRow(tr("Loop Types:"), loopType_);
  form->addRow(tr("QIR Command:"), command_);
  auto* count = new QHBoxLayout;
  count->addWidget(loopCount_);
  count->addWidget(infinite_);
  auto* wait = new QHBoxLayout;
  wait->addWidget(wait_);
  wait->addWidget(new QLabel(tr("(ms.)"), this));
  auto* file = new QHBoxLayout;
  auto* browse = new QPushButton(tr("Browse..."), this);
  fileName_->setEditable(true);
  file->addWidget(fileName_, 1);
  file->addWidget(browse);

  auto* start = new QPushButton(tr("Start Loop"), this);
  auto* exportButton = new QPushButton(tr("Export"), this);
  auto* close = new QPushButton(tr("Close"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(start);
  buttons->addWidget(exportButton);
  buttons->addWidget(close);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(ranges);
  auto* lower = new QFormLayout;
  lower->addRow(tr("Loop Count"), count);
  lower->addRow(tr("Wait Interval:"), wait);
  lower->addRow(noCr_);
  lower->addRow(clear_);
  lower->addRow(tr("File Name:"), file);
  layout->addLayout(lower);
  layout->addLayout(buttons);

  // The current form goes through SetLoopType and back into the controls, so the other fields
  // follow the chosen type as LoopGenerator sets them.
  connect(loopType_, &QComboBox::activated, this, [this](int index) {
    LoopGeneratorForm f = Form();
    LoopGenerator::SetLoopType(f, index);
    Show(f);
  });
  connect(infinite_, &QCheckBox::toggled, loopCount_, &QWidget::setDisabled);
  connect(browse, &QPushButton::clicked, this, [this] { BrowseFile(); });
  connect(start, &QPushButton::clicked, this, [this] { StartLoop(); });
  connect(exportButton, &QPushButton::clicked, this, [this] { Export(); });
  connect(close, &QPushButton::clicked, this, [this] { reject(); });
  // The dialog opens with the form last stored in the profile.
  Show(LoopGenerator::Load(profile_, dataFolder_));
}

void CDialogLoopGenerator::SetScriptSectionMode(int globalWait) {
  sectionMode_ = true;
  // The wait field is overwritten with the script's global wait, and from now on StartLoop writes
  // the loop section instead of running it.
  wait_->setText(QString::number(globalWait));
}

LoopGeneratorForm CDialogLoopGenerator::Form() const {
  LoopGeneratorForm f;
  f.loopType = loopType_->currentIndex();
  f.command = command_->text().toStdString();
  f.from1 = S(from1_->text()), f.to1 = S(to1_->text()), f.step1 = S(step1_->text());
  f.from2 = S(from2_->text()), f.to2 = S(to2_->text()), f.step2 = S(step2_->text());
  f.loopCount = S(loopCount_->text());
  f.waitInterval = S(wait_->text());
  f.noCarriageReturn = noCr_->isChecked();
  f.clearScreen = clear_->isChecked();
  f.infinite = infinite_->isChecked();
  f.fileName = S(fileName_->currentText());
  return f;
}

void CDialogLoopGenerator::Show(const LoopGeneratorForm& f) {
  loopType_->setCurrentIndex(f.loopType);
  // The V2 row is visible only for the 2-Variable type.
  row2_->setVisible(f.loopType == 1);
  command_->setText(Q(f.command));
  from1_->setText(Q(f.from1)), to1_->setText(Q(f.to1)), step1_->setText(Q(f.step1));
  from2_->setText(Q(f.from2)), to2_->setText(Q(f.to2)), step2_->setText(Q(f.step2));
  loopCount_->setText(Q(f.loopCount));
  // The field is disabled directly because setChecked emits toggled only on a change, so the
  // connection alone could leave it out of step.
  loopCount_->setDisabled(f.infinite);
  infinite_->setChecked(f.infinite);
  wait_->setText(Q(f.waitInterval));
  noCr_->setChecked(f.noCarriageReturn);
  clear_->setChecked(f.clearScreen);
  // The history is added from last to first, then the current file name is added.
  for (auto it = f.fileHistory.rbegin(); it != f.fileHistory.rend(); ++it) fileName_->AddToList(Q(*it));
  if (!f.fileName.empty()) fileName_->AddToList(Q(f.fileName));
}

bool CDialogLoopGenerator::CheckAndStore(LoopGeneratorForm& f) {
  const LoopCheck check = LoopGenerator::Validate(f);
  // The count field is refreshed from f before the error check, so whatever Validate leaves in
  // loopCount shows even when validation fails.
  loopCount_->setText(Q(f.loopCount));
  if (check.error) {
    prompt_.Show(*check.error);
    Focus(check.focus);
    return false;
  }
  // The form is stored only after it passes validation.
  LoopGenerator::Store(profile_, f);
  return true;
}

void CDialogLoopGenerator::Focus(LoopField field) {
  // Entries are indexed by LoopField's value, so their order must follow that enum. A field mapped
  // to nullptr gets no focus.
  QLineEdit* edits[] = {nullptr, command_, wait_, from1_, to1_, step1_, from2_, to2_, step2_, loopCount_};
  if (QLineEdit* edit = edits[static_cast<int>(field)]) {
    edit->setFocus();
    edit->selectAll();
  }
}

void CDialogLoopGenerator::StartLoop() {
  // When the hook reports that a script is running, the loop is refused.
  if (hooks_.scriptRunning && hooks_.scriptRunning()) {
    prompt_.Show(MakePrompt(MessageText{0, kLoopAlreadyRunning}, kLoopAlreadyRunning, PromptIcon::Error));
    return;
  }
  LoopGeneratorForm f = Form();
  if (!CheckAndStore(f)) return;
  if (sectionMode_) {
    // WriteScriptFile yields a value only on failure, so a truthy result means the section file
    // was not written.
    if (WriteScriptFile(LoopSectionPath(dataFolder_), LoopGenerator::LoopSectionText(f))) {
      prompt_.Show(MakePrompt(kLoopFileUnreadable, std::string(kLoopFileUnreadable.text), PromptIcon::Error));
      return;
    }
    close();
    return;
  }
  // Hex view and time stamps count as off when their hooks are absent.
  const bool hex = hooks_.hexView && hooks_.hexView();
  const bool stamps = hooks_.timeStamps && hooks_.timeStamps();
  // startLines returning false means a script is running, so the same message as above is shown.
  if (hooks_.startLines && !hooks_.startLines(LoopGenerator::StartLoopLines(f, hex, stamps)))
    prompt_.Show(MakePrompt(MessageText{0, kLoopAlreadyRunning}, kLoopAlreadyRunning, PromptIcon::Error));
}

void CDialogLoopGenerator::Export() {
  LoopGeneratorForm f = Form();
  if (!CheckAndStore(f)) return;
  // The name is used as typed and trimmed; unlike Browse, no ".txt" is added here.
  const std::string path = f.fileName;
  std::error_code ec;
  // Passing an error code means a failed existence check does not throw; it is treated as "not
  // there".
  if (std::filesystem::exists(path, ec)) {
    PromptMessage ask = MakePrompt(kReplace, FormatMessage(kReplace.text, path), PromptIcon::Question);
    ask.buttons = PromptButtons::YesNo;
    ask.defaultAnswer = PromptAnswer::Yes;
    // Any answer other than Yes leaves the existing file untouched.
    if (prompt_.Show(ask) != PromptAnswer::Yes) return;
  }
  const bool hex = hooks_.hexView && hooks_.hexView();
  const bool stamps = hooks_.timeStamps && hooks_.timeStamps();
  if (const auto error = WriteScriptFile(path, LoopGenerator::ExportText(f, hex, stamps))) {
    prompt_.Show(MakePrompt(kCannotCreate, FormatMessage(kCannotCreate.text, path) + "\n\n(" + error->Reason() + ")",
                            PromptIcon::Error));
    return;
  }
  // A file joins the history only after it was written successfully.
  fileName_->AddToList(Q(path));
  if (hooks_.openFile) hooks_.openFile(path);
}

void CDialogLoopGenerator::reject() {
  LoopGeneratorForm f = Form();
  // Invalid fields keep the window open with the faulty field focused.
  if (!CheckAndStore(f)) return;
  QDialog::reject();
}

void CDialogLoopGenerator::BrowseFile() {
  QString chosen = ChooseFile(this, &profile_,
                              {FileKind::LoopFiles, false, tr("Save"), tr("Text (*.txt);;All Files (*)"),
                               fileName_->currentText(), dataFolder_});
  if (chosen.isEmpty()) return;
  // The suffix is added only when ".txt" appears nowhere in the name, so "run" becomes "run.txt"
  // but "run.txt.bak" stays as it is.
  if (!chosen.contains(QStringLiteral(".txt"))) chosen += QStringLiteral(".txt");
  fileName_->AddToList(chosen);
}

}  // namespace lintrova
