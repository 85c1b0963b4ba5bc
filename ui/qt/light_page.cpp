#include "ui/qt/light_page.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPalette>

namespace lintrova {

namespace {

const QColor kLink(0, 0, 0xCC);

bool IsLight(const QPalette& palette) {
  return palette.color(QPalette::Base) == Qt::white && palette.color(QPalette::Text) == Qt::black &&
         palette.color(QPalette::Link) == kLink;
}

void MakeLight(QWidget& widget) {
  if (IsLight(widget.palette())) return;
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::Link, kLink);
  widget.setPalette(palette);
}

// Watches the area and its viewport; a palette change that darkens either
// is undone (the second change it causes finds the page light and stops).
class LightPageKeeper final : public QObject {
 public:
  explicit LightPageKeeper(QObject* parent) : QObject(parent) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::PaletteChange)
      if (auto* widget = qobject_cast<QWidget*>(watched)) MakeLight(*widget);
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void KeepLightPage(QAbstractScrollArea& area) {
  auto* keeper = new LightPageKeeper(&area);
  for (QWidget* widget : {static_cast<QWidget*>(&area), area.viewport()}) {
    MakeLight(*widget);
    widget->installEventFilter(keeper);
  }
}

}  // namespace lintrova
