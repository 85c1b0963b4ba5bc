#include "app/qt/status_panes.h"

#include <QLabel>
#include <QStatusBar>

namespace lintrova {

StatusPanes::StatusPanes(QStatusBar& bar) : QObject(&bar) {
  const QString initial[kCount] = {QString(), QStringLiteral("Break on %0D%0A"), QStringLiteral("CAP"),
                                   QStringLiteral("NUM"), QStringLiteral("QUORIL"), QStringLiteral("PAUSE")};
  for (int pane = 0; pane < kCount; ++pane) {
    auto* label = new QLabel(initial[pane]);
    label->setContentsMargins(6, 0, 6, 0);
    labels_[pane] = label;
    if (pane == kMessage) {
      bar.addWidget(label, 1);
    } else {
      label->setAlignment(Qt::AlignCenter);
      label->setFrameShape(QFrame::StyledPanel);
      label->setFrameShadow(QFrame::Sunken);
      label->setEnabled(false);
      bar.addPermanentWidget(label);
    }
  }
}

void StatusPanes::SetText(int pane, const QString& text) { labels_[pane]->setText(text); }
void StatusPanes::SetLit(int pane, bool lit) { labels_[pane]->setEnabled(lit); }
QString StatusPanes::Text(int pane) const { return labels_[pane]->text(); }
bool StatusPanes::Lit(int pane) const { return labels_[pane]->isEnabled(); }

}  // namespace lintrova
