#include "traffic/qt/pane_views.h"

#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

#include "ui/qt/light_page.h"

namespace lintrova {

CaptionBar::CaptionBar(QWidget* parent) : QWidget(parent) {
  setFixedHeight(kCaptionBarHeight);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void CaptionBar::SetText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  update();
}

QSize CaptionBar::sizeHint() const { return {100, kCaptionBarHeight}; }

void CaptionBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  const QRect r = rect();
  painter.fillRect(r, pal.color(QPalette::Button));
  // A raised edge: light top and left, dark bottom and right.
  painter.setPen(pal.color(QPalette::Light));
  painter.drawLine(r.topLeft(), r.topRight());
  painter.drawLine(r.topLeft(), r.bottomLeft());
  painter.setPen(pal.color(QPalette::Dark));
  painter.drawLine(r.bottomLeft(), r.bottomRight());
  painter.drawLine(r.topRight(), r.bottomRight());
  painter.setPen(pal.color(QPalette::ButtonText));
  QFont font = this->font();
  font.setBold(true);
  painter.setFont(font);
  const QString shown = painter.fontMetrics().elidedText(text_, Qt::ElideRight, r.width() - 4);
  painter.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  emit painted();
}

CPaneView::CPaneView(int pane, RequestQueue& requests, QWidget* parent)
    : QWidget(parent), caption_(new CaptionBar(this)), edit_(new CRichEditComm(pane, requests, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(caption_);
  layout->addWidget(edit_, 1);
  // The stored colours (black time stamps, red commands, blue responses) are
  // chosen for a light page.
  KeepLightPage(*edit_);
  // The caption bar is always painted when the view is; its first paint is
  // the view's.
  connect(caption_, &CaptionBar::painted, this, [this] {
    if (painted_) return;
    painted_ = true;
    emit firstPainted();
  });
}

void CPaneView::HostFindBar(QWidget* bar) {
  if (bar->parentWidget() == this) return;
  if (QWidget* previous = bar->parentWidget(); previous != nullptr && previous->layout() != nullptr)
    previous->layout()->removeWidget(bar);
  static_cast<QVBoxLayout*>(layout())->insertWidget(1, bar);
}

}  // namespace lintrova
