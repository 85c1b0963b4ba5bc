/*
 * An editable combo box whose items mirror a RecentList, and whose typed text is completed from
 * that list instead of by a QCompleter. keyPressEvent first records whether the key erases; the
 * line edit's textEdited then reaches Complete, which reads that flag. After AttachStore, a
 * StoredRecentList drives the items through its show callbacks, and AddToMRU copies its list back
 * for completion.
 */
#include "ui/qt/combo_box_cus.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace lintrova {

CComboBoxCus::CComboBoxCus(QWidget* parent, int limit) : QComboBox(parent), list_(limit) {
  setEditable(true);
  // Enter does not insert the text as an item; only AddToList and the stored list change the
  // items.
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);  // completion follows the list's own rule, below
  connect(lineEdit(), &QLineEdit::textEdited, this, &CComboBoxCus::Complete);
}

int CComboBoxCus::AddToList(const QString& text) {
  const int index = list_.AddToList(text.toStdString());
  // An empty text gives -1 and leaves the list and the items unchanged.
  if (index < 0) return index;
  RefreshItems();
  setCurrentIndex(0);
  return index;
}

void CComboBoxCus::SetList(const RecentList& list) {
  list_ = list;
  RefreshItems();
  if (count() > 0) setCurrentIndex(0);
}

void CComboBoxCus::RefreshItems() {
  // Blocks the box's signals while clear() and addItem() run, and puts back the edit text that
  // clear() wipes.
  const QSignalBlocker block(this);
  const QString text = currentText();
  clear();
  for (const auto& entry : list_.Entries()) addItem(QString::fromStdString(entry));
  setEditText(text);
}

void CComboBoxCus::AttachStore(ProfileStore& store, UserPrompt& prompt) {
  stored_ = std::make_unique<StoredRecentList>(store, prompt);
  stored_->SetShowItem([this] { clear(); },
                       [this](const std::string& item) {
                         addItem(QString::fromStdString(item));
                         return true;
                       });
}

void CComboBoxCus::SetMRURegKey(const QString& section) {
  if (stored_) stored_->SetMRURegKey(section.toStdString());
}

bool CComboBoxCus::SetMRUValueFormat(const QString& format) {
  return stored_ && stored_->SetMRUValueFormat(format.toStdString());
}

bool CComboBoxCus::SetMaxMRUSize(int size) { return stored_ && stored_->SetMaxMRUSize(size); }

void CComboBoxCus::SetAutoRefreshAfterAdd(bool on) {
  if (stored_) stored_->SetAutoRefreshAfterAdd(on);
}

void CComboBoxCus::SetAutoSaveAfterAdd(bool on) {
  if (stored_) stored_->SetAutoSaveAfterAdd(on);
}

bool CComboBoxCus::AddToMRU(const QString& text) {
  if (!stored_ || !stored_->AddToMRU(text.toStdString())) return false;
  // Completion follows the stored list; the items were shown by the
  // refresh when that switch is on.
  list_ = stored_->List();
  if (count() > 0) setCurrentIndex(0);
  return true;
}

bool CComboBoxCus::SaveMRU() { return stored_ && stored_->SaveMRU(); }

void CComboBoxCus::keyPressEvent(QKeyEvent* event) {
  // Set before the base class handles the key, because that handling emits textEdited and Complete
  // reads this flag.
  lastKeyErases_ = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
  QComboBox::keyPressEvent(event);
}

void CComboBoxCus::Complete(const QString& typed) {
  if (!autoComplete_ || lastKeyErases_ || typed.isEmpty()) return;
  const auto match = list_.Complete(typed.toStdString());
  if (!match) return;
  const QString full = QString::fromStdString(*match);
  const QSignalBlocker block(lineEdit());
  lineEdit()->setText(full);
  // Selects the added tail: typed "ab" completed to "abcdef" selects 4 characters from position 2.
  lineEdit()->setSelection(static_cast<int>(typed.size()), static_cast<int>(full.size() - typed.size()));
}

}  // namespace lintrova
