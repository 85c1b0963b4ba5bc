/*
 * A find bar that reads the pane's document as bytes, runs the pane_search functions over them and
 * selects the chosen match in the pane. Editing the text, toggling Match case, Next, Previous,
 * Enter and Shift+Enter all call Search. Search rebuilds the query and the whole match list, then
 * picks a match relative to the start of the pane's selection. Show then selects that match and
 * emits matchShown before moving the cursor. Until SetPane is called, Search only updates the
 * count label and the field colour.
 */
#include "traffic/qt/find_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

namespace lintrova {

std::string PaneBytes(const QTextDocument& document) {
  const QString raw = document.toRawText();
  // One byte per UTF-16 unit of the raw text, so an offset into the result is the same index into
  // `raw`.
  std::string bytes(static_cast<size_t>(raw.size()), '\0');
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const char16_t u = raw[i].unicode();
    char byte;
    // toRawText keeps paragraph separators as U+2029, and these become "\n" like the query's line
    // ends; control pictures map back by subtracting 0x2400, so U+240D becomes 0x0D.
    if (u == QChar::ParagraphSeparator || u == QChar::LineSeparator || u == '\n') byte = '\n';
    else if (u >= 0x2400 && u < 0x2420)  // a control byte shown as its picture
      byte = static_cast<char>(u - 0x2400);
    else if (u == 0x2421) byte = '\x7f';
    else if (u < 0x100) byte = static_cast<char>(u);
    else byte = '\x1a';  // no byte of the traffic: matches nothing typed
    bytes[static_cast<size_t>(i)] = byte;
  }
  return bytes;
}

FindBar::FindBar(QWidget* parent)
    : QWidget(parent),
      field_(new QLineEdit(this)),
      matchCase_(new QCheckBox(tr("Match case"), this)),
      previous_(new QToolButton(this)),
      next_(new QToolButton(this)),
      close_(new QToolButton(this)),
      count_(new QLabel(this)) {
  setObjectName(QStringLiteral("FindBar"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  auto* label = new QLabel(tr("Find:"), this);
  label->setBuddy(field_);
  field_->setPlaceholderText(tr("text or %NN bytes"));
  field_->setClearButtonEnabled(true);
  // The filter lets eventFilter take Enter and Escape before the line edit handles them.
  field_->installEventFilter(this);
  previous_->setText(tr("Previous"));
  previous_->setToolTip(tr("Previous match (Shift+Enter)"));
  next_->setText(tr("Next"));
  next_->setToolTip(tr("Next match (Enter)"));
  close_->setText(QStringLiteral("\u00d7"));
  close_->setToolTip(tr("Close (Esc)"));
  close_->setAutoRaise(true);
  // Wide enough for five-digit counts, so the layout does not shift as the count changes.
  count_->setMinimumWidth(count_->fontMetrics().horizontalAdvance(QStringLiteral("00000 of 00000")));
  layout->addWidget(label);
  layout->addWidget(field_, 1);
  layout->addWidget(matchCase_);
  layout->addWidget(previous_);
  layout->addWidget(next_);
  layout->addWidget(count_);
  layout->addWidget(close_);
  // textEdited fires only for the user's edits, not for setText, so setting the field from code
  // does not search.
  connect(field_, &QLineEdit::textEdited, this, [this] { Search(Step::FromStart); });
  connect(matchCase_, &QCheckBox::toggled, this, [this] { Search(Step::FromStart); });
  connect(next_, &QToolButton::clicked, this, &FindBar::FindNext);
  connect(previous_, &QToolButton::clicked, this, &FindBar::FindPrevious);
  connect(close_, &QToolButton::clicked, this, &FindBar::Close);
  hide();
}

void FindBar::Open() {
  show();
  field_->setFocus(Qt::ShortcutFocusReason);
  field_->selectAll();
  // Reopening with text already in the field searches again against the pane's current text.
  if (!field_->text().isEmpty()) Search(Step::FromStart);
}

void FindBar::Close() {
  hide();
  if (pane_ != nullptr) pane_->setFocus(Qt::OtherFocusReason);
  emit closed();
}

bool FindBar::FindNext() { return Search(Step::Next); }
bool FindBar::FindPrevious() { return Search(Step::Previous); }

// Searches the whole of the pane's text again and moves from its selection.
bool FindBar::Search(Step step) {
  matches_.clear();
  const QString typed = field_->text();
  // toLatin1 gives one byte per typed character, and characters outside Latin-1 become '?'.
  const FindQuery query = MakeFindQuery(typed.toLatin1().toStdString(), matchCase_->isChecked());
  // The expanded query length, which Show uses to select from a match's start to its end.
  length_ = query.bytes.size();
  std::optional<size_t> index;
  if (pane_ != nullptr && !query.Empty()) {
    matches_ = FindAll(PaneBytes(*pane_->document()), query);
    const QTextCursor selection = pane_->textCursor();
    const auto start = static_cast<size_t>(selection.selectionStart());
    // With the selection starting at a match at 10, FromStart looks after 9 and keeps it, Next
    // goes to the first match after 10, and Previous goes to the last match before 10.
    switch (step) {
      // Typing keeps the current match while it still matches.
      case Step::FromStart: index = NextMatch(matches_, start == 0 ? 0 : start - 1); break;
      case Step::Next: index = NextMatch(matches_, start); break;
      case Step::Previous: index = PreviousMatch(matches_, start); break;
    }
    // NextMatch looks after `from`; a match at the very start is taken too.
    if (step == Step::FromStart && start == 0 && !matches_.empty() && matches_.front() == 0) index = 0;
  }
  count_->setText(QString::fromStdString(MatchCountText(matches_, index, query.Empty())));
  QPalette palette = field_->palette();
  // A non-empty query with no match turns the field's base pink; otherwise the widget's own base
  // colour is set back.
  palette.setColor(QPalette::Base, !query.Empty() && matches_.empty() ? QColor(0xFF, 0xDD, 0xDD)
                                                                      : QWidget::palette().color(QPalette::Base));
  field_->setPalette(palette);
  // No index means an empty query, no pane or no match, and the pane's selection is left as it
  // was.
  if (!index) return false;
  Show(*index);
  return true;
}

void FindBar::Show(size_t index) {
  QTextCursor cursor(pane_->document());
  // The anchor is at the match start and the cursor at start plus length_, so exactly the match is
  // selected.
  cursor.setPosition(static_cast<int>(matches_[index]));
  cursor.setPosition(static_cast<int>(matches_[index] + length_), QTextCursor::KeepAnchor);
  emit matchShown();  // first: the window stops following new text
  pane_->setTextCursor(cursor);
  pane_->ensureCursorVisible();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (key->modifiers() & Qt::ShiftModifier) FindPrevious();
      else FindNext();
      // Returning true consumes the key, so the line edit does not also act on it.
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      Close();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace lintrova
