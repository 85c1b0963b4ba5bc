// The find bar over a pane (Edit > Find, Ctrl+F): the text to find (plain,
// or bytes in the %NN notation), "Match case", Previous and Next, and how
// many matches the pane's whole scrollback holds ("3 of 12"). Enter finds
// the next match, Shift+Enter the previous one, Escape closes the bar and
// gives the pane the focus back.
//
// Each search reads the pane's text afresh, so text that arrived since, or
// that left the scrollback, is accounted for. A shown match is selected in
// the pane; the window then stops automatic scrolling so that new traffic
// does not carry the match away (Tab brings it back, as after scrolling).
//
// Window thread only.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "traffic/pane_search.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTextDocument;
class QToolButton;

namespace lintrova {

// The pane's text as bytes, one per character: control pictures back to
// their control bytes, every line end "\n". Offsets are the document's
// character positions.
std::string PaneBytes(const QTextDocument& document);

class FindBar : public QWidget {
  Q_OBJECT

 public:
  explicit FindBar(QWidget* parent = nullptr);

  // The pane searched; the bar shows over it.
  void SetPane(QPlainTextEdit* pane) { pane_ = pane; }
  QPlainTextEdit* pane() const { return pane_; }
  // Shows the bar with its text selected and the focus in it.
  void Open();
  void Close();

  // Moves to the next (previous) match from the pane's selection and
  // selects it; false when there is none.
  bool FindNext();
  bool FindPrevious();
  // The matches of the last search, as offsets in the pane's text.
  const std::vector<size_t>& Matches() const { return matches_; }

  QLineEdit* field() const { return field_; }
  QCheckBox* matchCase() const { return matchCase_; }
  QLabel* countLabel() const { return count_; }

 signals:
  // A match was selected in the pane.
  void matchShown();
  void closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Step { Next, Previous, FromStart };
  bool Search(Step step);
  void Show(size_t index);

  QPlainTextEdit* pane_ = nullptr;
  QLineEdit* field_;
  QCheckBox* matchCase_;
  QToolButton* previous_;
  QToolButton* next_;
  QToolButton* close_;
  QLabel* count_;
  std::vector<size_t> matches_;
  size_t length_ = 0;
};

}  // namespace lintrova
