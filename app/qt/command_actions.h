// Turns the command table into Qt actions, the menu bar and the four tool
// bars ("Main", "SCRIPT", "CONTROL", "SHIFT"). Every action carries its
// command number; triggering one calls the window's dispatcher with it.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <map>

#include "app/window_commands.h"

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

namespace lintrova {

// Shortcut buttons: Ctrl+F1..F10 are 32779..32788, Shift+F1..F10 32789..32798.
inline constexpr int kCtrlShortcutFirst = 32779;
inline constexpr int kShiftShortcutFirst = 32789;
int ShortcutCode(int commandId);  // WM_HOTKEY code, 0 for other commands

// The tool tip "Ctrl+F1: text", the text cut to 20 characters and "...".
QString ShortcutToolTip(const QString& keyName, const QString& text);

class CommandActions : public QObject {
  Q_OBJECT

 public:
  CommandActions(QMainWindow& window, bool maker, std::function<void(int)> dispatch);

  QAction* action(int id) const;
  const std::map<int, QAction*>& actions() const { return actions_; }
  QToolBar* mainBar() const { return mainBar_; }
  QToolBar* scriptBar() const { return scriptBar_; }
  QToolBar* controlBar() const { return controlBar_; }
  QToolBar* shiftBar() const { return shiftBar_; }
  // Relabels the shortcut buttons: labels[0..9] Ctrl, [10..19] Shift;
  // tips likewise.
  void SetShortcutLabels(const std::array<QString, 20>& labels, const std::array<QString, 20>& tips);
  // The bars' context menu with "Control" and "Shift".
  QMenu* BarsMenu() const { return barsMenu_; }

 private:
  QAction* MakeAction(const CommandInfo& info);
  void BuildMenus(bool maker);
  QToolBar* BuildBar(const CommandGroup& group);
  QToolBar* BuildShortcutBar(const QString& name, int firstId);

  QMainWindow& window_;
  std::function<void(int)> dispatch_;
  std::map<int, QAction*> actions_;
  QToolBar* mainBar_;
  QToolBar* scriptBar_;
  QToolBar* controlBar_;
  QToolBar* shiftBar_;
  QMenu* barsMenu_;
};

}  // namespace lintrova
