#include "traffic/qt/pane_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QObject>

namespace lintrova {

namespace {
constexpr int kFixedPitchFamily = 0x31;     // fixed pitch, modern family
constexpr int kVariablePitchFamily = 0x22;  // variable pitch, swiss family
}  // namespace

QFont ToQFont(const PaneFont& stored) {
  const QString face = QString::fromStdString(stored.face);
  QFont font = QFontDatabase::hasFamily(face) ? QFont(face) : QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // A negative stored height is a pixel height, a positive one points.
  if (stored.height > 0) font.setPointSize(stored.height);
  else if (stored.height < 0) font.setPixelSize(-stored.height);
  font.setBold(stored.weight >= 600);
  font.setStyleHint(QFont::TypeWriter);
  // Traffic is drawn as a terminal draws it, character by character: no
  // ligatures or kerning, which also spares the shaping of every new line
  // (text that needs shaping, such as Arabic, is still shaped).
  font.setStyleStrategy(QFont::PreferNoShaping);
  return font;
}

PaneFont FromChoice(const PaneFont& base, const QString& face, int points, bool bold) {
  PaneFont font = base;
  font.face = face.left(31).toStdString();
  font.height = points;
  font.weight = bold ? 700 : 400;
  font.pitchAndFamily = IsFixedPitch(face) ? kFixedPitchFamily : kVariablePitchFamily;
  return font;
}

bool IsFixedPitch(const QString& face) { return QFontDatabase::isFixedPitch(face); }

QString DrawnFaceText(const PaneFont& font) {
  const QString stored = QString::fromStdString(font.face);
  const QString drawn = QFontInfo(ToQFont(font)).family();
  if (drawn.compare(stored, Qt::CaseInsensitive) == 0) return stored;
  return QObject::tr("%1 (drawn as %2)").arg(stored, drawn);
}

}  // namespace lintrova
