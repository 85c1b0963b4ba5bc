// The editable combo box that remembers recent entries. It shows the list of
// a RecentList (newest first, a limit, case-insensitive replacement) and
// completes typed text from it: the first entry beginning with what was typed
// fills the field, with the completed tail selected so that typing on
// replaces it. Backspace and Delete never complete.
#pragma once

#include <QComboBox>

#include <memory>

#include "ui/recent_list.h"

namespace lintrova {

class CComboBoxCus : public QComboBox {
  Q_OBJECT

 public:
  explicit CComboBoxCus(QWidget* parent = nullptr, int limit = 5);

  // Adds `text` on top of the list (see RecentList::AddToList) and shows it.
  int AddToList(const QString& text);
  // Replaces the whole list.
  void SetList(const RecentList& list);
  const RecentList& List() const { return list_; }
  // Sets what typed text completes from, leaving the items as they are
  // (items the owner shows with data of their own).
  void SetCompletionList(const RecentList& list) { list_ = list; }

  void SetAutoComplete(bool on) { autoComplete_ = on; }

  // The stored form (see StoredRecentList): the list lives in `store` under
  // a section and a key format with "%d"; refusals go to `prompt`. After
  // AttachStore the methods below work; before it they refuse nothing and
  // do nothing (AddToMRU returns false).
  void AttachStore(ProfileStore& store, UserPrompt& prompt);
  void SetMRURegKey(const QString& section);
  bool SetMRUValueFormat(const QString& format);
  bool SetMaxMRUSize(int size);
  void SetAutoRefreshAfterAdd(bool on);
  void SetAutoSaveAfterAdd(bool on);
  bool AddToMRU(const QString& text);
  bool SaveMRU();
  const StoredRecentList* Stored() const { return stored_.get(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Complete(const QString& typed);
  void RefreshItems();

  RecentList list_;
  std::unique_ptr<StoredRecentList> stored_;
  bool autoComplete_ = true;
  bool lastKeyErases_ = false;
};

}  // namespace lintrova
