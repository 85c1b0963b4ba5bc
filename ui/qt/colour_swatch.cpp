/*
 * Shows and edits a colour held as an int with red in the low byte, green above it and blue above
 * that. A click opens the colour chooser, and a confirmed choice is stored, repainted and sent
 * through colourChosen.
 */
#include "ui/qt/colour_swatch.h"

#include <QColorDialog>
#include <QPainter>

namespace lintrova {

ColourSwatch::ColourSwatch(int colour, QWidget* parent) : QPushButton(parent), colour_(colour) {
  setFixedSize(48, 24);
  connect(this, &QPushButton::clicked, this, &ColourSwatch::Choose);
}

// Example: 0x00FF00 gives red 0, green 255, blue 0, and FromQColor packs it back the same way.
QColor ColourSwatch::ToQColor(int c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

int ColourSwatch::FromQColor(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

void ColourSwatch::SetColour(int colour) {
  colour_ = colour;
  update();
}

void ColourSwatch::Choose() {
  const QColor chosen = QColorDialog::getColor(ToQColor(colour_), this, tr("Color"));
  // A cancelled chooser gives an invalid colour, so nothing changes and no signal is sent.
  if (!chosen.isValid()) return;
  SetColour(FromQColor(chosen));
  emit colourChosen(colour_);
}

void ColourSwatch::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  QPainter painter(this);
  const QRect inner = rect().adjusted(6, 5, -6, -5);
  painter.fillRect(inner, isEnabled() ? ToQColor(colour_) : palette().color(QPalette::Disabled, QPalette::Button));
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawRect(inner.adjusted(0, 0, -1, -1));
}

}  // namespace lintrova
