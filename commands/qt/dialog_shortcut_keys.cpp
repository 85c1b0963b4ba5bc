/*
 * Builds the two-tab shortcut keys editor over twenty rows, showing what LoadShortcutKeys returns
 * and writing to the profile only in accept. Each field's textChanged feeds a TextHistory, so the
 * textEdited handlers can recover the text from before the user's edit and restore it when a label
 * character is refused or a command grows past the limit. Restricted command characters are
 * replaced when a field loses focus and again in accept; replaced_ carries earlier replacements to
 * the information prompt. Import and export go through the injected ShortcutKeyFileActions, and
 * the export folder is remembered in SaveFilePath.
 */
#include "commands/qt/dialog_shortcut_keys.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "commands/command_aid_messages.h"
#include "platform/error_prompt.h"
#include "settings/settings_table.h"
#include "ui/qt/ascii_chart_dialog.h"
#include "ui/qt/file_dialogs.h"

namespace lintrova {

namespace {

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }
std::string S(const QString& text) { return text.toStdString(); }

// Ctrl keys take rows 0..9 and Shift keys 10..19; for example, Shift+F3 gives 10 + 3 - 1 = 12. n
// is expected to be 1..10.
size_t RowIndex(ShortcutKeyId key) {
  return static_cast<size_t>((key.bar == ShortcutBar::Ctrl ? 0 : kShortcutKeysPerBar) + key.n - 1);
}

}  // namespace

CDialogShortcutKeys::CDialogShortcutKeys(ProfileStore& profile, UserPrompt& prompt, ShortcutKeyFileActions files,
                                         QWidget* parent)
    : QDialog(parent), profile_(profile), prompt_(prompt), files_(std::move(files)), tabs_(new QTabWidget(this)) {
  setWindowTitle(QStringLiteral("Shortcut Keys Dialog"));
  // The Control page is added first, so tab index 0 means Ctrl; ImportFrom relies on this to pick
  // the row it focuses.
  tabs_->addTab(BuildPage(ShortcutBar::Ctrl), QStringLiteral("Control"));
  tabs_->addTab(BuildPage(ShortcutBar::Shift), QStringLiteral("Shift"));

  auto* note = new QLabel(Q(messages::kShortcutNote.text).replace(QLatin1Char('\t'), QStringLiteral("    ")), this);
  auto* importButton = new QPushButton(QStringLiteral("Import..."), this);
  auto* exportButton = new QPushButton(QStringLiteral("Export..."), this);
  auto* clearButton = new QPushButton(QStringLiteral("Clear All"), this);
  auto* chartButton = new QPushButton(QStringLiteral("ASCII Chart..."), this);
  // None of these buttons is auto-default, so Enter in a field does not trigger them.
  for (QPushButton* b : {importButton, exportButton, clearButton, chartButton}) b->setAutoDefault(false);
  connect(importButton, &QPushButton::clicked, this, &CDialogShortcutKeys::ChooseImportFile);
  connect(exportButton, &QPushButton::clicked, this, &CDialogShortcutKeys::ChooseExportFile);
  connect(clearButton, &QPushButton::clicked, this, &CDialogShortcutKeys::ClearAll);
  connect(chartButton, &QPushButton::clicked, this, [this] {
    auto* chart = new CDialogAsciiChart(this);
    chart->setAttribute(Qt::WA_DeleteOnClose);
    chart->show();
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDialogShortcutKeys::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CDialogShortcutKeys::reject);

  auto* fileRow = new QHBoxLayout;
  for (QPushButton* b : {importButton, exportButton, clearButton, chartButton}) fileRow->addWidget(b);
  fileRow->addStretch();
  fileRow->addWidget(buttons);
  // A refused label character is told here, beside the fields, so that
  // typing goes on: no message box stops the user in the middle of a word.
  labelNote_ = new QLabel(this);
  labelNote_->setObjectName(QStringLiteral("LabelNote"));
  labelNote_->setWordWrap(true);
  labelNote_->setStyleSheet(QStringLiteral("color: #b00020;"));
  // Hidden until a label edit is refused.
  labelNote_->hide();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(labelNote_);
  layout->addWidget(note);
  layout->addLayout(fileRow);

  // Each setText here fires textChanged, which seeds every row's TextHistory, so the first user
  // edit already has its before-text.
  Show(LoadShortcutKeys(profile_));
}

CDialogShortcutKeys::~CDialogShortcutKeys() {
  // The fields outlive the rows while the dialog's children are deleted.
  for (KeyRow& row : rows_) row.command->removeEventFilter(this);
}

// Rows are captured by reference into rows_, a std::array member that never moves, so the
// connected lambdas stay valid for the dialog's lifetime. Only the label field gets a maximum
// length; the command field's limit is kept in CommandEdited.
QWidget* CDialogShortcutKeys::BuildPage(ShortcutBar bar) {
  auto* page = new QWidget(this);
  auto* grid = new QGridLayout(page);
  grid->addWidget(new QLabel(QStringLiteral("Label"), page), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Command"), page), 0, 2);
  const QString prefix = bar == ShortcutBar::Ctrl ? QStringLiteral("CTRL+F%1:") : QStringLiteral("SHIFT+F%1:");
  for (int n = 1; n <= kShortcutKeysPerBar; ++n) {
    KeyRow& row = Row({bar, n});
    row.label = new QLineEdit(page);
    row.label->setMaxLength(static_cast<int>(kShortcutLabelLimit));
    row.label->setFixedWidth(row.label->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 11);
    row.command = new QLineEdit(page);
    row.command->setMinimumWidth(row.command->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 48);
    row.command->installEventFilter(this);
    // The textChanged handlers only record history, and the textEdited handlers act on it;
    // TextHistory::Before gives the right text whichever of the two fires first.
    connect(row.label, &QLineEdit::textChanged, this, [&row](const QString& t) { row.labelText.Changed(t); });
    connect(row.command, &QLineEdit::textChanged, this, [&row](const QString& t) { row.commandText.Changed(t); });
    connect(row.label, &QLineEdit::textEdited, this, [this, &row](const QString& t) { LabelEdited(row, t); });
    connect(row.command, &QLineEdit::textEdited, this, [this, &row](const QString& t) { CommandEdited(row, t); });
    auto* caption = new QLabel(prefix.arg(n), page);
    caption->setBuddy(row.label);
    grid->addWidget(caption, n, 0);
    grid->addWidget(row.label, n, 1);
    grid->addWidget(row.command, n, 2);
  }
  return page;
}

const CDialogShortcutKeys::KeyRow& CDialogShortcutKeys::Row(ShortcutKeyId key) const { return rows_[RowIndex(key)]; }
CDialogShortcutKeys::KeyRow& CDialogShortcutKeys::Row(ShortcutKeyId key) { return rows_[RowIndex(key)]; }

// Returns the first child push button whose text matches exactly, for example "Import...", or null
// when none matches.
QPushButton* CDialogShortcutKeys::button(const QString& text) const {
  for (QPushButton* b : findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

// Texts are cut to the field limits. setText fires textChanged but not textEdited, so loading,
// importing and Clear All skip the edit checks.
void CDialogShortcutKeys::Show(const ShortcutKeySet& keys) {
  for (ShortcutBar bar : {ShortcutBar::Ctrl, ShortcutBar::Shift}) {
    for (int n = 1; n <= kShortcutKeysPerBar; ++n) {
      KeyRow& row = Row({bar, n});
      const ShortcutKey& key = keys.At({bar, n});
      row.label->setText(Q(key.label).left(static_cast<int>(kShortcutLabelLimit)));
      row.command->setText(Q(key.command).left(static_cast<int>(kCommandStringLimit)));
    }
  }
}

// Reads the fields as they are; a command keeps its restricted characters until CleanCommand has
// run on its row.
ShortcutKeySet CDialogShortcutKeys::Shown() const {
  ShortcutKeySet keys;
  for (ShortcutBar bar : {ShortcutBar::Ctrl, ShortcutBar::Shift})
    for (int n = 1; n <= kShortcutKeysPerBar; ++n)
      keys.At({bar, n}) = {S(Row({bar, n}).label->text()), S(Row({bar, n}).command->text())};
  return keys;
}

// A valid edit marks the dialog edited and may hide the note. A refused edit restores the earlier
// text and names the new invalid characters. Example: the before-text is "Run", the user types "!"
// with the caret at 4; refused is "!", the caret becomes max(0, 4 - 1) = 3, and the field is "Run"
// again.
void CDialogShortcutKeys::LabelEdited(KeyRow& row, const QString& text) {
  edited_ = true;
  if (IsValidShortcutLabel(S(text))) {
    // The note stays while its field is being typed on, and goes when
    // another label is edited.
    if (noteRow_ != &row) labelNote_->hide();
    return;
  }
  // noteRow_ records whose refusal the note shows, so valid typing in that same row keeps the note
  // visible.
  noteRow_ = &row;
  // The refused characters are left out where they were typed; the caret
  // stays where the user was typing.
  const QString before = row.labelText.Before(text);
  QString refused;
  for (QChar c : text)
    if (!before.contains(c) && !IsValidShortcutLabel(S(QString(c)))) refused += c;
  const int caret = std::max(0, row.label->cursorPosition() - static_cast<int>(text.size() - before.size()));
  row.label->setText(before);
  row.label->setCursorPosition(std::min(caret, static_cast<int>(before.size())));
  labelNote_->setText(QStringLiteral("\"%1\" left out: a Shortcut Key label holds only letters, digits, blanks "
                                     "and \"+\".")
                          .arg(refused.isEmpty() ? text : refused));
  labelNote_->show();
}

// Typing may not take a command beyond 255 characters. The field itself has
// no limit: replacing restricted characters may make a command longer.
void CDialogShortcutKeys::CommandEdited(KeyRow& row, const QString& text) {
  edited_ = true;
  const QString before = row.commandText.Before(text);
  if (static_cast<size_t>(text.size()) <= kCommandStringLimit || text.size() <= before.size()) return;
  const int cursor = row.command->cursorPosition() - static_cast<int>(text.size() - before.size());
  row.command->setText(before);
  row.command->setCursorPosition(std::max(0, cursor));
  prompt_.Show(MakePrompt(messages::kCommandTooLong, std::string(messages::kCommandTooLong.text), PromptIcon::Warning));
}

// Restricted characters become their %NN form when the field is left.
void CDialogShortcutKeys::CleanCommand(KeyRow& row) {
  bool replaced = false;
  const std::string cleaned = ReplaceRestrictedCharacters(S(row.command->text()), &replaced);
  if (!replaced) return;
  replaced_ = true;
  row.command->setText(Q(cleaned));
}

// Focus-out from a command field cleans that row; at most one row matches. Every event is passed
// on to QDialog.
bool CDialogShortcutKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut)
    for (KeyRow& row : rows_)
      if (row.command == watched) CleanCommand(row);
  return QDialog::eventFilter(watched, event);
}

void CDialogShortcutKeys::ClearAll() {
  // Marks the dialog edited, so an export writes the cleared fields rather than the stored values.
  edited_ = true;
  Show(ShortcutKeySet::Cleared());
}

void CDialogShortcutKeys::accept() {
  // Cleaning first puts the replaced text into the fields. After that StoreShortcutKeys finds
  // nothing to replace, so replaced_ supplies the earlier replacements. StoreShortcutKeys is
  // called before the ||, so the keys are always stored.
  for (KeyRow& row : rows_) CleanCommand(row);
  const bool replaced = StoreShortcutKeys(profile_, Shown()) || replaced_;
  if (replaced)
    prompt_.Show(MakePrompt(messages::kShortcutRestricted, std::string(messages::kShortcutRestricted.text),
                            PromptIcon::Information));
  QDialog::accept();
}

// With no import action nothing happens. Warnings are shown even when the import fails; a
// successful import marks the dialog edited and focuses F1's label on the current tab.
void CDialogShortcutKeys::ImportFrom(const std::string& path) {
  if (!files_.importFile) return;
  const auto keys = files_.importFile(path);
  ShowErrors(prompt_, keys.warnings);
  if (!keys) {  // a failed import changes no field
    prompt_.Show(ToPrompt(keys.error()));
    return;
  }
  edited_ = true;
  Show(*keys);
  Row({tabs_->currentIndex() == 0 ? ShortcutBar::Ctrl : ShortcutBar::Shift, 1}).label->setFocus();
}

void CDialogShortcutKeys::ExportTo(const std::string& path) {
  // A path needs a '/'. Everything up to and including the last one is stored as SaveFilePath
  // before any export is tried; for example, "/home/u/keys.lk" stores "/home/u/".
  if (path.find('/') == std::string::npos) {
    prompt_.Show(
        MakePrompt(messages::kInvalidPathName, std::string(messages::kInvalidPathName.text), PromptIcon::Warning));
    return;
  }
  PutSetting(profile_, settings::SaveFilePath, path.substr(0, path.rfind('/') + 1));
  // Unedited pages export what is stored, uncut.
  if (!files_.exportFile) return;
  if (const auto error = files_.exportFile(path, edited_ ? Shown() : ReadStoredShortcutKeys(profile_)))
    prompt_.Show(ToPrompt(*error));
}

void CDialogShortcutKeys::ChooseImportFile() {
  // The chooser opens in the folder last stored in SaveFilePath; an empty path means nothing was
  // chosen.
  const QString path = ChooseFile(this, &profile_,
                                  {FileKind::KeyFiles,
                                   false,
                                   QStringLiteral("Open"),
                                   QStringLiteral("*.lk (*.lk);;All Files (*)"),
                                   {},
                                   GetSetting(profile_, settings::SaveFilePath)});
  if (!path.isEmpty()) ImportFrom(S(path));
}

void CDialogShortcutKeys::ChooseExportFile() {
  const QString path = ChooseFile(this, &profile_,
                                  {FileKind::KeyFiles,
                                   true,
                                   QStringLiteral("Browse"),
                                   QStringLiteral("*.lk (*.lk);;All Files (*)"),
                                   {},
                                   GetSetting(profile_, settings::SaveFilePath)});
  if (!path.isEmpty()) ExportTo(S(path));
}

}  // namespace lintrova
