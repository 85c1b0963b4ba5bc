// The main window driven as a user drives it: menus enabled and checked as
// the state says, in the standard and the maker set; the requests its
// commands post; layouts, Clear Pane, auto-scroll with Tab, typing and the
// clipboard; the first paint; the status bar.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QLabel>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTextBlock>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <thread>

#include "app/qt/command_actions.h"
#include "commands/qt/command_line_bar.h"
#include "app/qt/splitter_wnd_ext.h"
#include "app/qt/status_panes.h"
#include "settings/settings_table.h"
#include "app/window_commands.h"
#include "tests/qt/dark_palette.h"
#include "tests/qt/fake_terminal_input.h"
#include "tests/qt/mnemonics.h"
#include "tests/qt/sample_traffic.h"
#include "tests/qt/window_fixture.h"
#include "traffic/qt/pane_views.h"
#include "traffic/qt/view_options_dialog.h"
#include <QRadioButton>
#include "traffic/qt/qt_pane_output.h"

namespace lintrova {

using testing::WindowFixture;

namespace {

// Collects the raw text of every non-separator item in each top-level menu, in menu-bar order, so
// & mnemonic markers stay in the strings. Each menu-bar action is assumed to carry a menu, because
// menu() is used without a check.
QStringList MenuTexts(QMainWindow& window) {
  QStringList texts;
  for (QAction* menu : window.menuBar()->actions())
    for (QAction* item : menu->menu()->actions())
      if (!item->isSeparator()) texts << item->text();
  return texts;
}

// Returns the first action directly in this menu whose text matches exactly, or nullptr. Submenus
// are not searched, so a nested entry is never found.
QAction* FindAction(QMenu& menu, const QString& text) {
  for (QAction* a : menu.actions()) {
    if (a->text() == text) return a;
  }
  return nullptr;
}

// A desktop style that hands text widgets a dark palette when it polishes
// them, as some desktop themes do, after the window has set up its panes.
class DarkPolishingStyle : public QProxyStyle {
 public:
  // Wraps the named base style, so the only difference from the desktop look is the palette handed
  // out in polish.
  explicit DarkPolishingStyle(const QString& base) : QProxyStyle(base) {}
  using QProxyStyle::polish;
  // The base polish runs first, so the dark palette set here wins over anything it applied. Only
  // scroll areas and their direct children, such as a viewport, are touched. Those are the widgets
  // text panes draw in.
  void polish(QWidget* widget) override {
    QProxyStyle::polish(widget);
    // qobject_cast returns nullptr when given nullptr, so a widget with no parent is simply not
    // treated as a text area.
    const bool textArea = qobject_cast<QAbstractScrollArea*>(widget) != nullptr ||
                          qobject_cast<QAbstractScrollArea*>(widget->parentWidget()) != nullptr;
    if (textArea) widget->setPalette(testing::DarkPalette());
  }
};

}  // namespace

// Each private slot is one Qt Test function, run in declaration order by QTEST_MAIN below. Every
// function builds its own WindowFixture, so no window carries over from one function to the next.
class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  // The fixture's bool picks the maker set, so the two windows built here differ only in that. The
  // check covers three maker-only menu entries, the RTS-low command and the maker status pane.
  // That pane must be lit only in the maker set, and it must show its fixed text.
  void standardAndMakerMenus() {
    WindowFixture standard(false);
    WindowFixture maker(true);
    const QStringList plain = MenuTexts(standard.frame());
    const QStringList extended = MenuTexts(maker.frame());
    // The strings carry & markers because MenuTexts returns raw action text. A relabelled mnemonic
    // therefore breaks this comparison.
    for (const char* text : {"Import/Export...", "String &Filters...", "&Loop Generator..."}) {
      QVERIFY2(!plain.contains(QString::fromLatin1(text)), text);
      QVERIFY2(extended.contains(QString::fromLatin1(text)), text);
    }
    QVERIFY(standard.frame().action(cmd::kRtsLow) == nullptr);
    QVERIFY(maker.frame().action(cmd::kRtsLow) != nullptr);
    QVERIFY(maker.frame().statusPanes().Lit(StatusPanes::kMaker));
    QVERIFY(!standard.frame().statusPanes().Lit(StatusPanes::kMaker));
    QCOMPARE(maker.frame().statusPanes().Text(StatusPanes::kMaker), QStringLiteral("QUORIL"));
  }

  // For each command in the table, the window must hold an action whose data is the command id.
  // Its shortcut must be the one parsed from the table's accelerator text. An empty accelerator
  // parses to an empty QKeySequence, so commands without one must have no shortcut.
  void acceleratorsAndNumbers() {
    WindowFixture f(true);
    for (const CommandInfo& info : AllCommands()) {
      QAction* a = f.frame().action(info.id);
      QVERIFY2(a != nullptr, info.text.data());
      QCOMPARE(a->data().toInt(), info.id);
      QCOMPARE(a->shortcut(), QKeySequence(QString::fromLatin1(info.accelerator.data(), int(info.accelerator.size()))));
    }
    // Pins one letter shortcut and one key-combination shortcut by value, independent of the
    // table.
    QCOMPARE(f.frame().action(cmd::kTimeStamp)->shortcut(), QKeySequence(QStringLiteral("Alt+T")));
    QCOMPARE(f.frame().action(cmd::kCopy)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Insert));
  }

  // Every Alt letter of the main window (with its command line and find bar
  // shown), of each menu and of the View Options dialog belongs to one thing.
  void noTwoMnemonicsOfAWindowCollide() {
    // Uses the maker set so its extra menu entries take part in the check. The window is shown and
    // the command line and find bar are opened, so their widgets are in the window's tree when
    // clashes are gathered.
    WindowFixture f(true);
    f.frame().show();
    f.frame().ShowCommandLine(true);
    QVERIFY(f.frame().OpenFind() != nullptr);
    QStringList clashes = testing::MnemonicClashes(&f.frame(), true);
    for (QMenu* menu : f.frame().menuBar()->findChildren<QMenu*>()) clashes << testing::MenuClashes(menu);
    // The dialog is a separate window, so it gets its own clash check. It is closed before the
    // verdict, so a failure does not leave it open.
    QDialog* options = f.frame().OpenViewOptions(false);
    clashes << testing::MnemonicClashes(options, false);
    options->close();
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
  }

  // With the command line shown and its field holding the focus, a real
  // Alt+M reaches Character Mapping.
  void altMReachesCharacterMappingFromTheCommandLine() {
    // Focus has to be really inside the line edit for the key to prove anything. That is why the
    // window's activation and the field's focus are both awaited.
    WindowFixture f;
    f.frame().show();
    f.frame().ShowCommandLine(true);
    f.frame().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.frame()));
    auto* field = f.frame().commandLine()->findChild<QLineEdit*>();
    QVERIFY(field != nullptr);
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    // Counts triggers of the Character Mapping action. Exactly one trigger must result from the
    // single key click.
    QSignalSpy mapping(f.frame().action(cmd::kCharacterMapping), &QAction::triggered);
    // The mapping dialog is modal: close it as soon as it shows.
    QTimer closer;
    // Polls every 50 ms and closes whatever modal widget is active. The modal loop started by the
    // trigger then ends, and keyClick can return.
    connect(&closer, &QTimer::timeout, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    closer.start(50);
    QTest::keyClick(field, Qt::Key_M, Qt::AltModifier);
    QTRY_COMPARE(mapping.count(), 1);
    // The Alt+M must reach the action only; no "m" may be typed into the field.
    QVERIFY(field->text().isEmpty());
  }

  void toolBars() {
    WindowFixture f(true);
    QStringList names;
    // Sorted by title, so the order in which findChildren returns the bars does not matter.
    for (QToolBar* bar : f.frame().findChildren<QToolBar*>()) names << bar->windowTitle();
    names.sort();
    QCOMPARE(names, (QStringList{"CONTROL", "Main", "SCRIPT", "SHIFT"}));
    CommandActions& bars = f.frame().commands();
    // The Control bar holds ten buttons; its first is labelled Ctrl+F1 and the Shift bar's tenth
    // Shift+F10. A button's tool tip joins the key with its name.
    QCOMPARE(bars.controlBar()->actions().size(), 10);
    QCOMPARE(bars.controlBar()->actions()[0]->text(), QStringLiteral("Ctrl+F1"));
    QCOMPARE(bars.shiftBar()->actions()[9]->text(), QStringLiteral("Shift+F10"));
    QCOMPARE(bars.controlBar()->actions()[0]->toolTip(), QStringLiteral("Ctrl+F1: Future enhancement"));
    // Every non-separator Main button and every Script button must carry an icon. The failing text
    // is named in the message.
    for (QAction* a : bars.mainBar()->actions())
      if (!a->isSeparator()) QVERIFY2(!a->icon().isNull(), qPrintable(a->text()));
    for (QAction* a : bars.scriptBar()->actions()) QVERIFY2(!a->icon().isNull(), qPrintable(a->text()));
    // The bars' context menu hides and shows the shortcut bars.
    f.frame().Dispatch(cmd::kToolBarShift);
    QVERIFY(bars.shiftBar()->isHidden());
    QVERIFY(!f.frame().action(cmd::kToolBarShift)->isChecked());
    // createPopupMenu hands ownership to the caller, so unique_ptr deletes it.
    std::unique_ptr<QMenu> popup(f.frame().createPopupMenu());
    QCOMPARE(popup->actions().size(), 2);
  }

  void shortcutButtonsPostTheirCodes() {
    WindowFixture f;
    // Drops requests posted while the window was built, so only the two triggers below are
    // counted.
    f.ClearRequests();
    f.frame().action(kCtrlShortcutFirst + 2)->trigger();
    f.frame().action(kShiftShortcutFirst + 6)->trigger();
    const auto& seen = f.Requests();
    QCOMPARE(seen.size(), size_t(2));
    // Ctrl button at offset 2 posts 5, Shift button at offset 6 posts 33. Both go in wParam, in
    // trigger order.
    QCOMPARE(seen[0].wParam, std::intptr_t(5));
    QCOMPARE(seen[1].wParam, std::intptr_t(33));
    // An empty string is stored under index 4. The checks below show this greys the Ctrl button at
    // offset 3, while offset 4, never stored, stays enabled. A stored empty entry and a missing
    // entry are therefore told apart.
    PutSetting(f.store(), settings::SkCtrlF, std::string(), 4);
    f.frame().UpdateCommandUi();
    QVERIFY2(!f.frame().action(kCtrlShortcutFirst + 3)->isEnabled(), "stored empty");
    QVERIFY2(f.frame().action(kCtrlShortcutFirst + 4)->isEnabled(), "never set up");
  }

  void fourViewsDisablesHexadecimal() {
    WindowFixture f;
    CMainFrame& w = f.frame();
    // Hexadecimal is switched on first, so the switch to 4 Views has something to undo.
    w.Dispatch(cmd::kHexadecimal);
    QVERIFY(w.action(cmd::kHexadecimal)->isChecked());
    w.Dispatch(cmd::kFourViews);
    QVERIFY(w.action(cmd::kFourViews)->isChecked());
    QVERIFY(!w.action(cmd::kVertical)->isChecked());
    QVERIFY(!w.action(cmd::kHexadecimal)->isEnabled());
    // Entering 4 Views must turn Hexadecimal off (ASCII), not merely grey it. The standard set
    // also greys Options.
    QVERIFY2(!w.action(cmd::kHexadecimal)->isChecked(), "4 Views sets ASCII");
    QVERIFY2(!w.action(cmd::kOptions)->isEnabled(), "standard set: no options in 4 Views");
    // The greyed commands say why, in the menu's tool tip and the status tip.
    for (int id : {cmd::kOptions, cmd::kHexadecimal}) {
      QVERIFY2(w.action(id)->toolTip().contains(QStringLiteral("4 Views")), qPrintable(w.action(id)->toolTip()));
      QVERIFY(w.action(id)->statusTip().contains(QStringLiteral("choose No Split, Horizontal or Vertical")));
    }
    // Every top-level menu shows tool tips, otherwise the reasons set on greyed items would never
    // appear.
    for (QAction* menu : w.menuBar()->actions()) QVERIFY(menu->menu()->toolTipsVisible());
    // Dispatching a greyed command must do nothing: viewType stays 0.
    w.Dispatch(cmd::kHexadecimal);
    QCOMPARE(f.app().settings.viewType, 0);
    // Leaving 4 Views re-enables both commands and drops the 4 Views reason from the Options tool
    // tip.
    w.Dispatch(cmd::kVertical);
    QVERIFY(w.action(cmd::kHexadecimal)->isEnabled());
    QVERIFY(w.action(cmd::kOptions)->isEnabled());
    QVERIFY(!w.action(cmd::kOptions)->toolTip().contains(QStringLiteral("4 Views")));
  }

  // Unlike the standard set, the maker set keeps Options enabled in 4 Views. There the dialog
  // shows ASCII chosen and greys the Hex choice instead.
  void fourViewsGreysViewHexInTheOptions() {
    WindowFixture f(true);
    f.frame().Dispatch(cmd::kFourViews);
    QVERIFY(f.frame().action(cmd::kOptions)->isEnabled());
    auto* dialog = qobject_cast<CDialogViewOptions*>(f.frame().OpenViewOptions(false));
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->viewAscii->isChecked());
    QVERIFY(!dialog->viewHex->isEnabled());
    dialog->close();
  }

  void noColourPaintsBlack() {
    // Starts with the /NOPOPUP and /NOCOLOR options. Two blocks in pane 0 mark that the first
    // paint has written its text.
    WindowFixture f(false, "/NOPOPUP /NOCOLOR");
    f.frame().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame()));
    QTRY_VERIFY(f.frame().view(0)->edit()->document()->blockCount() == 2);
    // A colour is passed explicitly, yet with /NOCOLOR the last character must still be drawn
    // black.
    f.frame().panes().InsertText(1, "PWR=ON", 16711680);
    // Flush pushes buffered pane text into the views right away, so the checks that follow need no
    // waiting.
    f.frame().paneOutput().Flush();
    QTextCursor end(f.frame().view(1)->edit()->document());
    end.movePosition(QTextCursor::End);
    QCOMPARE(end.charFormat().foreground().color(), QColor(Qt::black));
  }

  void layoutsShowTheirPanes() {
    WindowFixture f;
    CMainFrame& w = f.frame();
    w.show();
    // Each row pairs a layout command with the expected visibility of panes 0 to 3. For example,
    // Horizontal shows panes 0 and 2 and hides 1 and 3.
    const struct {
      int command;
      std::array<bool, 4> visible;
    } layouts[] = {{cmd::kVertical, {true, true, false, false}},
                   {cmd::kHorizontal, {true, false, true, false}},
                   {cmd::kNoSplit, {true, false, false, false}},
                   {cmd::kFourViews, {true, true, true, true}}};
    // Layouts are applied one after another on the same window, so each row also checks the switch
    // from the previous layout.
    for (const auto& layout : layouts) {
      w.Dispatch(layout.command);
      for (int pane = 0; pane < 4; ++pane) QCOMPARE(w.view(pane)->isVisible(), layout.visible[pane]);
    }
  }

  void verticalToHorizontalKeepsTheResponses() {
    WindowFixture f;
    CMainFrame& w = f.frame();
    w.show();
    w.Dispatch(cmd::kVertical);
    // Under Vertical the responses go to pane 1. After the switch, Horizontal shows pane 2, which
    // must already hold the same responses.
    testing::FeedSampleTraffic(w.panes(), 0, false, 3);
    w.paneOutput().Flush();
    const QString responses = w.view(1)->edit()->toPlainText();
    QVERIFY(responses.contains(QStringLiteral("PWR=ON")));
    w.Dispatch(cmd::kHorizontal);
    QVERIFY(w.view(2)->isVisible());
    QVERIFY(w.view(2)->edit()->toPlainText().contains(QStringLiteral("PWR=ON")));
  }

  void clearPaneInEachLayout_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("pane");
    QTest::addColumn<QList<int>>("cleared");
    // A side's panes are emptied, never the other side's (the hidden copy of
    // the responses in pane 2 of Vertical included); pane 3 is not shown
    // outside 4 Views.
    QTest::newRow("vertical, terminal") << cmd::kVertical << 0 << QList<int>{0};
    QTest::newRow("vertical, responses") << cmd::kVertical << 1 << QList<int>{1, 2};
    QTest::newRow("horizontal, responses") << cmd::kHorizontal << 2 << QList<int>{1, 2};
    QTest::newRow("4 views, command hex") << cmd::kFourViews << 2 << QList<int>{0, 2};
    QTest::newRow("4 views, response hex") << cmd::kFourViews << 3 << QList<int>{1, 3};
    QTest::newRow("no split clears all") << cmd::kNoSplit << 0 << QList<int>{0, 1, 2, 3};
  }
  void clearPaneInEachLayout() {
    QFETCH(int, command);
    QFETCH(int, pane);
    QFETCH(QList<int>, cleared);
    WindowFixture f;
    CMainFrame& w = f.frame();
    w.Dispatch(command);
    // Each pane gets the same marker text. Afterwards a pane counts as cleared exactly when the
    // marker is gone.
    for (int p = 0; p < 4; ++p) w.panes().InsertText(p, "text", 0);
    w.paneOutput().Flush();
    // The context menu is built for the row's pane, so Clear Pane acts on that pane's side.
    std::unique_ptr<QMenu> menu(w.BuildPaneMenu(pane));
    QAction* clear = FindAction(*menu, QStringLiteral("Clear Pane"));
    QVERIFY(clear != nullptr);
    clear->trigger();
    w.paneOutput().Flush();
    for (int p = 0; p < 4; ++p) {
      const bool empty = !w.view(p)->edit()->toPlainText().contains(QStringLiteral("text"));
      // Both directions are checked: listed panes must be empty and every other pane must keep its
      // text.
      QCOMPARE(empty, cleared.contains(p));
    }
  }

  void tabRestoresAutoScroll() {
    WindowFixture f;
    CMainFrame& w = f.frame();
    testing::FakeTerminalInput input;
    w.AttachTerminalInput(&input);
    w.resize(800, 500);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    CRichEditComm* responses = w.view(1)->edit();
    // At 800×500, 400 lines overflow the pane, so the scroll bar has a range. Auto-scroll must
    // leave it at the bottom.
    for (int i = 0; i < 400; ++i) w.panes().InsertText(1, "line\r\n", 0);
    w.paneOutput().Flush();
    QScrollBar* bar = responses->verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());

    // Paging up by one page is a user scroll. It must switch auto-scroll off, light Pause and show
    // the Tab hint.
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    QVERIFY(!w.AutoScroll());
    QVERIFY(w.statusPanes().Lit(StatusPanes::kPause));
    QCOMPARE(w.statusPanes().Text(StatusPanes::kMessage),
             QStringLiteral("Please press <TAB> to re-enable auto-scrolling"));
    const int held = bar->value();
    for (int i = 0; i < 400; ++i) w.panes().InsertText(1, "more\r\n", 0);
    w.paneOutput().Flush();
    // While paused, 400 more lines must not move the view.
    QCOMPARE(bar->value(), held);

    // The first Tab only restores auto-scroll and jumps to the bottom; it is swallowed. A second
    // Tab is typed through as "\t".
    QTest::keyClick(responses, Qt::Key_Tab);
    QVERIFY(w.AutoScroll());
    QVERIFY2(input.typed.empty(), "the Tab that restores auto-scroll is not sent");
    QVERIFY(!w.statusPanes().Lit(StatusPanes::kPause));
    QCOMPARE(w.statusPanes().Text(StatusPanes::kMessage), QStringLiteral("For Help, press F1"));
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(responses, Qt::Key_Tab);
    QCOMPARE(input.typed, std::string("\t"));
  }

  void typingInAnyPaneGoesToTheTerminal() {
    WindowFixture f;
    CMainFrame& w = f.frame();
    testing::FakeTerminalInput input;
    w.AttachTerminalInput(&input);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Keys typed in pane 3 still go to the terminal as text, Return as "\r". Focus then moves to
    // pane 0, which may happen after the key event, hence QTRY.
    w.view(3)->edit()->setFocus();
    QTest::keyClicks(w.view(3)->edit(), QStringLiteral("PWR"));
    QTest::keyClick(w.view(3)->edit(), Qt::Key_Return);
    QCOMPARE(input.typed, std::string("PWR\r"));
    QTRY_VERIFY(w.view(0)->edit()->hasFocus());
  }

  void commandsPostTheirRequests() {
    WindowFixture f;
    CMainFrame& w = f.frame();
    // CommType is stored as 1 before the commands run. The later UM_CONNECT request carries 1 in
    // wParam.
    PutSetting(f.store(), settings::CommType, 1);
    f.ClearRequests();
    // Four commands must yield five requests in this order: setup, a disconnect notification, a
    // refresh notification, UM_CONNECT, then paste-and-send.
    for (int id : {cmd::kConnect, cmd::kDisconnect, cmd::kReconnect, cmd::kPaste}) w.Dispatch(id);
    const auto& seen = f.Requests();
    QCOMPARE(seen.size(), size_t(5));
    QCOMPARE(seen[0].message, unsigned(UM_CONNECTION_SETUP));
    QCOMPARE(seen[1].message, unsigned(UM_VIEW_NOTIFY));
    QCOMPARE(seen[1].lParam, kNotifyDisconnect);
    QCOMPARE(seen[2].lParam, kNotifyRefreshViews);
    QCOMPARE(seen[3].message, unsigned(UM_CONNECT));
    QCOMPARE(seen[3].wParam, std::intptr_t(1));
    QCOMPARE(seen[4].message, unsigned(UM_PASTE_AND_SEND));
  }

  void laterFeaturesWaitForTheirHandler() {
    WindowFixture f(true);
    CMainFrame& w = f.frame();
    // Each of these commands is greyed while no handler is registered.
    for (int id : {cmd::kSendScriptFile, cmd::kPlay, cmd::kLogToFile, cmd::kSaveSession, cmd::kShortcutKeys,
                   cmd::kSendHexStrings, cmd::kImportExport, cmd::kLoopGenerator})
      QVERIFY2(!w.action(id)->isEnabled(), qPrintable(w.action(id)->text()));
    int called = 0;
    // Registering a handler enables the command, and one trigger calls it exactly once.
    w.SetFeatureHandler(cmd::kSendScriptFile, [&called] { ++called; });
    QVERIFY(w.action(cmd::kSendScriptFile)->isEnabled());
    w.action(cmd::kSendScriptFile)->trigger();
    QCOMPARE(called, 1);
  }

  void stateSourceDrivesConnectionCommands() {
    WindowFixture f;
    CMainFrame& w = f.frame();
    bool connected = false, script = false;
    // The lambda captures the locals by reference, so each UpdateCommandUi reads their current
    // values. A running script greys Connect, Disconnect and Hexadecimal, whatever the connection
    // state.
    w.SetStateSource([&](WindowState& s) {
      s.connected = connected;
      s.scriptRunning = script;
    });
    w.UpdateCommandUi();
    QVERIFY(w.action(cmd::kConnect)->isEnabled());
    QVERIFY(!w.action(cmd::kDisconnect)->isEnabled());
    connected = true;
    w.UpdateCommandUi();
    QVERIFY(w.action(cmd::kDisconnect)->isEnabled());
    script = true;
    w.UpdateCommandUi();
    QVERIFY(!w.action(cmd::kConnect)->isEnabled());
    QVERIFY(!w.action(cmd::kDisconnect)->isEnabled());
    QVERIFY(!w.action(cmd::kHexadecimal)->isEnabled());
  }

  void copyPutsTheSelectionOnTheClipboard() {
    WindowFixture f;
    CMainFrame& w = f.frame();
    w.panes().InsertText(1, "INPUT=3\r\nVOL=042", 0);
    w.paneOutput().Flush();
    w.UpdateCommandUi();
    // Copy stays greyed until the pane holds a selection.
    QVERIFY(!w.action(cmd::kCopy)->isEnabled());
    w.view(1)->edit()->selectAll();
    w.UpdateCommandUi();
    QVERIFY(w.action(cmd::kCopy)->isEnabled());
    QTest::keyClick(w.view(1)->edit(), Qt::Key_Insert, Qt::ControlModifier);
    f.Requests();
    // Ctrl+Insert in the pane copies the selection. The pane's "\r\n" arrives on the clipboard as
    // "\n".
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("INPUT=3\nVOL=042"));
    w.Dispatch(cmd::kClearClipboard);
    QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
    // The same text must result from the menu command as from the key.
    w.Dispatch(cmd::kCopy);  // Edit > Copy takes the selection too
    f.Requests();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("INPUT=3\nVOL=042"));
  }

  void pasteSendsTheClipboardText() {
    WindowFixture f;
    CMainFrame& w = f.frame();
    testing::FakeTerminalInput input;
    w.AttachTerminalInput(&input);
    QGuiApplication::clipboard()->setText(QStringLiteral("PWR%0D"));
    w.UpdateCommandUi();
    QVERIFY(w.action(cmd::kPaste)->isEnabled());
    w.Dispatch(cmd::kPaste);
    f.Requests();
    // The clipboard text is sent as one string unchanged; "%0D" is not expanded.
    QCOMPARE(input.sent, std::vector<std::string>{"PWR%0D"});
    // Latin-1 goes out as its bytes; a character beyond it is refused with a
    // message, never sent as "?".
    QGuiApplication::clipboard()->setText(QString::fromUtf8("Caf\u00e9"));
    w.Dispatch(cmd::kPaste);
    f.Requests();
    QCOMPARE(input.sent.back(), std::string("Caf\xe9"));
    QGuiApplication::clipboard()->setText(QString::fromUtf8("PRICE=5\u20ac"));
    w.Dispatch(cmd::kPaste);
    f.Requests();
    // A text containing the euro sign sends nothing, so sent stays at two. Instead one message
    // names the character as U+20AC.
    QCOMPARE(input.sent.size(), size_t(2));
    QCOMPARE(f.prompt().Messages().size(), size_t(1));
    QVERIFY(f.prompt().Messages()[0].text.find("U+20AC") != std::string::npos);
  }

  void lastCommandsSubmenu() {
    WindowFixture f;
    CMainFrame& w = f.frame();
    testing::FakeTerminalInput input;
    w.AttachTerminalInput(&input);
    // With no command history, pane 0's menu has no Last Commands entry.
    std::unique_ptr<QMenu> none(w.BuildPaneMenu(0));
    QVERIFY(FindAction(*none, QStringLiteral("Last Commands")) == nullptr);
    // Two history entries give a two-item submenu on pane 2. Carriage returns are shown as [CR],
    // and the first item's data is kLastCommand1.
    input.last = {"VOL?\r", "PWR ON\r"};
    std::unique_ptr<QMenu> menu(w.BuildPaneMenu(2));
    QAction* sub = FindAction(*menu, QStringLiteral("Last Commands"));
    QVERIFY(sub != nullptr && sub->menu() != nullptr);
    const auto items = sub->menu()->actions();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0]->text(), QStringLiteral("VOL?[CR]"));
    QCOMPARE(items[0]->data().toInt(), cmd::kLastCommand1);
    // Triggering the second item asks the terminal to resend entry 1.
    items[1]->trigger();
    QCOMPARE(input.resent, std::vector<int>{1});
  }

  void firstPaintAsksForTheConnection() {
    // Starts with an empty command line. The first paint must post a connection-setup request,
    // leave two blocks in every pane, and set the bare title.
    WindowFixture f(false, "");
    f.ClearRequests();
    f.frame().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame()));
    QTRY_VERIFY(!f.Requests().empty());
    QCOMPARE(f.Requests()[0].message, unsigned(UM_CONNECTION_SETUP));
    f.frame().paneOutput().Flush();
    for (int pane = 0; pane < 4; ++pane) QCOMPARE(f.frame().view(pane)->edit()->document()->blockCount(), 2);
    QCOMPARE(f.frame().windowTitle(), QStringLiteral("Lintrova - "));

    // With /NOPOPUP the first paint posts nothing. The 50 ms wait gives a late request time to
    // show up.
    WindowFixture quiet(false, "/NOPOPUP");
    quiet.ClearRequests();
    quiet.frame().show();
    QVERIFY(QTest::qWaitForWindowExposed(&quiet.frame()));
    QTest::qWait(50);
    QVERIFY(quiet.Requests().empty());
  }

  void statusAndTitleFromAnyThread() {
    WindowFixture f;
    // Status and title are set from a second thread. The title is awaited with QTRY because it
    // reaches the window later; the status is checked only after that.
    std::thread writer([&f] {
      f.frame().SetStatusText(0, "Connected to COM1 @9600-N-8-1");
      f.frame().SetTitle("Lintrova - COM1");
    });
    writer.join();
    QTRY_COMPARE(f.frame().windowTitle(), QStringLiteral("Lintrova - COM1"));
    QCOMPARE(f.frame().statusPanes().Text(StatusPanes::kMessage), QStringLiteral("Connected to COM1 @9600-N-8-1"));
  }

  void raruraCaptionsAreShown() {
    WindowFixture f;
    // Captions keep their leading spaces verbatim, and the caption bar has the fixed
    // kCaptionBarHeight.
    f.frame().panes().SetCaption(0, "   COM3:");
    f.frame().panes().SetCaption(1, "   COM4:");
    f.frame().paneOutput().Flush();
    QCOMPARE(f.frame().view(0)->caption()->Text(), QStringLiteral("   COM3:"));
    QCOMPARE(f.frame().view(1)->caption()->Text(), QStringLiteral("   COM4:"));
    QCOMPARE(f.frame().view(0)->caption()->height(), kCaptionBarHeight);
  }

  void panesStayReadableUnderADarkPalette_data() {
    QTest::addColumn<bool>("styleSetsPalette");
    QTest::newRow("dark application palette") << false;
    QTest::newRow("a style that gives text widgets a dark palette") << true;
  }
  void panesStayReadableUnderADarkPalette() {
    QFETCH(bool, styleSetsPalette);
    // Saves the application palette and style name, so both can be restored after the window is
    // gone.
    const QPalette desktop = QApplication::palette();
    const QString desktopStyle = QApplication::style()->name();
    QApplication::setPalette(testing::DarkPalette());
    // QApplication::setStyle takes ownership of the style object it is given.
    if (styleSetsPalette) QApplication::setStyle(new DarkPolishingStyle(desktopStyle));
    {
      WindowFixture f(false, "/NOPOPUP");
      CMainFrame& w = f.frame();
      w.resize(900, 600);
      w.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      testing::FeedSampleTraffic(w.panes(), 0, false, 4);
      w.paneOutput().Flush();
      for (int pane : {0, 1}) {
        CRichEditComm* edit = w.view(pane)->edit();
        const QImage page = edit->viewport()->grab().toImage();
        // The page colour is sampled 4 px in from the viewport's bottom-right corner, taken to be
        // clear of text.
        const QColor background = page.pixelColor(page.width() - 4, page.height() - 4);
        // Every colour the pane's text is drawn in stands out from the page:
        // the time stamps, the commands, the responses.
        for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
          for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // A fragment without its own foreground is drawn in the widget's palette Text colour.
            // That colour is checked in its place.
            const QColor ink = format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color()
                                                                                : edit->palette().color(QPalette::Text);
            // Each ink colour must reach a contrast ratio of at least 3.0 against the page. The
            // message names the pane, both colours and the text.
            QVERIFY2(testing::ContrastRatio(ink, background) >= 3.0,
                     qPrintable(QStringLiteral("pane %1: %2 on %3 (\"%4\")")
                                    .arg(QString::number(pane), ink.name(), background.name(), it.fragment().text())));
          }
      }
    }
    if (styleSetsPalette) QApplication::setStyle(desktopStyle);
    QApplication::setPalette(desktop);
  }

  void narrowWindowKeepsTheStatusMessageWhole() {
    WindowFixture f;
    CMainFrame& w = f.frame();
    // At 420 px the status bar must give the message label room for its whole text; indicators
    // make way instead.
    w.resize(420, 300);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    StatusPanes& status = w.statusPanes();
    QLabel* message = status.label(StatusPanes::kMessage);
    status.SetText(StatusPanes::kMessage, QStringLiteral("For Help, press F1"));
    auto whole = [message] {
      return message->contentsRect().width() >= message->fontMetrics().horizontalAdvance(message->text());
    };
    QTRY_VERIFY2(whole(), qPrintable(QStringLiteral("%1 px for the message in a window %2 px wide")
                                         .arg(message->contentsRect().width())
                                         .arg(w.width())));
    // The label's tool tip repeats the message text.
    QCOMPARE(message->toolTip(), message->text());
    // A lit indicator is never given up.
    status.SetLit(StatusPanes::kCaps, true);
    QTRY_VERIFY(status.label(StatusPanes::kCaps)->isVisible());
    // With room enough every indicator is shown again, greyed or not.
    w.resize(1200, 500);
    QTRY_VERIFY(status.label(StatusPanes::kNum)->isVisible());
    QVERIFY(status.label(StatusPanes::kPause)->isVisible());
    QVERIFY(whole());
  }

  void breakIndicator() {
    WindowFixture f;
    CMainFrame& w = f.frame();
    // By default the Break indicator shows the line-break text, unlit.
    QCOMPARE(w.statusPanes().Text(StatusPanes::kBreak), QStringLiteral("Break on %0D%0A"));
    QVERIFY(!w.statusPanes().Lit(StatusPanes::kBreak));
    w.Dispatch(cmd::kHexadecimal);
    // Line break in hex lights the indicator once Hexadecimal is on.
    w.Dispatch(cmd::kLineBreakInHex);
    QVERIFY(w.statusPanes().Lit(StatusPanes::kBreak));
    // With userLineBreak 0 and userBreakByte 16, the next UpdateCommandUi shows "Break on 16
    // char(s)".
    f.app().settings.userLineBreak = 0;
    f.app().settings.userBreakByte = 16;
    w.UpdateCommandUi();
    QCOMPARE(w.statusPanes().Text(StatusPanes::kBreak), QStringLiteral("Break on 16 char(s)"));
  }

  void alwaysOnTop() {
    WindowFixture f;
    CMainFrame& w = f.frame();
    w.show();
    const QSize size = w.size();
    // In Qt, changing window flags hides a shown widget, so the window must still be visible and
    // the same size after the toggle.
    w.Dispatch(cmd::kAlwaysOnTop);
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(w.action(cmd::kAlwaysOnTop)->isChecked());
    QVERIFY(w.isVisible());
    QCOMPARE(w.size(), size);
    w.Dispatch(cmd::kAlwaysOnTop);
    QVERIFY(!(w.windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(!w.action(cmd::kAlwaysOnTop)->isChecked());
  }

  void smallPaneSizesStartOverAt200() {
    WindowFixture f;
    CSplitterWndExt& splitter = f.frame().splitter();
    // One size below the limit (5) makes ApplySplit reset all four sizes to 200, the 300s
    // included.
    splitter.SetPaneSizes({5, 300, 300, 300});
    splitter.ApplySplit(CSplitterWndExt::kFourViews);
    QCOMPARE(splitter.PaneSizes(), (std::array<int, 4>{200, 200, 200, 200}));
    // SetPaneSizes alone lifts the 3 at index 2 to 10.
    splitter.SetPaneSizes({10, 11, 3, 400});
    QCOMPARE(splitter.PaneSizes()[2], 10);
  }

  // The menus follow the state on a poll only while something happens:
  // an idle window runs no timer, and traffic starts the poll again.
  void anIdleWindowRunsNoTimer() {
    testing::WindowFixture f;
    f.frame().show();
    // Polling runs right after showing. It must stop within 15 s of quiet, and the pane output
    // timer must be idle too.
    QVERIFY(f.frame().CommandUiPolling());
    QTRY_VERIFY_WITH_TIMEOUT(!f.frame().CommandUiPolling(), 15000);
    QVERIFY(!f.frame().paneOutput().TimerActive());
    // New traffic must restart the poll once it is drawn.
    f.frame().panes().InsertText(1, "POWR1\r\n", 255);
    QTRY_VERIFY(f.frame().view(1)->edit()->toPlainText().contains(QStringLiteral("POWR1")));
    QVERIFY(f.frame().CommandUiPolling());
    QTRY_VERIFY_WITH_TIMEOUT(!f.frame().CommandUiPolling(), 15000);
  }

  // A key pressed in the window while steady traffic is shown less often
  // brings the panes' full frame rate back, so the device's answer shows
  // at once.
  void aKeyBringsTheFullFrameRateBack() {
    testing::WindowFixture f;
    f.frame().show();
    QtPaneOutput& output = f.frame().paneOutput();
    QTimer feed;
    // Text is fed every 5 ms until the output drops to its steady frame interval, allowing up to
    // 20 s.
    QObject::connect(&feed, &QTimer::timeout, [&f] { f.frame().panes().InsertText(1, "VOL=40\r\n", 255); });
    feed.start(5);
    QTRY_COMPARE_WITH_TIMEOUT(output.FrameIntervalMs(), QtPaneOutput::kSteadyFrameIntervalMs, 20000);
    // A single key must restore the full frame rate at once, so no waiting is used.
    QTest::keyClick(f.frame().view(1)->edit(), Qt::Key_Right);
    QCOMPARE(output.FrameIntervalMs(), QtPaneOutput::kFrameIntervalMs);
    feed.stop();
  }

  void placementAndPaneSizesAreRemembered() {
    WindowFixture f;
    f.frame().setGeometry(120, 130, 900, 640);
    f.frame().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame()));
    // Closing the window stores its placement and bar layout in the settings.
    f.frame().close();
    QCOMPARE(GetSetting(f.store(), settings::StateLeft), f.frame().geometry().left());
    // QRect::right() is left + width − 1, so the stored right edge is one past it. With the
    // requested 120 and 900 this gives 1020.
    QCOMPARE(GetSetting(f.store(), settings::StateRight), f.frame().geometry().right() + 1);
    // Pane 0's stored size must be at least 10.
    QVERIFY(GetSetting(f.store(), settings::WtPane0) >= 10);
    QVERIFY(!GetSetting(f.store(), settings::StateBars).empty());
  }
};

}  // namespace lintrova

// QTEST_MAIN creates the application object and runs every slot. The .moc include is needed
// because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(lintrova::WindowTest)
#include "window_test.moc"
