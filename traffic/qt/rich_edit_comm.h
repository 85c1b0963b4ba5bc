// The text control of a display pane. It never edits its own text from the
// keyboard: characters go to the terminal (through `characterTyped`), the
// function keys post shortcut codes, Up asks for the last line again, and the
// keys that would edit are swallowed. Selection with the mouse and
// Shift+arrows works as usual; Ctrl+Insert and mouse-up take the selection as
// the copy buffer. Other keys with Alt, Ctrl or Meta never reach the device,
// and Escape does only when the pane has held the focus for a moment (so the
// Escape that closed one of our windows is not sent).
//
// Lives on the window thread, like every widget.
#pragma once

#include <QElapsedTimer>
#include <QPlainTextEdit>

#include "platform/request_queue.h"

namespace lintrova {

class CRichEditComm : public QPlainTextEdit {
  Q_OBJECT

 public:
  CRichEditComm(int pane, RequestQueue& requests, QWidget* parent = nullptr);
  int pane() const { return pane_; }
  // The selection with line ends as "\n" (empty when nothing is selected).
  QString SelectedText() const;
  // Repaints the view from `block` down to its bottom, where new text went
  // in; nothing when that is below the view, all of it when `block` is
  // above the first line shown.
  void RepaintFrom(const QTextBlock& block);
  // How long the pane must have held the focus before Escape goes to the
  // device (tests shorten or lengthen it).
  void SetEscapeSettleTime(qint64 milliseconds) { escapeSettleMs_ = milliseconds; }

 signals:
  void characterTyped(char ch);
  // Tab was pressed; the window decides between restoring auto-scroll and
  // sending the character.
  void tabPressed();
  // The user moved the vertical scroll bar (or the wheel).
  void userScrolled();
  void copyBufferTaken(const QString& text);
  void contextMenuWanted(int pane, const QPoint& globalPos);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool RouteFunctionKey(const QKeyEvent& event);
  bool EscapeMeantForTheDevice(const QKeyEvent& event) const;
  void ForwardText(const QString& text);

  int pane_;
  RequestQueue& requests_;
  QElapsedTimer focusHeld_;  // running while the pane has the focus
  qint64 escapeSettleMs_ = 400;
};

}  // namespace lintrova
