// The pane font as Qt draws it: the stored face when the system has it,
// else the system's fixed-pitch font, at the stored point size.
#pragma once

#include <QFont>

#include "settings/settings.h"

namespace lintrova {

QFont ToQFont(const PaneFont& font);
// The description stored for a face and point size chosen in the font
// dialog; the fields Qt does not know keep their values from `base`.
PaneFont FromChoice(const PaneFont& base, const QString& face, int points, bool bold);
bool IsFixedPitch(const QString& face);
// The stored face as the font fields show it: the face itself when the
// system draws it, else followed by the face that stands in for it
// ("Terminal (drawn as DejaVu Sans Mono)").
QString DrawnFaceText(const PaneFont& font);

}  // namespace lintrova
