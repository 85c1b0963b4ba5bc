// The command line under the panes (View > Command Line): a whole command
// is typed, checked and seen as the bytes it becomes before it goes; Enter
// (or Send) sends it as a command string with the chosen line end (None,
// CR, LF, CR LF). In hex mode the line is hexadecimal byte pairs
// ("02 50 57 52 03"). Up and Down walk the Last Commands list, which the
// lines sent here join. The line end and the hex mode are remembered in the
// profile. Typing into the panes is not affected: they still send each
// character as it is typed.
//
// Window thread only.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "commands/command_line_text.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lintrova {

class ProfileStore;

class CommandLineBar : public QWidget {
  Q_OBJECT

 public:
  struct Collaborators {
    // Sends a command string; false when nothing was sent.
    std::function<bool(const std::string&)> send;
    // The Last Commands list, newest first.
    std::function<std::vector<std::string>()> history;
  };
  CommandLineBar(ProfileStore& profile, Collaborators collaborators, QWidget* parent = nullptr);

  // Sends what is typed; false (and the reason shown) when nothing went.
  bool Send();

  LineEnd lineEnd() const;
  void SetLineEnd(LineEnd end);
  bool hexMode() const;
  void SetHexMode(bool on);

  QLineEdit* field() const { return field_; }
  QLabel* preview() const { return preview_; }
  QComboBox* lineEndBox() const { return lineEnd_; }
  QCheckBox* hexBox() const { return hex_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdatePreview();
  void ShowProblem(const QString& text);
  void Recall(int step);
  void Remember();

  ProfileStore& profile_;
  Collaborators collaborators_;
  QLineEdit* field_;
  QComboBox* lineEnd_;
  QCheckBox* hex_;
  QPushButton* send_;
  QLabel* preview_;
  int recalled_ = -1;  // the Last Commands entry shown (0 the newest), -1 the line being typed
  QString draft_;      // the line being typed, kept while entries are recalled
};

}  // namespace lintrova
