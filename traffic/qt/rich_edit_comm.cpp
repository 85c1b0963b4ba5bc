#include "traffic/qt/rich_edit_comm.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <algorithm>

namespace lintrova {

namespace {

// The pane's vertical scroll bar. Every new line of traffic moves its range
// and value a little, mostly by less than a pixel of its handle; drawing the
// bar anew for each frame would cost more than the text. A frame moves it
// twice (the range grows, which nudges the handle up a pixel, then the
// value follows to the end, which puts it back), so the bar does not repaint
// on each change: it looks once all changes of the moment are done (a
// queued call, no timer) and repaints only when what it shows differs from
// what it last drew: the handle's place or size, whether there is anything
// to scroll, and whether either end is reached (its arrow is drawn
// disabled). While the user drags the handle it repaints at once.
class PaneScrollBar final : public QScrollBar {
 public:
  PaneScrollBar() : QScrollBar(Qt::Vertical) {}

 protected:
  void sliderChange(SliderChange change) override {
    if ((change == SliderValueChange || change == SliderRangeChange || change == SliderStepsChange) &&
        !isSliderDown()) {
      if (!checkDue_) {
        checkDue_ = true;
        QMetaObject::invokeMethod(
            this, [this] { RepaintIfChanged(); }, Qt::QueuedConnection);
      }
      return;
    }
    Remember();
    QScrollBar::sliderChange(change);
  }
  void resizeEvent(QResizeEvent* event) override {
    shown_ = {};
    QScrollBar::resizeEvent(event);
  }
  void paintEvent(QPaintEvent* event) override {
    Remember();
    QScrollBar::paintEvent(event);
  }

 private:
  struct Look {
    QRect handle;
    bool scrollable = false, atStart = false, atEnd = false;
    bool operator==(const Look&) const = default;
  };
  Look Current() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
            maximum() > minimum(), value() <= minimum(), value() >= maximum()};
  }
  void Remember() { shown_ = Current(); }
  void RepaintIfChanged() {
    checkDue_ = false;
    const Look now = Current();
    if (now == shown_) return;
    shown_ = now;
    update();
  }

  Look shown_;
  bool checkDue_ = false;
};

// Ctrl+Fn gives 2n-1, Shift+Fn gives 19+2n.
int CtrlCode(int n) { return 2 * n - 1; }
int ShiftCode(int n) { return 19 + 2 * n; }

}  // namespace

CRichEditComm::CRichEditComm(int pane, RequestQueue& requests, QWidget* parent)
    : QPlainTextEdit(parent), pane_(pane), requests_(requests) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setUndoRedoEnabled(false);
  setVerticalScrollBar(new PaneScrollBar);
  setTabChangesFocus(false);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFrameShape(QFrame::NoFrame);
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { emit userScrolled(); });
}

QString CRichEditComm::SelectedText() const {
  QString text = textCursor().selectedText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text;
}

void CRichEditComm::RepaintFrom(const QTextBlock& block) {
  if (!block.isValid() || !viewport()->isVisible()) return;
  // Above the first line shown (a frame of many lines): all of the view.
  if (block.blockNumber() < firstVisibleBlock().blockNumber()) {
    viewport()->update();
    return;
  }
  const int top = std::max(0, static_cast<int>(blockBoundingGeometry(block).translated(contentOffset()).top()));
  const int height = viewport()->height();
  if (top < height) viewport()->update(0, top, viewport()->width(), height - top);
}

bool CRichEditComm::event(QEvent* event) {
  // Tab would otherwise move the focus before keyPressEvent sees it.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
      emit tabPressed();
      return true;
    }
  }
  return QPlainTextEdit::event(event);
}

bool CRichEditComm::RouteFunctionKey(const QKeyEvent& event) {
  const int key = event.key();
  if (key < Qt::Key_F1 || key > Qt::Key_F10) return false;
  const int n = key - Qt::Key_F1 + 1;
  const bool shift = event.modifiers() & Qt::ShiftModifier;
  const bool ctrl = event.modifiers() & Qt::ControlModifier;
  if (n == 10) {
    // F10 is always consumed; with both keys held both codes are posted.
    if (ctrl) requests_.Post(WM_HOTKEY, CtrlCode(10));
    if (shift) requests_.Post(WM_HOTKEY, ShiftCode(10));
    return true;
  }
  // Shift is tested first, so Ctrl+Shift gives the Shift code.
  if (shift) {
    requests_.Post(WM_HOTKEY, ShiftCode(n));
  } else if (ctrl) {
    requests_.Post(WM_HOTKEY, CtrlCode(n));
  }
  return false;  // then the default handling (F1 opens help through the menu)
}

void CRichEditComm::keyPressEvent(QKeyEvent* event) {
  if (RouteFunctionKey(*event)) return;
  const int key = event->key();
  const auto mods = event->modifiers() & ~Qt::KeypadModifier;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F35) {
    event->ignore();
    return;
  }
  if (key == Qt::Key_Up && mods == Qt::NoModifier) {
    requests_.Post(UM_RESEND_LAST_LINE);
    return;
  }
  if (key == Qt::Key_Backspace || key == Qt::Key_Delete) return;
  if (mods == Qt::ControlModifier && (key == Qt::Key_A || key == Qt::Key_V)) return;
  // Ctrl+Shift+C and Ctrl+Shift+V copy and paste as in every terminal of
  // the desktop, besides the program's own Ctrl+Ins and Shift+Ins.
  const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
  if ((mods == Qt::ControlModifier && key == Qt::Key_Insert) || (ctrlShift && key == Qt::Key_C)) {
    const QString text = SelectedText();
    emit copyBufferTaken(text);
    if (!text.isEmpty()) requests_.Post(UM_COPY_SELECTION);
    return;
  }
  if ((mods == Qt::ShiftModifier && key == Qt::Key_Insert) || (ctrlShift && key == Qt::Key_V)) {
    requests_.Post(UM_PASTE_AND_SEND);  // the Paste accelerator, also from a pane
    return;
  }
  // Every other key with Alt, Ctrl or Meta is meant for the window (a menu
  // accelerator, perhaps of a command that is disabled just now), never for
  // the device: a stray byte can switch live equipment.
  if (mods & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) {
    event->ignore();
    return;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    emit characterTyped('\r');
    return;
  }
  if (key == Qt::Key_Escape) {
    if (EscapeMeantForTheDevice(*event)) emit characterTyped('\x1b');
    return;
  }
  const QString text = event->text();
  if (!text.isEmpty() && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7F) {
    ForwardText(text);
    return;
  }
  QPlainTextEdit::keyPressEvent(event);  // navigation and Shift+arrows
}

// Escape also closes our dialogs and menus, and the press that closed one
// (or its auto-repeat) can land in the pane the focus returns to. It goes to
// the device only when the pane has held the focus for a moment and the key
// was pressed anew.
bool CRichEditComm::EscapeMeantForTheDevice(const QKeyEvent& event) const {
  if (event.isAutoRepeat() || !focusHeld_.isValid()) return false;
  return focusHeld_.elapsed() >= escapeSettleMs_;
}

void CRichEditComm::focusInEvent(QFocusEvent* event) {
  focusHeld_.start();
  QPlainTextEdit::focusInEvent(event);
}

void CRichEditComm::focusOutEvent(QFocusEvent* event) {
  focusHeld_.invalidate();
  QPlainTextEdit::focusOutEvent(event);
}

// While hidden, the pane takes new text without laying it out or telling
// its scroll range (QtPaneOutput); it does so once it is shown.
void CRichEditComm::showEvent(QShowEvent* event) {
  QPlainTextEdit::showEvent(event);
  QAbstractTextDocumentLayout* layout = document()->documentLayout();
  emit layout->documentSizeChanged(layout->documentSize());
}

void CRichEditComm::ForwardText(const QString& text) {
  for (QChar c : text) {
    if (c.unicode() < 0x100) emit characterTyped(static_cast<char>(c.unicode()));
  }
}

void CRichEditComm::mouseReleaseEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseReleaseEvent(event);
  emit copyBufferTaken(SelectedText());
}

void CRichEditComm::contextMenuEvent(QContextMenuEvent* event) { emit contextMenuWanted(pane_, event->globalPos()); }

}  // namespace lintrova
