// The Alt+letter keys a window offers, gathered from its real widgets: the
// underlined letters of buttons, check boxes, group boxes, tabs, labels
// with a buddy and the menu bar's titles, and the Alt accelerators of its
// actions. Two of one window on the same letter make Qt refuse both (the
// key is ambiguous) or reach the wrong field; the tests ask for none.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

namespace lintrova::testing {

// The underlined letter of a text ("Co&mmand:" -> 'M'), none for "&&".
inline QChar MnemonicOf(const QString& text) {
  for (int i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return text[i + 1].toUpper();
  }
  return {};
}

// Letter -> the texts that claim it, for one window (nested windows such
// as dialogs and menus are left to their own check).
inline QMap<QChar, QStringList> WindowMnemonics(QWidget* window, bool withAccelerators) {
  QMap<QChar, QStringList> claims;
  auto claim = [&](const QString& text, const QString& what) {
    const QChar letter = MnemonicOf(text);
    if (!letter.isNull()) claims[letter] << what + QStringLiteral(" \"") + text + QLatin1Char('"');
  };
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || !w->isVisibleTo(window)) continue;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) claim(b->text(), QStringLiteral("button"));
    if (auto* g = qobject_cast<QGroupBox*>(w)) claim(g->title(), QStringLiteral("group"));
    if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) claim(l->text(), QStringLiteral("label"));
    if (auto* t = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < t->count(); ++i) claim(t->tabText(i), QStringLiteral("tab"));
    if (auto* m = qobject_cast<QMenuBar*>(w))
      for (QAction* a : m->actions()) claim(a->text(), QStringLiteral("menu"));
  }
  if (withAccelerators) {
    for (QAction* a : window->findChildren<QAction*>()) {
      const QKeySequence key = a->shortcut();
      if (key.count() != 1 || key[0].keyboardModifiers() != Qt::AltModifier) continue;
      const int k = key[0].key();
      if (k >= Qt::Key_A && k <= Qt::Key_Z)
        claims[QChar(k)] << QStringLiteral("accelerator ") + key.toString() + QStringLiteral(" \"") + a->text() +
                                QLatin1Char('"');
    }
  }
  return claims;
}

// The letters claimed twice in one window, readable for a failure message;
// `reserved` are Alt keys that reach the window from outside (the main
// window's accelerators in a modeless window).
inline QStringList MnemonicClashes(QWidget* window, bool withAccelerators,
                                   const QMap<QChar, QStringList>& reserved = {}) {
  QMap<QChar, QStringList> claims = WindowMnemonics(window, withAccelerators);
  for (auto it = reserved.begin(); it != reserved.end(); ++it)
    if (claims.contains(it.key())) claims[it.key()] << it.value();
  QStringList clashes;
  for (auto it = claims.begin(); it != claims.end(); ++it) {
    QStringList unique = it.value();
    unique.removeDuplicates();
    if (unique.size() > 1) clashes << QStringLiteral("Alt+") + it.key() + QStringLiteral(": ") + unique.join(", ");
  }
  return clashes;
}

// A dialog's clashes page by page: each page of its tab widgets is shown in
// turn (a hidden page's letters do not count, the tabs' own always do).
// `name` heads each line of the result.
inline QStringList DialogClashes(QWidget* dialog, const QString& name, const QMap<QChar, QStringList>& reserved = {}) {
  QStringList clashes;
  auto check = [&](const QString& where) {
    for (const QString& c : MnemonicClashes(dialog, false, reserved))
      clashes << name + where + QStringLiteral(": ") + c;
  };
  const QList<QTabWidget*> tabs = dialog->findChildren<QTabWidget*>();
  if (tabs.isEmpty()) check({});
  for (QTabWidget* t : tabs) {
    const int shown = t->currentIndex();
    for (int i = 0; i < t->count(); ++i) {
      t->setCurrentIndex(i);
      check(QStringLiteral(", page \"") + t->tabText(i) + QLatin1Char('"'));
    }
    t->setCurrentIndex(shown);
  }
  clashes.removeDuplicates();
  return clashes;
}

// Within one menu, every item's letter differs.
inline QStringList MenuClashes(QMenu* menu) {
  QMap<QChar, QStringList> claims;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator() || !a->isVisible()) continue;
    const QChar letter = MnemonicOf(a->text());
    if (!letter.isNull()) claims[letter] << a->text();
    if (a->menu()) {
      const QStringList inner = MenuClashes(a->menu());
      if (!inner.isEmpty()) return inner;
    }
  }
  QStringList clashes;
  for (auto it = claims.begin(); it != claims.end(); ++it)
    if (it.value().size() > 1)
      clashes << menu->title() + QStringLiteral(": Alt+") + it.key() + QStringLiteral(" ") + it.value().join(", ");
  return clashes;
}

// The main window's accelerators, as reserved letters for its modeless windows.
inline QMap<QChar, QStringList> AltAccelerators(QWidget* mainWindow) {
  QMap<QChar, QStringList> all = WindowMnemonics(mainWindow, true);
  QMap<QChar, QStringList> accelerators;
  for (auto it = all.begin(); it != all.end(); ++it)
    for (const QString& what : it.value())
      if (what.startsWith(QStringLiteral("accelerator"))) accelerators[it.key()] << what;
  return accelerators;
}

}  // namespace lintrova::testing
