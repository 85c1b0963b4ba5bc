// The "Shortcut Keys Dialog": two tabs, "Control" and "Shift", each with ten
// rows of a label (10 characters: letters, digits, blanks and "+") and a
// command (255 characters, restricted characters turned into %NN when the
// field is left). Import and Export exchange the keys with a ".lk" file;
// nothing reaches the settings store until OK.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "commands/shortcut_keys.h"
#include "platform/profile_store.h"
#include "platform/system_error.h"
#include "platform/user_prompt.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace lintrova {

// The file side, which lives above this folder. Each returns what went wrong
// (and an import its notes), and the dialog shows it.
struct ShortcutKeyFileActions {
  std::function<Result<ShortcutKeySet>(const std::string& path)> importFile;
  // Appends ".lk" when the path lacks it.
  std::function<std::optional<SystemError>(const std::string& path, const ShortcutKeySet& keys)> exportFile;
};

class CDialogShortcutKeys : public QDialog {
  Q_OBJECT

 public:
  CDialogShortcutKeys(ProfileStore& profile, UserPrompt& prompt, ShortcutKeyFileActions files,
                      QWidget* parent = nullptr);
  ~CDialogShortcutKeys() override;

  // Stores the forty values; tells when restricted characters were replaced.
  void accept() override;

  // What Import... and Export... do after their file dialogs.
  void ImportFrom(const std::string& path);
  void ExportTo(const std::string& path);
  void ClearAll();

  ShortcutKeySet Shown() const;
  QTabWidget* tabs() const { return tabs_; }
  QLineEdit* labelEdit(ShortcutKeyId key) const { return Row(key).label; }
  QLineEdit* commandEdit(ShortcutKeyId key) const { return Row(key).command; }
  QPushButton* button(const QString& text) const;
  // The note under the pages that tells of a refused label character
  // (hidden while there is nothing to tell).
  QLabel* labelNote() const { return labelNote_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A field's text before the user's edit, whichever of textChanged and
  // textEdited the field emits first.
  struct TextHistory {
    QString current, previous;
    void Changed(const QString& text) {
      previous = current;
      current = text;
    }
    const QString& Before(const QString& edited) const { return current == edited ? previous : current; }
  };
  struct KeyRow {
    QLineEdit* label = nullptr;
    QLineEdit* command = nullptr;
    TextHistory labelText, commandText;
  };

  QWidget* BuildPage(ShortcutBar bar);
  void Show(const ShortcutKeySet& keys);
  void LabelEdited(KeyRow& row, const QString& text);
  void CommandEdited(KeyRow& row, const QString& text);
  void CleanCommand(KeyRow& row);
  void ChooseImportFile();
  void ChooseExportFile();
  const KeyRow& Row(ShortcutKeyId key) const;
  KeyRow& Row(ShortcutKeyId key);

  ProfileStore& profile_;
  UserPrompt& prompt_;
  ShortcutKeyFileActions files_;
  QTabWidget* tabs_;
  QLabel* labelNote_ = nullptr;
  const void* noteRow_ = nullptr;  // the row whose refused character the note tells of
  std::array<KeyRow, 2 * kShortcutKeysPerBar> rows_;
  bool edited_ = false;    // a page changed since the dialog opened
  bool replaced_ = false;  // a command field had restricted characters replaced
};

}  // namespace lintrova
