/*
 * Builds Qt actions from the command table and places them into the menu bar and four tool bars.
 * Every triggered action calls dispatch_ with its command number. actions_ maps numbers to
 * actions. The table's commands get icons, shortcuts and tips there, while the twenty shortcut-bar
 * actions start without text until SetShortcutLabels relabels them. Maker-only commands get no
 * action, so action() returns null for them and the menus and bars skip them.
 */
#include "app/qt/command_actions.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

#include "app/qt/command_icons.h"

namespace lintrova {

int ShortcutCode(int id) {
  // Ctrl keys map to the odd codes 1 to 19 and Shift keys to the odd codes 21 to 39. For example,
  // Ctrl+F1 gives 2*1-1 = 1 and Shift+F1 gives 19+2*1 = 21.
  if (id >= kCtrlShortcutFirst && id < kCtrlShortcutFirst + 10) return 2 * (id - kCtrlShortcutFirst + 1) - 1;
  if (id >= kShiftShortcutFirst && id < kShiftShortcutFirst + 10) return 19 + 2 * (id - kShiftShortcutFirst + 1);
  return 0;
}

QString ShortcutToolTip(const QString& keyName, const QString& text) {
  // A 26-character text keeps its first 20 characters plus "..."; the whole tip is then cut to 80
  // characters.
  const QString shown = text.size() > 20 ? text.left(20) + QStringLiteral("...") : text;
  return QStringLiteral("%1: %2").arg(keyName, shown).left(80);
}

CommandActions::CommandActions(QMainWindow& window, bool maker, std::function<void(int)> dispatch)
    : QObject(&window), window_(window), dispatch_(std::move(dispatch)) {
  for (const CommandInfo& info : AllCommands()) {
    if (info.makerOnly && !maker) continue;
    actions_[info.id] = MakeAction(info);
  }
  BuildMenus(maker);
  mainBar_ = BuildBar(MainToolBar(maker));
  scriptBar_ = BuildBar(ScriptToolBar());
  controlBar_ = BuildShortcutBar(QStringLiteral("CONTROL"), kCtrlShortcutFirst);
  shiftBar_ = BuildShortcutBar(QStringLiteral("SHIFT"), kShiftShortcutFirst);
  // Main and SCRIPT share the first row; the breaks put CONTROL and SHIFT on rows of their own.
  window_.addToolBar(Qt::TopToolBarArea, mainBar_);
  window_.addToolBar(Qt::TopToolBarArea, scriptBar_);
  window_.addToolBarBreak(Qt::TopToolBarArea);
  window_.addToolBar(Qt::TopToolBarArea, controlBar_);
  window_.addToolBarBreak(Qt::TopToolBarArea);
  window_.addToolBar(Qt::TopToolBarArea, shiftBar_);

  barsMenu_ = new QMenu(&window_);
  barsMenu_->addAction(action(cmd::kToolBarControl));
  barsMenu_->addAction(action(cmd::kToolBarShift));
}

QAction* CommandActions::action(int id) const {
  const auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

QAction* CommandActions::MakeAction(const CommandInfo& info) {
  auto* action = new QAction(QString::fromUtf8(info.text.data(), static_cast<int>(info.text.size())), &window_);
  action->setData(info.id);
  action->setCheckable(info.checkable);
  if (!info.accelerator.empty()) {
    action->setShortcut(
        QKeySequence(QString::fromLatin1(info.accelerator.data(), static_cast<int>(info.accelerator.size()))));
    // With the application-wide context, the accelerator fires in any window of the program, not
    // only when the main window has focus.
    action->setShortcutContext(Qt::ApplicationShortcut);
  }
  const QString tip = QString::fromUtf8(info.toolTip.data(), static_cast<int>(info.toolTip.size()));
  action->setToolTip(tip);
  action->setStatusTip(tip);
  action->setIcon(CommandIcon(info.id));
  action->setIconVisibleInMenu(true);
  const int id = info.id;
  // A checkable action flips its own check before the handler runs; the
  // state is re-read afterwards, so the handler sees the command only.
  connect(action, &QAction::triggered, this, [this, id] { dispatch_(id); });
  // Adding the action to the window keeps its shortcut active even when no visible menu or bar
  // holds it.
  window_.addAction(action);
  return action;
}

void CommandActions::BuildMenus(bool maker) {
  for (const CommandGroup& group : MenuBar(maker)) {
    QMenu* menu =
        window_.menuBar()->addMenu(QString::fromUtf8(group.title.data(), static_cast<int>(group.title.size())));
    // A disabled item cannot show its status tip; its tool tip says why.
    menu->setToolTipsVisible(true);
    for (int id : group.commands) {
      // Id 0 in a group marks a separator; ids without an action are skipped silently.
      if (id == 0) menu->addSeparator();
      else if (QAction* a = action(id)) menu->addAction(a);
    }
  }
}

QToolBar* CommandActions::BuildBar(const CommandGroup& group) {
  auto* bar = new QToolBar(QString::fromUtf8(group.title.data(), static_cast<int>(group.title.size())), &window_);
  // QMainWindow's saved state identifies a tool bar by its object name, so each bar needs a
  // distinct one.
  bar->setObjectName(bar->windowTitle());
  bar->setIconSize(QSize(22, 22));
  for (int id : group.commands) {
    if (id == 0) bar->addSeparator();
    else if (QAction* a = action(id)) bar->addAction(a);
  }
  return bar;
}

QToolBar* CommandActions::BuildShortcutBar(const QString& name, int firstId) {
  auto* bar = new QToolBar(name, &window_);
  bar->setObjectName(name);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (int n = 0; n < 10; ++n) {
    const int id = firstId + n;
    auto* a = new QAction(&window_);
    a->setData(id);
    connect(a, &QAction::triggered, this, [this, id] { dispatch_(id); });
    bar->addAction(a);
    // Registering these in actions_ lets action() and SetShortcutLabels find them, though they
    // appear in no menu.
    actions_[id] = a;
  }
  return bar;
}

void CommandActions::SetShortcutLabels(const std::array<QString, 20>& labels, const std::array<QString, 20>& tips) {
  for (int i = 0; i < 20; ++i) {
    // Index 0 to 9 selects Ctrl+F1 to F10 and 10 to 19 Shift+F1 to F10. For example, i = 12 gives
    // kShiftShortcutFirst + 2, the Shift+F3 button. The constructor created all twenty, so the
    // lookup is never null.
    QAction* a = action(i < 10 ? kCtrlShortcutFirst + i : kShiftShortcutFirst + i - 10);
    a->setText(labels[i]);
    a->setToolTip(tips[i]);
    a->setStatusTip(tips[i]);
  }
  // Every button at least 62 by 22, so that the bars keep their shape
  // whatever the labels are.
  for (QToolBar* bar : {controlBar_, shiftBar_}) {
    bar->setStyleSheet(QStringLiteral("QToolButton { min-width: 62px; min-height: 22px; }"));
    bar->update();
  }
}

}  // namespace lintrova
