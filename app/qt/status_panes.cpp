/*
 * Builds the status bar's eight labels and keeps them fitted to the bar's width. The message label
 * stretches and ignores its text's width, and each other label gets a sunken frame. SetText and
 * SetLit change a label only when its value differs, and then call Arrange. Resizing the bar, seen
 * through the event filter, also calls Arrange. Arrange hides the greyed indicators when the bar
 * is too narrow for all of them, and shows the latency and modem-line labels only while they have
 * text.
 */
#include "app/qt/status_panes.h"

#include <QEvent>
#include <QLabel>
#include <QSizeGrip>
#include <QStatusBar>

namespace lintrova {

namespace {
// Room the bar's layout puts around each pane.
constexpr int kPaneSpacing = 8;
}  // namespace

StatusPanes::StatusPanes(QStatusBar& bar) : QObject(&bar), bar_(bar) {
  const QString initial[kCount] = {QString(),
                                   QStringLiteral("Break on %0D%0A"),
                                   QStringLiteral("CAP"),
                                   QStringLiteral("NUM"),
                                   QStringLiteral("QUORIL"),
                                   QStringLiteral("PAUSE"),
                                   QString(),
                                   QString()};
  for (int pane = 0; pane < kCount; ++pane) {
    auto* label = new QLabel(initial[pane]);
    label->setContentsMargins(6, 0, 6, 0);
    labels_[pane] = label;
    if (pane == kMessage) {
      // The message never widens the window; what it needs is made room for
      // by Arrange.
      label->setMinimumWidth(1);
      label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      bar.addWidget(label, 1);
    } else {
      label->setAlignment(Qt::AlignCenter);
      label->setFrameShape(QFrame::StyledPanel);
      label->setFrameShadow(QFrame::Sunken);
      // Indicators kBreak through kPause start greyed; kLatency and kModemLines stay enabled, so
      // Arrange counts them as lit whenever they have text.
      label->setEnabled(pane >= kLatency);
      bar.addPermanentWidget(label);
    }
  }
  // Resizing the bar is the only trigger apart from text and lit changes that makes the panes fit
  // again.
  bar.installEventFilter(this);
  Arrange();
}

// The menus' poll sets every pane several times a second while traffic
// flows: only a change is measured and arranged anew.
void StatusPanes::SetText(int pane, const QString& text) {
  if (labels_[pane]->text() == text) return;
  labels_[pane]->setText(text);
  Arrange();
}

void StatusPanes::SetLit(int pane, bool lit) {
  // Qt sets WA_ForceDisabled exactly when the label was disabled through setEnabled(false), so a
  // value different from `lit` means the label already shows that state.
  if (labels_[pane]->testAttribute(Qt::WA_ForceDisabled) != lit) return;  // set so already
  labels_[pane]->setEnabled(lit);
  Arrange();
}

QString StatusPanes::Text(int pane) const { return labels_[pane]->text(); }
bool StatusPanes::Lit(int pane) const { return labels_[pane]->isEnabled(); }

bool StatusPanes::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &bar_ && event->type() == QEvent::Resize) Arrange();
  // The base result is passed on, so the bar still gets its own resize.
  return QObject::eventFilter(watched, event);
}

int StatusPanes::WidthNeeded(int pane) const {
  const QLabel* label = labels_[pane];
  const QMargins margins = label->contentsMargins();
  // Example: a 40-pixel text with the 6+6 margins and a 1-pixel frame needs 40+12+2+8 = 62 pixels.
  return label->fontMetrics().horizontalAdvance(label->text()) + margins.left() + margins.right() +
         2 * label->frameWidth() + kPaneSpacing;
}

void StatusPanes::Arrange() {
  QLabel* message = labels_[kMessage];
  message->setToolTip(message->text());
  int needed = WidthNeeded(kMessage);
  int greyed = 0;
  for (int pane = kMessage + 1; pane < kCount; ++pane)
    if (pane < kLatency || !Text(pane).isEmpty()) (Lit(pane) ? needed : greyed) += WidthNeeded(pane);
  if (const auto* grip = bar_.findChild<QSizeGrip*>(); grip != nullptr && bar_.isSizeGripEnabled())
    needed += grip->sizeHint().width();
  // Example: bar 600, message with lit panes 400, greyed 250: 650 > 600, so the greyed indicators
  // are hidden.
  const bool roomForAll = bar_.width() >= needed + greyed;
  for (int pane = kMessage + 1; pane < kLatency; ++pane) labels_[pane]->setVisible(Lit(pane) || roomForAll);
  for (int pane : {kLatency, kModemLines}) labels_[pane]->setVisible(!Text(pane).isEmpty());
}

}  // namespace lintrova
