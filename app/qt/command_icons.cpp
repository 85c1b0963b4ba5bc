/*
 * Builds command icons. CommandIcon asks the desktop theme first, using ThemeName's fixed table of
 * names, and falls back to DrawnCommandIcon. DrawnCommandIcon looks the id up in the Drawings map
 * of painter lambdas. Each lambda draws on the 24 x 24 grid with the shared helpers and colour
 * constants, and Render scales that grid to any pixel size, so one drawing serves every size. An
 * id with neither a theme name nor a drawing gets an empty QIcon.
 */
#include "app/qt/command_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>
#include <map>

#include "app/window_commands.h"

namespace lintrova {

namespace {

using Painter = std::function<void(QPainter&)>;

// All drawings are made on a 24 x 24 grid.
const QColor kInk(60, 64, 72);
const QColor kBlue(38, 110, 200);
const QColor kGreen(40, 160, 70);
const QColor kRed(210, 50, 50);
const QColor kPaper(250, 250, 250);

// Outlines a page in r with its top-right corner cut off by 5 units, filled with kPaper. Pen and
// brush stay set afterwards, so later drawing in the same lambda inherits them unless it sets its
// own.
void Page(QPainter& p, QRectF r) {
  p.setPen(QPen(kInk, 1.4));
  p.setBrush(kPaper);
  QPainterPath path;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - 5, r.top());
  path.lineTo(r.right(), r.top() + 5);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.drawPath(path);
}

// Draws count pale lines inside r, the first 7 units below its top and each next one 3.5 lower,
// inset 3 on each side. For r = {4, 3, 14, 18} and count 3, the lines sit at y 10, 13.5 and 17,
// from x 7 to 15.
void Lines(QPainter& p, QRectF r, int count) {
  p.setPen(QPen(kInk.lighter(160), 1.2));
  for (int i = 0; i < count; ++i) {
    const double y = r.top() + 7 + i * 3.5;
    p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
  }
}

// Draws a window frame with a blue title strip. vertical adds a divider at x 12 and horizontal one
// at y 14, so the four flag combinations give the four layout icons in the map.
void Layout(QPainter& p, bool vertical, bool horizontal) {
  p.setPen(QPen(kInk, 1.6));
  p.setBrush(kPaper);
  p.drawRect(QRectF(3, 4, 18, 16));
  p.fillRect(QRectF(3.8, 4.8, 16.4, 3), kBlue);
  p.setPen(QPen(kBlue, 1.8));
  if (vertical) p.drawLine(QPointF(12, 8), QPointF(12, 20));
  if (horizontal) p.drawLine(QPointF(3, 14), QPointF(21, 14));
}

// Text is centred in the whole grid and pixelSize is in grid units, so Render's scaling enlarges
// the text with the pixmap. The named font is only a request, and Qt substitutes another if it is
// missing.
void Text(QPainter& p, const QString& text, const QColor& colour, int pixelSize) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixelSize);
  font.setBold(true);
  p.setFont(font);
  p.setPen(colour);
  p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, text);
}

// Joined, the two bodies span x 7 to 12 and 12 to 17 and touch. Broken, they move to 5 to 10 and
// 14 to 19, the cable splits into two stubs, and a red slash crosses the gap between x 10 and 14.
void Link(QPainter& p, bool broken) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(broken ? kRed : kGreen, 2.6, Qt::SolidLine, Qt::RoundCap));
  if (broken) {
    p.drawLine(QPointF(3, 12), QPointF(9, 12));
    p.drawLine(QPointF(15, 12), QPointF(21, 12));
    p.setPen(QPen(kRed, 1.6));
    p.drawLine(QPointF(10, 7), QPointF(14, 17));
  } else {
    p.drawLine(QPointF(3, 12), QPointF(21, 12));
  }
  p.setPen(QPen(kInk, 1.4));
  p.setBrush(broken ? kRed.lighter(150) : kGreen.lighter(150));
  p.drawRoundedRect(QRectF(broken ? 5 : 7, 8, 5, 8), 1.5, 1.5);
  p.drawRoundedRect(QRectF(broken ? 14 : 12, 8, 5, 8), 1.5, 1.5);
}

// A function-local static, built on the first call and kept for the program's life. Any cmd id not
// listed here has no drawn icon.
const std::map<int, Painter>& Drawings() {
  using namespace cmd;
  static const std::map<int, Painter> drawings = {
      {kNew,
       [](QPainter& p) {
         // The green plus is drawn after the page, so it overlaps the page's lower-right edge.
         Page(p, {5, 3, 14, 18});
         p.setPen(QPen(kGreen, 2.4));
         p.drawLine(QPointF(17, 14), QPointF(17, 22));
         p.drawLine(QPointF(13, 18), QPointF(21, 18));
       }},
      {kSave,
       [](QPainter& p) {
         p.setPen(QPen(kInk, 1.4));
         p.setBrush(kBlue);
         p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
         p.setBrush(kPaper);
         p.drawRect(QRectF(7, 4, 10, 6));
         p.drawRect(QRectF(6, 13, 12, 7));
       }},
      {kCopy,
       [](QPainter& p) {
         // The back page is drawn first, so the front page, offset by 6 and 4, covers its lower
         // right; the lines go on the front page only.
         Page(p, {3, 3, 12, 14});
         Page(p, {9, 7, 12, 14});
         Lines(p, {9, 7, 12, 14}, 3);
       }},
      {kPaste,
       [](QPainter& p) {
         p.setPen(QPen(kInk, 1.4));
         p.setBrush(QColor(190, 140, 80));
         p.drawRoundedRect(QRectF(4, 4, 16, 18), 2, 2);
         p.setBrush(kPaper);
         p.drawRect(QRectF(7, 8, 10, 12));
         p.setBrush(kInk);
         p.drawRect(QRectF(9, 2.5, 6, 3));
       }},
      {kConnect, [](QPainter& p) { Link(p, false); }},
      {kDisconnect, [](QPainter& p) { Link(p, true); }},
      {kNoSplit, [](QPainter& p) { Layout(p, false, false); }},
      {kHorizontal, [](QPainter& p) { Layout(p, false, true); }},
      {kVertical, [](QPainter& p) { Layout(p, true, false); }},
      {kFourViews, [](QPainter& p) { Layout(p, true, true); }},
      {kTimeStamp,
       [](QPainter& p) {
         p.setPen(QPen(kInk, 1.6));
         p.setBrush(kPaper);
         p.drawEllipse(QPointF(12, 12), 9, 9);
         p.setPen(QPen(kBlue, 2, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(12, 12), QPointF(12, 6));
         p.drawLine(QPointF(12, 12), QPointF(16, 14));
       }},
      {kHexadecimal, [](QPainter& p) { Text(p, QStringLiteral("0x"), kBlue, 13); }},
      {kLog,
       [](QPainter& p) {
         Page(p, {4, 3, 14, 18});
         Lines(p, {4, 3, 14, 18}, 3);
         // No pen, so the red dot has no outline over the page.
         p.setPen(Qt::NoPen);
         p.setBrush(kRed);
         p.drawEllipse(QPointF(17, 17), 4, 4);
       }},
      {kClearAll,
       [](QPainter& p) {
         Page(p, {4, 3, 14, 18});
         p.setPen(QPen(kRed, 2.6, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(13, 13), QPointF(20, 20));
         p.drawLine(QPointF(20, 13), QPointF(13, 20));
       }},
      {kHelp,
       [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(kBlue);
         p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
         Text(p, QStringLiteral("?"), Qt::white, 15);
       }},
      {kRtsLow,
       [](QPainter& p) {
         Text(p, QStringLiteral("RTS"), kInk, 8);
         p.setPen(QPen(kRed, 2));
         p.drawLine(QPointF(4, 20), QPointF(20, 20));
       }},
      {kPlay,
       [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(kGreen);
         p.drawPolygon(QPolygonF({QPointF(7, 4), QPointF(20, 12), QPointF(7, 20)}));
       }},
      {kStopScript, [](QPainter& p) { p.fillRect(QRectF(6, 6, 12, 12), kRed); }},
      {kPause,
       [](QPainter& p) {
         p.fillRect(QRectF(6, 5, 4, 14), kBlue);
         p.fillRect(QRectF(14, 5, 4, 14), kBlue);
       }},
      {kSingleStep,
       [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(kGreen);
         p.drawPolygon(QPolygonF({QPointF(5, 5), QPointF(15, 12), QPointF(5, 19)}));
         p.fillRect(QRectF(16, 5, 3, 14), kBlue);
       }},
      {kAsciiChart, [](QPainter& p) { Text(p, QStringLiteral("A"), kBlue, 15); }},
  };
  return drawings;
}

// Paints one drawing into a transparent square pixmap that is size pixels wide. The scale factor
// size / 24 maps the grid onto it: for 48 it is 2, so (12, 12) lands at (24, 24). Antialiasing
// keeps the fractional coordinates smooth at 16 pixels, where the factor is 2/3.
QPixmap Render(const Painter& paint, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 24.0, size / 24.0);
  paint(painter);
  return pixmap;
}

// Gives icon-theme names only for the ids that have a standard counterpart. Every other id returns
// nullptr and always uses the drawn icon.
const char* ThemeName(int id) {
  using namespace cmd;
  switch (id) {
    case kNew: return "document-new";
    case kSave: return "document-save";
    case kCopy: return "edit-copy";
    case kPaste: return "edit-paste";
    case kClearAll: return "edit-clear-all";
    case kHelp: return "help-contents";
    case kPlay: return "media-playback-start";
    case kStopScript: return "media-playback-stop";
    case kPause: return "media-playback-pause";
    case kSingleStep: return "media-skip-forward";
    default: return nullptr;
  }
}

}  // namespace

// An unknown id returns a null QIcon at once. A known id gets one rendered pixmap at each of 16,
// 24, 32 and 48 pixels, so Qt can pick the closest size for each button.
QIcon DrawnCommandIcon(int commandId) {
  const auto& drawings = Drawings();
  const auto it = drawings.find(commandId);
  if (it == drawings.end()) return {};
  QIcon icon;
  for (int size : {16, 24, 32, 48}) icon.addPixmap(Render(it->second, size));
  return icon;
}

// The theme icon is used only when ThemeName gives a name and the current theme actually has that
// icon. Otherwise the drawn icon is used, which is empty for ids absent from Drawings.
QIcon CommandIcon(int commandId) {
  if (const char* name = ThemeName(commandId); name && QIcon::hasThemeIcon(QString::fromLatin1(name)))
    return QIcon::fromTheme(QString::fromLatin1(name));
  return DrawnCommandIcon(commandId);
}

}  // namespace lintrova
